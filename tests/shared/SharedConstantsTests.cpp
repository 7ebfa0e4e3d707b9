/*
 * Pins constants and resources other code depends on: the order of parameter display names, id
 * strings, numeric defaults, a colour, and the embedded font's glyph for the infinity sign.
 */
#include "shared/ZanConstants.h"
#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

#include <gtest/gtest.h>

TEST (SharedConstants, DisplayNamesSortInCreationOrder)
{
    const juce::StringArray names { INPUT_NAME,    OUTPUT_NAME,  THRESHOLD_NAME,   RATIO_NAME,    KNEE_NAME,
                                    ATTACK_NAME,   RELEASE_NAME, HOLD_NAME,        DIODE_NAME,    FILTER_FREQ_NAME,
                                    FEEDBACK_NAME, DRYWET_NAME,  MASTER_NAME,      ON_OFF_NAME };
    auto sorted = names;
    // The names are listed in creation order; a case-sensitive sort that leaves them unchanged
    // proves that order is also alphabetical.
    sorted.sort (false);
    EXPECT_EQ (sorted, names);
}

TEST (SharedConstants, ValuesThatOtherCodeRelyOn)
{
    EXPECT_EQ (INP_SC_SLIDER_ID, "INP_SLIDER_ID");
    EXPECT_EQ (INT_EXT_SC_ID, "SIDECHAIN_SET_ID");
    // The ratio default maps through 10^(R_DEF/7) to 4, so R_DEF is about 7 * log10(4), roughly
    // 4.21.
    EXPECT_NEAR (std::pow (10.0f, R_DEF / 7.0f), 4.0f, 1e-5f);
    // The floor is -96 dB as an amplitude, 10^(-96/20), about 1.58e-5.
    EXPECT_NEAR (_LOWEST_DBA, std::pow (10.0f, -96.0f / 20.0f), 1e-11f);
    EXPECT_EQ (_BIT_DEPTH, std::ldexp (1.0f, -31));
    EXPECT_EQ (juce_infSymbol.length(), 1);
    // The symbol is the single character U+221E, the infinity sign.
    EXPECT_EQ ((juce::juce_wchar) juce_infSymbol[0], (juce::juce_wchar) 0x221E);
    // The symbol colour is the beige with only its alpha lowered.
    EXPECT_EQ (PRESET_COMBO_SYMBOL.withAlpha ((juce::uint8) 0xFF), ZAN_BEIGE);
    EXPECT_NE (PRESET_COMBO_SYMBOL, ZAN_BEIGE);
}

TEST (SharedConstants, EmbeddedFontDrawsTheInfinitySign)
{
    const auto& font = zanFontPlain();
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.05f);

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (juce_infSymbol, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    EXPECT_NE (glyphs[0], 0) << "glyph 0 is the face's missing-character box";
    juce::Path outline;
    font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline);
    EXPECT_FALSE (outline.isEmpty()) << "the face has a real glyph for the sign, not an empty box";
}
