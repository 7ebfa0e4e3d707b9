/*
 * Builds the interface font once, on the first call, from the embedded DejaVu Sans face with a
 * small extra kerning, then returns that same instance.
 */
#include "ZanFont.h"

#include <ZanResources.h>

namespace
{
constexpr float zanFontKerning = 0.05f;
}

const juce::Font& zanFontPlain()
{
    static const juce::Font font = [] {
        auto typeface = juce::Typeface::createSystemTypefaceFor (zanOrvo_Yub::DejaVuSans_ttf,
                                                                 (size_t) zanOrvo_Yub::DejaVuSans_ttfSize);
        juce::Font f (typeface);
        f.setExtraKerningFactor (zanFontKerning);
        return f;
    }();
    return font;
}
