#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The threshold drawn as a red line across the input level meters, at its level on the display's scale. */
class ThresholdMonitorThumb : public juce::Component
{
public:
    /** Reads the display's zoom (negative dB) and offset through these references. */
    ThresholdMonitorThumb (std::atomic<float>& zoom, std::atomic<float>& offset);

    void paint (juce::Graphics& g) override;

    /** Places the thumb over the display area (x, y, w, h) in editor coordinates, whose top is 0 dB and whose
        bottom is the zoom value. The thumb reaches `halfThickness` beyond both ends, so the line stays inside
        it at either end of the range. Moves the line for the new size. Values that are not finite leave the
        thumb as it was. */
    void setThumbBounds (float x, float y, float w, float h);

    /** Moves the line to the threshold `t` (dB) and repaints where it was and where it is. */
    void setThreshold (float t);

    /** Moves the line for the current zoom and offset; call after either changed. */
    void updateLine();

    /** Full colour while set; the editor clears it while processing is off. */
    bool thumbEnabled = true;
    /** Threshold in dB, written with the line. */
    float threshold = 0.0f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* zoomOffset;
    juce::Line<float> thumbLine;
    /** The display's height: pixels from 0 dB to the zoom value. */
    float scaleHeight = 0.0f;
    float thumbTop = 0.0f;
    float halfThickness = 1.0f;

private:
    juce::Rectangle<int> lineArea() const;
};
