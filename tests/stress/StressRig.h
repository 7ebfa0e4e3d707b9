#pragma once

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/ProcessorControl.h"

#include <cmath>
#include <vector>

namespace stress
{
/** Main bus of one or two channels; the side-chain bus of the same width when connected. */
inline juce::AudioProcessor::BusesLayout layoutFor (int channels, bool sideChainConnected)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.inputBuses.add (sideChainConnected ? set : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (set);
    return layout;
}

/** The processing modes and how a user reaches each: audition, look-ahead and feedback switches. */
struct Mode
{
    int index;
    bool audition, lookAhead, feedback;
};

inline const std::vector<Mode>& allModes()
{
    static const std::vector<Mode> modes{ { 0, false, false, false }, { 1, false, false, true },
                                          { 2, true, false, false },  { 6, false, true, false },
                                          { 7, false, true, true },   { 8, true, true, false } };
    return modes;
}

/** Switches as the editor's buttons and the host would; the next block picks the mode up. */
inline void applyMode (ZanOrvoAudioProcessor& processor, const Mode& mode)
{
    setPlain (processor, FEEDBACK_ID, mode.feedback ? 1.0f : 0.0f);
    processor.setOnOff_AHEAD (mode.lookAhead);
    processor.audition.value = mode.audition;
    processor.auditionOn = mode.audition;
    processor.updateModeIndex();
}

/** One block in buffers of exactly its size, so that the address sanitizer sees any access past its
    end or past its channels. */
class ExactBlock
{
public:
    ExactBlock (int channels, int samples) : data ((size_t)channels, std::vector<float> ((size_t)samples, 0.0f))
    {
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }

    juce::AudioBuffer<float> buffer() { return { pointers.data(), (int)pointers.size(), (int)data.front().size() }; }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

inline bool allFinite (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

/** Every parameter holds a finite value inside its range. */
inline bool parametersSane (ZanOrvoAudioProcessor& processor, juce::String& why)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const float value = range.convertFrom0to1 (ranged->getValue());

        if (!std::isfinite (value) || value < range.start || value > range.end)
        {
            why = ranged->getName (64) + " = " + juce::String (value);
            return false;
        }
    }

    return true;
}
} // namespace stress
