/*
 * Drives the meters from a 40 ms timer. Each tick updates the input, output and gain-reduction
 * bars of every shown channel, refreshes a peak readout only when its meter flags a new peak, then
 * repaints. `setProcessingOn (false)` only sets the idle flag; the tick itself stops the timer
 * once the level bars rest.
 */
#include "editor/AllMonitors.h"

namespace
{
constexpr int meterPeriodMs = 40;
} // namespace

AllMonitors::AllMonitors (ZanOrvoAudioProcessor& processor) : gainMonitors (processor) {}

void AllMonitors::start()
{
    startTimer (meterPeriodMs);
}

void AllMonitors::setProcessingOn (bool on)
{
    if (!on)
    {
        monitorsIdle.store (true);
        return;
    }

    monitorsIdle.store (false);
    // Restarts the ticks after the timer stopped itself while idle.
    if (!isTimerRunning())
        start();
}

void AllMonitors::timerCallback()
{
    auto& m = gainMonitors;
    // Read on each tick, so a change in the channel count applies at the next tick.
    const auto channels = static_cast<size_t> (m.channelsShown());

    for (size_t ch = 0; ch < channels; ++ch)
    {
        for (auto [meter, label] :
             { std::pair (&m.inputMeters[ch], &m.inputPeakLabel), std::pair (&m.outputMeters[ch], &m.outputPeakLabel) })
        {
            meter->updateMonitor();
            if (meter->peakChanged)
            {
                // Cleared before the label update, so later ticks refresh the label only on a new
                // peak.
                meter->peakChanged = false;
                m.updateGainLabel (*label);
            }
        }

        auto& gain = m.grMeters[ch];
        gain.updateMonitor();
        if (gain.peakChanged)
        {
            gain.peakChanged = false;
            m.grPeakLabel.setText (LevelLabel::gainReductionText (m.grPeakLabel.value.load()),
                                   juce::dontSendNotification);
        }
    }

    m.repaint();

    if (!monitorsIdle.load())
        return;

    // Only the input and output bars are checked, not gain reduction; each must end at or below
    // `restY`.
    bool resting = true;
    for (size_t ch = 0; ch < channels; ++ch)
        resting = resting && static_cast<float> (m.inputMeters[ch].endY) >= m.restY &&
                  static_cast<float> (m.outputMeters[ch].endY) >= m.restY;
    if (resting)
        stopTimer();
}
