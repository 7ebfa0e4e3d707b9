// Times processBlock per mode: stereo, 48 kHz, 512-frame blocks, noise whose level sweeps between -40 and
// 0 dBFS so that the compressor works through its whole curve. Prints ns per stereo frame.

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/ProcessorControl.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int warmUpBlocks = 40; // past the fade-in and the ten-block look-ahead move

/** Ten seconds of noise under a 0.5 Hz level sweep between -40 and 0 dBFS. */
const std::vector<float>& testSignal()
{
    static const std::vector<float> table = []
    {
        std::vector<float> t ((size_t)(sampleRate * 10.0));
        juce::Random random (12345);
        for (size_t i = 0; i < t.size(); ++i)
        {
            const double dB =
                -20.0 + 20.0 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * (double)i / sampleRate);
            t[i] = (random.nextFloat() * 2.0f - 1.0f) * (float)std::pow (10.0, dB / 20.0);
        }
        return t;
    }();
    return table;
}

/** Runs one mode: `configure` after preparation, `beforeBlock` ahead of every timed block. */
void runMode (benchmark::State& state, const std::function<void (ZanOrvoAudioProcessor&)>& configure,
              const std::function<void (ZanOrvoAudioProcessor&, int)>& beforeBlock = {})
{
    auto processor = std::make_unique<ZanOrvoAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    configure (*processor);

    const auto& signal = testSignal();
    juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    int blockNumber = 0;

    auto processOne = [&]
    {
        if (beforeBlock)
            beforeBlock (*processor, blockNumber);
        ++blockNumber;
        if (position + blockSize > signal.size())
            position = 0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, signal.data() + position, blockSize);
        position += blockSize;
        processor->processBlock (buffer, midi);
    };

    for (int i = 0; i < warmUpBlocks; ++i)
        processOne();

    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        processOne();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - started;

    state.counters["ns_per_frame"] = elapsed.count() / ((double)state.iterations() * blockSize);
}

void plain (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor&) {});
}

void plainFilterOff (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 // 15 Hz switches the filter off again after preparation engaged it.
                 setPlain (p, FILTER_FREQ_ID, 100.0f);
                 setPlain (p, FILTER_FREQ_ID, 15.0f);
             });
}

void sideChainFilter (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor& p) { setPlain (p, FILTER_FREQ_ID, 1000.0f); });
}

void feedback (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor& p) { setPlain (p, FEEDBACK_ID, 1.0f); });
}

void lookAheadZero (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor& p) { lookAheadOn (p, 0.0f); });
}

void lookAhead5ms (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor& p) { lookAheadOn (p, 5.0f); });
}

void lookAheadFeedback5ms (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 setPlain (p, FEEDBACK_ID, 1.0f);
                 lookAheadOn (p, 5.0f);
             });
}

void audition (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 p.auditionOn.store (true);
                 p.updateModeIndex();
             });
}

// Heavy compression (threshold -40 dB): every loud sample goes through the curve's logarithm and power.
void plainHeavy (benchmark::State& state)
{
    runMode (state, [] (ZanOrvoAudioProcessor& p) { setPlain (p, THRESHOLD_ID, -40.0f); });
}

void lookAhead5msHeavy (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 setPlain (p, THRESHOLD_ID, -40.0f);
                 lookAheadOn (p, 5.0f);
             });
}

void thresholdRamp (benchmark::State& state)
{
    runMode (
        state, [] (ZanOrvoAudioProcessor&) {},
        [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, THRESHOLD_ID, block % 2 == 0 ? -12.0f : -6.0f); });
}
} // namespace

BENCHMARK (plain);
BENCHMARK (plainFilterOff);
BENCHMARK (sideChainFilter);
BENCHMARK (feedback);
BENCHMARK (lookAheadZero);
BENCHMARK (lookAhead5ms);
BENCHMARK (lookAheadFeedback5ms);
BENCHMARK (audition);
BENCHMARK (plainHeavy);
BENCHMARK (lookAhead5msHeavy);
BENCHMARK (thresholdRamp);

int main (int argc, char** argv)
{
    // The processor writes presets and preferences on construction: keep them out of the user's home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zan-bench-home", "", false);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI framework;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
