#pragma once

#include "editor/GainMonitors.h"

/** The 40 ms meter timer: each tick moves the bars from the processor's meter values, updates the peak
    readouts and repaints the meter component. While idle (processing switched off) it stops itself once the
    level bars rest at the bottom. Message thread only. */
class AllMonitors : public juce::Timer
{
public:
    explicit AllMonitors (ZanOrvoAudioProcessor& processor);

    void timerCallback() override;

    /** Starts the ticks at the meters' 40 ms period. */
    void start();

    /** Processing switched on: leaves the idle state and starts the ticks unless they run. Switched off: idle,
        the ticks stop once the level bars rest. */
    void setProcessingOn (bool on);

    GainMonitors gainMonitors;
    /** Processing is off: the timer stops once the level bars rest. */
    std::atomic<bool> monitorsIdle{ false };
};
