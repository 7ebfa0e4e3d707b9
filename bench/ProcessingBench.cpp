// Times processBlock per mode: stereo, 48 kHz, 512-frame blocks, noise whose level sweeps between -40 and
// 0 dBFS so that the compressor works through its whole curve. Prints ns per stereo frame. Each mode also
// runs under heavy load (threshold at -40 dB: nearly every sample is compressed), and a threshold that
// ramps in every block; a summary prints each of them against the plain mode under light load. Besides,
// the look-ahead planner's worst case, and the cost of a decaying tail against the same settings with signal.

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/ProcessorControl.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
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

/** Noise at a fixed level, for a tail's signal. */
const std::vector<float>& steadyNoise()
{
    static const std::vector<float> table = []
    {
        std::vector<float> t ((size_t)sampleRate);
        juce::Random random (5);
        for (auto& x : t)
            x = 0.8f * (random.nextFloat() * 2.0f - 1.0f);
        return t;
    }();
    return table;
}

const std::vector<float>& silence()
{
    static const std::vector<float> table ((size_t)sampleRate, 0.0f);
    return table;
}

/** The look-ahead planner's worst case at a sample rate: every half second a jump from -40 to -20 dBFS,
    then a level rising slowly to 0 dBFS. The computed gain drops, then keeps falling ever more gently, so
    that every sample queues another ramp. The sign alternates: the detector sees a smooth level. */
std::vector<float> dropThenSlowFall (double rate)
{
    const auto period = (size_t)(0.5 * rate), quiet = period / 5;
    std::vector<float> t (4 * period);
    for (size_t i = 0; i < t.size(); ++i)
    {
        const size_t k = i % period;
        const double dB = k < quiet ? -40.0 : -20.0 + 20.0 * (double)(k - quiet) / (double)(period - quiet);
        t[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (float)std::pow (10.0, dB / 20.0);
    }
    return t;
}

/** What a run processes: the signal timed (repeated as long as the benchmark runs), the rate, the signal
    heard before timing starts (the timed one when empty), and the channels of a side-chain bus (none when
    0; it hears the same signal as the main bus). */
struct Material
{
    const std::vector<float>* timed = &testSignal();
    double rate = sampleRate;
    const std::vector<float>* before = nullptr;
    int sideChainChannels = 0;
};

/** Runs one mode: `configure` after preparation, `beforeBlock` ahead of every timed block. */
void runMode (benchmark::State& state, const std::function<void (ZanOrvoAudioProcessor&)>& configure,
              const std::function<void (ZanOrvoAudioProcessor&, int)>& beforeBlock = {}, Material material = {})
{
    auto processor = std::make_unique<ZanOrvoAudioProcessor>();
    if (material.sideChainChannels > 0)
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::canonicalChannelSet (material.sideChainChannels);
        if (!processor->setBusesLayout (layout))
        {
            state.SkipWithError ("side-chain layout refused");
            return;
        }
    }
    processor->setRateAndBufferSizeDetails (material.rate, blockSize);
    processor->prepareToPlay (material.rate, blockSize);
    configure (*processor);

    juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    int blockNumber = 0;

    auto processOne = [&] (const std::vector<float>& signal)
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

    if (material.before != nullptr)
    {
        for (size_t i = 0; i + blockSize <= material.before->size(); i += blockSize)
            processOne (*material.before);
        position = 0;
    }
    else
    {
        for (int i = 0; i < warmUpBlocks; ++i)
            processOne (*material.timed);
    }

    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        processOne (*material.timed);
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

/** The timed signal on the main bus and on a mono side-chain, as hosts connect it. */
Material monoSideChain()
{
    Material m;
    m.sideChainChannels = 1;
    return m;
}

void externalSideChain (benchmark::State& state)
{
    runMode (
        state, [] (ZanOrvoAudioProcessor& p) { p.setSideChain (true); }, {}, monoSideChain());
}

/** Heavy compression: the threshold at -40 dB puts nearly every sample above it, so that every one goes
    through the curve's logarithm and power. */
void heavy (ZanOrvoAudioProcessor& p)
{
    setPlain (p, THRESHOLD_ID, -40.0f);
}

void plainHeavy (benchmark::State& state)
{
    runMode (state, heavy);
}

void sideChainFilterHeavy (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 heavy (p);
                 setPlain (p, FILTER_FREQ_ID, 1000.0f);
             });
}

void feedbackHeavy (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 heavy (p);
                 setPlain (p, FEEDBACK_ID, 1.0f);
             });
}

void lookAhead5msHeavy (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 heavy (p);
                 lookAheadOn (p, 5.0f);
             });
}

void lookAheadFeedback5msHeavy (benchmark::State& state)
{
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 heavy (p);
                 setPlain (p, FEEDBACK_ID, 1.0f);
                 lookAheadOn (p, 5.0f);
             });
}

