#pragma once

#include "shared/ZanPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The column of decibel numbers beside the level meters, from 0 dB at the top down to the zoom value. It
    never takes the mouse: events pass through to what lies below. */
class GraphWindow : public juce::Component
{
public:
    /** Reads the display's zoom (negative dB), label step and offset (dB) through these references. */
    GraphWindow (std::atomic<float>& zoom, std::atomic<float>& labelStep, std::atomic<float>& offset);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** Places the window (parent coordinates, each value truncated toward zero) and scales its label boxes and
        scale for the editor scale. Values that are not finite leave it as it was. */
    void setWindowBounds (float x, float y, float w, float h, float scale);

    /** Number colour; the panel sets it for the processor's on/off state. */
    juce::Colour textColour = ZAN_BEIGE;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphLabelStep;
    std::atomic<float>* zoomOffset;
    float areaHeight = 295.0f;
    float scale = 1.0f;
    /** Pixels from 0 dB to the zoom value. */
    float scaleHeight = 275.0f;
    /** Side of a label box. */
    float labelSize = 20.0f;
};
