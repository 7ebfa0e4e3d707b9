#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** One gain-reduction bar: a line hanging from the top of the meter component, as long as the deepest gain
    reduction the processor stored since the last tick. The line itself is the bar (start and moving end).

    Message thread only, except `source`, which the audio thread stores into. */
class GR_MonitorGraph : public juce::Line<float>
{
public:
    /** `source` is the processor's value of this meter's channel, `zoom` and `offset` the display's zoom
        (negative dB) and offset, `peak` the value of the readout this meter feeds. */
    GR_MonitorGraph (std::atomic<float>& source, std::atomic<float>& zoom, std::atomic<float>& offset,
                     std::atomic<float>& peak);
    virtual ~GR_MonitorGraph() = default;

    /** One tick: takes the stored value (leaving the reset value in its place), moves the bar and raises the
        readout's value when the reading goes beyond it. */
    virtual void updateMonitor();

    /** Places the bar in a column (x, width) of the meter component, `height` high with `margin` at both
        ends; `y` is not used, bars start at the component's top. Resets the bar and its source. */
    virtual void setMonitorBounds (float const& x, float const& y, float const& width, float const& height,
                                   float const& margin);

    /** Moves the bar's end for the current zoom, showing the value it showed before. */
    void replot();

    /** The bar end's y for a y on the bar: rounded to the `pixelStep` grid, in whole pixels. */
    int snappedY (float y) const;

    /** A linear value in dB, rounded to 0.1 dB; values below the meter floor count as the floor. */
    static float roundedDb (float x);

    std::atomic<float>* source;
    /** Last level in dB, rounded to 0.1. */
    float levelDb = 0.0f;
    /** Held linear value. */
    float held = 1.001f;
    float barLength = 0.0f;
    /** x of the bar's centre line. */
    float barX = 0.0f;
    /** y where the bar starts. */
    float barOrigin = 0.0f;
    /** y of the bar's moving end, whole pixels. */
    int endY = 0;
    juce::Point<float> trackStart;
    juce::Point<float> trackEnd;
    /** The lowest y a bar end may take. */
    float barBottom = 0.0f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* zoomOffset;
    std::atomic<float>* peakValue;
    std::atomic<float> pixelStep{ 1.0f };
    /** `peakValue` got a new value since the timer last looked. */
    bool peakChanged = false;

protected:
    /** Decibels of an amplitude ratio of ten. */
    static constexpr float decibelsPerDecade = 20.0f;

    /** Where a value lies on the bar for the current zoom: 0 at the zoom value's end, 1 at 0 dB. */
    float position (float x) const;

    /** The bar end's y that shows a linear value. */
    virtual int endFor (float value) const;

    /** Moves the bar's end to show a linear value. */
    void show (float value);

    /** Lays the bar out in its column and puts it at rest: a bar of no length at the top, or at the bottom
        when `fromBottom`, with its track running to the other end. `restValue` becomes the held and shown
        value and is stored in the source. */
    void placeBar (float x, float width, float height, float margin, bool fromBottom, float restValue);

    /** The linear value the bar's end shows. */
    float shownValue = 1.0f;
};
