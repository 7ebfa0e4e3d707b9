#pragma once

#include "shared/ZanPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Decibel numbers with small ticks beside the gain-reduction meter, following the display's zoom. */
class SideGR_Ruler : public juce::Component
{
public:
    /** Reads the display's zoom (negative dB), offset and label step through these references. */
    SideGR_Ruler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Places the ruler (editor coordinates, each value truncated toward zero) for the editor scale. Values
        that are not finite leave it as it was. */
    void setRulerBounds (float x, float y, float w, float h, float scale);

    /** Number and tick colour; the panel sets it for the processor's on/off state. */
    juce::Colour textColour = ZAN_BEIGE;
    /** Pixels from 0 dB to the zoom value. */
    std::atomic<float> scaleLength{ 275.0f };
    std::atomic<float>* graphZoom;
    std::atomic<float>* zoomOffset;
    std::atomic<float>* graphLabelStep;
    float scale = 1.0f;
    float scaleHeight = 275.0f;
    float labelSize = 20.0f;
    float labelCentre = 10.0f;
};
