#pragma once

#include "shared/ZanPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The fixed scale from +24 to -24 dB beside the input and output faders, independent of the zoom: a tick
    every 2 dB on both sides and a number every 4 dB. */
class Volume_Ruler : public juce::Component
{
public:
    Volume_Ruler();

    void paint (juce::Graphics& g) override;

    /** Places the ruler (editor coordinates, each value truncated toward zero) and spreads its ticks and
        numbers over its height for the editor scale. Values that are not finite leave it as it was. */
    void setRulerBounds (float x, float y, float w, float h, float scale);

    /** Tick and number colour; the editor sets it for the processor's on/off state. */
    juce::Colour textColour = ZAN_BEIGE;
    /** From the first to the last number row. */
    float textSpan = 0.0f;
    float textBoxWidth = 16.0f;
    float textBoxHeight = 16.0f;
    float textTop = 2.0f;
    float tickTop = 10.0f;
    float tickSpacing = 0.0f;
    float rightTickStart = 0.0f;
    float rightTickEnd = 0.0f;
    float scale = 1.0f;
};