void externalSideChainHeavy (benchmark::State& state)
{
    runMode (
        state,
        [] (ZanOrvoAudioProcessor& p)
        {
            heavy (p);
            p.setSideChain (true);
        },
        {}, monoSideChain());
}

// A host automating the threshold: a new target in every block, so that the threshold ramps all the time.
void thresholdRamp (benchmark::State& state)
{
    runMode (
        state, [] (ZanOrvoAudioProcessor&) {},
        [] (ZanOrvoAudioProcessor& p, int block) { setPlain (p, THRESHOLD_ID, block % 2 == 0 ? -12.0f : -6.0f); });
}

void lookAheadSlowFall (benchmark::State& state)
{
    const auto rate = (double)state.range (0);
    static std::map<double, std::vector<float>> signals;
    auto& signal = signals.try_emplace (rate, dropThenSlowFall (rate)).first->second;
    runMode (state,
             [] (ZanOrvoAudioProcessor& p)
             {
                 setPlain (p, THRESHOLD_ID, -30.0f);
                 lookAheadOn (p, 20.0f);
             },
             {}, { &signal, rate, nullptr });
}

/** The settings of a long decay: long release and hold, an engaged side-chain filter, half the dry signal. */
void tailSettings (ZanOrvoAudioProcessor& p, int mode)
{
    setPlain (p, RELEASE_ID, 2500.0f);
    setPlain (p, HOLD_ID, 50.0f);
    setPlain (p, FILTER_FREQ_ID, 1000.0f);
    setPlain (p, THRESHOLD_ID, -40.0f);
    setPlain (p, DRYWET_ID, 50.0f);
    setPlain (p, FEEDBACK_ID, mode == 1 || mode == 7 ? 1.0f : 0.0f);
    if (mode >= 6)
        lookAheadOn (p, 5.0f);
    p.auditionOn.store (mode == 2 || mode == 8);
    p.updateModeIndex();
}

// The same settings with a second of signal before: the tail decays towards the denormal range.
void tailSignal (benchmark::State& state)
{
    const auto mode = (int)state.range (0);
    runMode (state, [mode] (ZanOrvoAudioProcessor& p) { tailSettings (p, mode); }, {}, { &steadyNoise() });
}

void tailSilence (benchmark::State& state)
{
    const auto mode = (int)state.range (0);
    runMode (state, [mode] (ZanOrvoAudioProcessor& p) { tailSettings (p, mode); }, {},
             { &silence(), sampleRate, &steadyNoise() });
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
BENCHMARK (externalSideChain);
BENCHMARK (plainHeavy);
BENCHMARK (sideChainFilterHeavy);
BENCHMARK (feedbackHeavy);
BENCHMARK (lookAhead5msHeavy);
BENCHMARK (lookAheadFeedback5msHeavy);
BENCHMARK (externalSideChainHeavy);
BENCHMARK (thresholdRamp);
BENCHMARK (lookAheadSlowFall)->Arg (48000)->Arg (192000);
BENCHMARK (tailSignal)->Arg (0)->Arg (1)->Arg (2)->Arg (6)->Arg (7)->Arg (8);
BENCHMARK (tailSilence)->Arg (0)->Arg (1)->Arg (2)->Arg (6)->Arg (7)->Arg (8);

namespace
{
/** The console report, keeping each case's lowest ns per frame over its repetitions for the summary. */
class ReportWithRatios : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto counter = run.counters.find ("ns_per_frame");
            if (run.run_type != Run::RT_Iteration || run.error_occurred || counter == run.counters.end())
                continue;
            const auto [entry, isNew] = fastest.try_emplace (run.benchmark_name(), counter->second.value);
            if (!isNew)
                entry->second = std::min (entry->second, (double)counter->second.value);
        }
    }

    /** Every heavy-load mode and the threshold ramp against the plain mode under light load. */
    void printRatios() const
    {
        const auto reference = fastest.find ("plain");
        if (reference == fastest.end())
            return;

        const char* cases[] = { "plainHeavy",        "sideChainFilterHeavy",      "feedbackHeavy",
                                "lookAhead5msHeavy", "lookAheadFeedback5msHeavy", "externalSideChainHeavy",
                                "thresholdRamp" };
        std::printf ("\nAgainst plain under light load (%.2f ns per frame), lowest of the repetitions:\n",
                     reference->second);
        for (const char* name : cases)
            if (const auto found = fastest.find (name); found != fastest.end())
                std::printf ("  %-28s %8.2f ns  %5.2f x plain\n", name, found->second,
                             found->second / reference->second);
    }

private:
    std::map<std::string, double> fastest;
};
} // namespace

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
        ReportWithRatios report;
        benchmark::RunSpecifiedBenchmarks (&report);
        report.printRatios();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
