#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Horizontal grid lines over a meter, one per scale value of the display's zoom. It lies over the meters,
    which repaint it with every meter tick. */
class MeterGridRuler : public juce::Component
{
public:
    /** Reads the display's zoom (negative dB), offset and label step through these references. */
    MeterGridRuler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep);

    void paint (juce::Graphics& g) override;

    /** Places the ruler (editor coordinates, each value truncated toward zero) for the editor scale; its
        height is the length of the scale. Values that are not finite leave it as it was. */
    void setRulerBounds (float x, float y, float w, float h, float scale);

    std::atomic<float>* graphZoom;
    std::atomic<float>* zoomOffset;
    std::atomic<float>* graphLabelStep;
    /** Pixels from 0 dB to the zoom value. */
    std::atomic<float> scaleLength{ 275.0f };
    float scale = 1.0f;
};
