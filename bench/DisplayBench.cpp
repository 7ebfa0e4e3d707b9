// Times the level display's painting at the largest window, 1420 x 842, in the software renderer: one meter
// tick (the bars' update and the repaint of the meter component's bounds, with everything that lies over
// them) and a full repaint of the display and the meters.

#include "editor/DisplayRig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr float largestHeight = 842.0f;

/** The display laid out at the largest size, with moving meters and a rendering target of the window's size. */
struct LargestDisplay
{
    LargestDisplay()
    {
        rig.layOut (largestHeight);
        rig.applyZoom (-48.0f);
        rig.thresholdThumb.setThreshold (-18.0f);
        image = juce::Image (juce::Image::ARGB, rig.window.getWidth(), rig.window.getHeight(), true,
                             juce::SoftwareImageType());
    }

    /** Different peaks every call, so that each tick moves the bars and rewrites the readouts now and then. */
    void storePeaks()
    {
        const float level = 0.1f + 0.9f * random.nextFloat();
        for (int ch = 0; ch < 2; ++ch)
        {
            processor->inputPeak[ch].store (level);
            processor->outputPeak[ch].store (level * 0.5f);
            processor->gainReduction[ch].store (0.3f + 0.7f * random.nextFloat());
        }
    }

    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        rig.window.paintEntireComponent (g, false);
    }

    std::unique_ptr<ZanOrvoAudioProcessor> processor = std::make_unique<ZanOrvoAudioProcessor>();
    DisplayRig rig{ *processor };
    juce::Image image;
    juce::Random random{ 7 };
};

void meterTick (benchmark::State& state)
{
    LargestDisplay display;
    const auto meterArea = display.rig.allMonitors.gainMonitors.getBounds();
    for (auto _ : state)
    {
        display.storePeaks();
        display.rig.allMonitors.timerCallback();
        display.paint (meterArea);
    }
    state.counters["width"] = display.image.getWidth();
    state.counters["height"] = display.image.getHeight();
}

void fullDisplayRepaint (benchmark::State& state)
{
    LargestDisplay display;
    display.storePeaks();
    display.rig.allMonitors.timerCallback();
    for (auto _ : state)
        display.paint (display.rig.window.getLocalBounds());
}
} // namespace

BENCHMARK (meterTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullDisplayRepaint)->Unit (benchmark::kMicrosecond);
