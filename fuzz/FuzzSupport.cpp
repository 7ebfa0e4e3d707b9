#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
juce::File& fuzzHome()
{
    static juce::File home;
    return home;
}

void removeFuzzHome()
{
    fuzzHome().deleteRecursively();
}
} // namespace

namespace fuzz
{
void startFramework()
{
    // In the working folder, where the runner keeps its corpus and findings: a run that ends in a crash
    // or a timeout leaves by _Exit() and cannot clean up after itself. The runner's parallel modes (-jobs,
    // -fork) start several processes in one working folder: mkdtemp makes each one's folder in one step, so
    // that no two can pick the same name.
    auto pattern = juce::File::getCurrentWorkingDirectory().getChildFile ("fuzz-home-XXXXXX").getFullPathName();
    std::vector<char> path (pattern.toRawUTF8(), pattern.toRawUTF8() + pattern.getNumBytesAsUTF8() + 1);
    require (::mkdtemp (path.data()) != nullptr, "cannot create a temporary HOME");
    fuzzHome() = juce::File (juce::String::fromUTF8 (path.data()));
    ::setenv ("HOME", path.data(), 1);
    std::fprintf (stderr, "fuzz: HOME %s\n", path.data());
    ::unsetenv ("XDG_CONFIG_HOME");
    std::atexit (removeFuzzHome);

    // Never shut down: libFuzzer leaves by exit(), and a shutdown from an exit handler would run after
    // the framework's own statics are gone.
    juce::initialiseJuce_GUI();
}

std::unique_ptr<ZanOrvoAudioProcessor> makePreparedProcessor()
{
    auto processor = std::make_unique<ZanOrvoAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    require (processor->setBusesLayout (layout), "stereo with a stereo side-chain refused");
    processor->prepareToPlay (48000.0, 256);
    return processor;
}

void requireFiniteOutput (ZanOrvoAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (4, 256);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                require (std::isfinite (buffer.getSample (ch, i)), "output not finite for finite input");
    }
}

void require (bool condition, const char* message)
{
    if (condition)
        return;

    std::fprintf (stderr, "fuzz check failed: %s\n", message);
    std::abort();
}
} // namespace fuzz
