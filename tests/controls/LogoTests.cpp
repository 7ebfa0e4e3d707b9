/*
 * Checks the maker and edition logos by painting each into an image and testing chosen pixels. The
 * tests cover their colours at two scales, the edition logo's plate and accent following the
 * processing state, and the clamping of the accent opacity. They also check that neither logo
 * draws anything before its first layout or after an unusable one. setLogoBounds takes the
 * rectangle already in scaled units plus the scale, so every case multiplies the unscaled
 * rectangle by the scale.
 */
#include "controls/Yub_LOGO.h"
#include "controls/ZANDREL_LOGO.h"
#include "shared/ZanPalette.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Same value as INACTIVE_NAME in the palette; it stands for the edition logo's plate while
// processing is off.
const juce::Colour processingOffPlate{ 0xFF7D7E6B };
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST (MakerLogo, YellowLettersWithOpenCountersAtTwoScales)
{
    struct Case
    {
        float scale;
        juce::Point<int> letterStem, crossbar, counter;
    };
    // Pixel positions are in the painted image, and the 2.0 row roughly doubles the 1.0 row
    // (letter stem 77,8 becomes 153,16) because the artwork scales with the layout.
    const Case cases[] = {
        { 1.0f, { 77, 8 }, { 17, 7 }, { 43, 10 } },
        { 2.0f, { 153, 16 }, { 34, 15 }, { 87, 20 } },
    };
    for (const auto& c : cases)
    {
        ZANDREL_LOGO logo;
        logo.setLogoBounds (611.0f * c.scale, 15.0f * c.scale, 87.0f * c.scale, 25.0f * c.scale, c.scale);
        EXPECT_EQ (logo.getBounds(), (juce::Rectangle<float> (611.0f, 15.0f, 87.0f, 25.0f) * c.scale).toNearestInt());

        const auto image = paintedImage (logo);
        EXPECT_TRUE (pixelIs (image, c.letterStem.x, c.letterStem.y, ZAN_YELLOW)) << c.scale;
        EXPECT_TRUE (pixelIs (image, c.crossbar.x, c.crossbar.y, ZAN_YELLOW)) << "the A's crossbar at " << c.scale;
        EXPECT_EQ (image.getPixelAt (c.counter.x, c.counter.y).getAlpha(), 0) << "the D's counter at " << c.scale;
        // The bottom-left pixel must stay fully transparent, so the letters do not fill the whole
        // bounds.
        EXPECT_EQ (image.getPixelAt (0, image.getHeight() - 1).getAlpha(), 0) << c.scale;
    }
}

TEST (EditionLogo, PlateAndAccentFollowTheProcessingState)
{
    struct State
    {
        juce::Colour plate;
        float accentAlpha;
        juce::Colour accentSeen;
    };
    // In the second state, accentAlpha 0.4 times 255 gives 102, so the accent pixel is expected as
    // orange at alpha 102 blended over the plate colour rather than replacing it.
    const State states[] = {
        { ZAN_BEIGE, 1.0f, YUB_ORANGE },
        { processingOffPlate, 0.4f, processingOffPlate.overlaidWith (YUB_ORANGE.withAlpha (juce::uint8 (102))) },
    };
    struct Case
    {
        float scale;
        juce::Point<int> plate, darkLetter, accentLetter;
    };
    const Case cases[] = {
        { 1.0f, { 1, 1 }, { 7, 13 }, { 25, 5 } },
        { 2.0f, { 2, 2 }, { 14, 26 }, { 51, 10 } },
    };
    for (const auto& c : cases)
        for (const auto& state : states)
        {
            Yub_LOGO logo;
            logo.setLogoBounds (137.0f * c.scale, 18.5f * c.scale, 38.3f * c.scale, 20.1f * c.scale, c.scale);
            logo.plateColour = state.plate;
            logo.accentAlpha = state.accentAlpha;

            const auto image = paintedImage (logo);
            EXPECT_TRUE (pixelIs (image, c.plate.x, c.plate.y, state.plate)) << c.scale;
            EXPECT_TRUE (pixelIs (image, c.darkLetter.x, c.darkLetter.y, _ZAN_BACKGROUND)) << c.scale;
            EXPECT_TRUE (pixelIs (image, c.accentLetter.x, c.accentLetter.y, state.accentSeen)) << c.scale;
        }
}

TEST (EditionLogo, AccentOpacityIsClampedToAWholeAlpha)
{
    struct Case
    {
        float factor;
        int alpha;
    };
    // Each expected alpha is the factor clamped to 0..1 and then multiplied by 255: 0.5 gives
    // 127.5, which lands at 128, and NaN counts as 0. EXPECT_NEAR allows one step of rounding.
    const Case cases[] = { { -1.0f, 0 },  { 0.0f, 0 },   { 0.4f, 102 }, { 0.5f, 128 },
                           { 1.0f, 255 }, { 2.0f, 255 }, { nan, 0 } };
    for (const auto& c : cases)
    {
        Yub_LOGO logo;
        logo.setLogoBounds (0.0f, 0.0f, 38.3f, 20.1f, 1.0f);
        // With a transparent plate, the pixel at 25,5 holds only the accent, so its alpha is the
        // accent's own.
        logo.plateColour = juce::Colours::transparentBlack;
        logo.accentAlpha = c.factor;
        EXPECT_NEAR (paintedImage (logo).getPixelAt (25, 5).getAlpha(), c.alpha, 1) << c.factor;
    }
}

TEST (Logos, DrawNothingBeforeLayoutOrAfterAnUnusableOne)
{
    struct Layout
    {
        float x, w, scale;
    };
    const Layout unusable[] = {
        { nan, 87.0f, 1.0f }, { 0.0f, nan, 1.0f }, { 0.0f, 87.0f, nan }, { 0.0f, 87.0f, 0.0f }, { 0.0f, 87.0f, -1.0f }
    };

    ZANDREL_LOGO maker;
    Yub_LOGO edition;
    juce::Component* logos[] = { &maker, &edition };
    for (auto* logo : logos)
    {
        logo->setBounds (0, 0, 87, 25);
        EXPECT_TRUE (isFullyTransparent (paintedImage (*logo))) << "before the first layout";
    }

    // Each unusable layout follows a usable one, so the test proves that a bad layout clears the
    // earlier drawing and not merely that nothing was ever laid out.
    for (const auto& layout : unusable)
    {
        maker.setLogoBounds (0.0f, 0.0f, 87.0f, 25.0f, 1.0f);
        maker.setLogoBounds (layout.x, 0.0f, layout.w, 25.0f, layout.scale);
        edition.setLogoBounds (0.0f, 0.0f, 38.3f, 20.1f, 1.0f);
        edition.setLogoBounds (layout.x, 0.0f, layout.w, 20.1f, layout.scale);
        for (auto* logo : logos)
        {
            // Resetting the bounds gives the painted image a fixed size, whatever the unusable
            // layout did to the component's bounds.
            logo->setBounds (0, 0, 87, 25);
            EXPECT_TRUE (isFullyTransparent (paintedImage (*logo)))
                << layout.x << " " << layout.w << " " << layout.scale;
        }
    }
}
} // namespace
