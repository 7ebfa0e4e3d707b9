#pragma once

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/FreshHome.h"
#include "support/ProcessorControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

/** Channels of samples: the main channels first, then the side-chain channels, as the host lays them out. */
using Signal = std::vector<std::vector<float>>;

/** The compressor written out plainly from its formulas, one sample at a time and in single precision:
    the side-chain high-pass, the static curve, the ballistics with their hold and the mix. The processor's
    output is checked against it. */
struct ReferenceCompressor
{
    float sampleRate = 48000.0f;
    float thresholdDb = -6.0f, ratio = 4.0f, knee = 0.0f;
    float attackMs = 10.0f, releaseMs = 100.0f, diode = -0.7f, holdMs = 0.0f;
    float filterHz = 15.0f; // preparation engages the high-pass even at 15 Hz; 0 leaves the detector unfiltered
    float in = 1.0f, det = 1.0f, out = 1.0f, master = 1.0f, wet = 1.0f, dry = 0.0f;
    bool feedback = false;
    /** Without look-ahead the feedback detector hears the output gain too; with look-ahead it does not. */
    bool feedbackHearsOutputGain = true;

    struct Channel
    {
        float gain = 1.0f, applied = 1.0f;
        int hold = 0;
        float z1 = 0.0f, z2 = 0.0f;
    };
    Channel channels[2];

    float staticGain (float x) const
    {
        const float t = 1.0f + thresholdDb / 96.0f;
        const bool infinite = std::abs (ratio) > 999.0f;
        const float inverse = infinite ? 0.0f : 1.0f / ratio;
        const float factor = infinite ? 1.0f : (ratio - 1.0f) / ratio;
        const float w = knee * (ratio > 0.0f ? 1.0f : 0.01f + 0.4940388f * std::log10 (std::abs (ratio) + 0.9f));
        auto amplitude = [] (float z) { return std::pow (10.0f, 4.8f * z - 4.8f); };
        const float y = x < 1.5848925e-05f ? 0.0f : 1.0f + std::log10 (x) / 4.8f;

        const float h = w >= 0.001f ? factor * w / 4.0f : 0.0f;
        if (amplitude (t - h) < x && x < amplitude (t + h))
        {
            const float p = t + (2.0f - factor) * w / 4.0f, q = t + (1.0f - factor) * w / 4.0f;
            return amplitude (q - (y - p) * (y - p) / w) / x;
        }
        if (x < amplitude (t + h))
            return 1.0f;
        return amplitude (y * inverse + factor * t) / x;
    }

    float highPass (Channel& c, float x) const
    {
        if (filterHz <= 0.0f)
            return x;
        const float k = std::tan (3.14159265f * filterHz / sampleRate);
        const float n = 1.0f / (1.0f + 2.0f * k + k * k);
        const float b0 = n, b1 = -2.0f * n, b2 = n, a1 = 2.0f * n * (k * k - 1.0f), a2 = n * (1.0f - 2.0f * k + k * k);
        const float y = b0 * x + c.z1;
        c.z1 = b1 * x - a1 * y + c.z2;
        c.z2 = b2 * x - a2 * y;
        return y;
    }

    float coefficient (float ms) const { return ms < 0.001f ? 0.0f : std::exp (diode / (ms * 0.001f * sampleRate)); }

    /** The smoothed gain: attack towards lower gains, restarting the hold; release towards higher ones
        once the hold (whole milliseconds) has run out. */
    float ballistics (Channel& c, float g) const
    {
        float s = c.gain;
        if (g >= s)
        {
            if (c.hold > 0)
                --c.hold;
            else if (s < 1.0f)
                s = (s - g) * coefficient (releaseMs) + g;
        }
        else
        {
            s = (s - g) * coefficient (attackMs) + g;
            c.hold = (int)std::round (sampleRate * 0.001f * std::trunc (holdMs));
        }
        c.gain = s > 1000.0f || !std::isfinite (s) ? 1.0f : std::max (s, 0.0f);
        return c.gain;
    }

    /** The detector value of a channel: high-passed detector sample times the detector gain. */
    float detector (int channel, float detectorSample) { return highPass (channels[channel], detectorSample) * det; }

    /** One output sample of the compressor without look-ahead. */
    float process (int channel, float x, float detectorSample)
    {
        auto& c = channels[channel];
        const float level = std::abs (detector (channel, detectorSample));
        if (feedback)
        {
            const float applied = c.applied;
            c.applied = ballistics (c, staticGain (level * applied * (feedbackHearsOutputGain ? out : 1.0f)));
            return (wet * in * x * out * applied + dry * x) * master;
        }
        c.applied = ballistics (c, staticGain (level));
        return (wet * in * x * out * c.applied + dry * x) * master;
    }
};

/** Fixture for tests that run the processor: a fresh HOME (the processor writes presets on construction)
    and helpers to prepare it, set its parameters and render signals through it. */
class ProcessingTest : public FreshHome
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** A prepared processor with a main bus of that many channels and, when asked, a side-chain of that many. */
    std::unique_ptr<ZanOrvoAudioProcessor> makeProcessor (int sideChainChannels = 0, double rate = sampleRate,
                                                          int mainChannels = 2)
    {
        auto p = std::make_unique<ZanOrvoAudioProcessor>();
        auto layout = p->getBusesLayout();
        if (sideChainChannels > 0)
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::canonicalChannelSet (sideChainChannels);
        layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) =
            juce::AudioChannelSet::canonicalChannelSet (mainChannels);
        EXPECT_TRUE (p->setBusesLayout (layout));
        // As a host does: the rate first, then the preparation.
        p->setRateAndBufferSizeDetails (rate, blockSize);
        p->prepareToPlay (rate, blockSize);
        return p;
    }

    static void set (ZanOrvoAudioProcessor& p, const juce::String& id, float plainValue)
    {
        setPlain (p, id, plainValue);
    }

    /** Turns the side-chain high-pass off (preparation engages it even at 15 Hz). */
    static void filterOff (ZanOrvoAudioProcessor& p)
    {
        set (p, FILTER_FREQ_ID, 100.0f);
        set (p, FILTER_FREQ_ID, 15.0f);
    }

    static void lookAhead (ZanOrvoAudioProcessor& p, float ms) { lookAheadOn (p, ms); }

    static void audition (ZanOrvoAudioProcessor& p, bool on)
    {
        p.auditionOn.store (on);
        p.updateModeIndex();
    }

    /** Processes `input` in blocks and returns what came out on the main channels (the first two). */
    static Signal render (ZanOrvoAudioProcessor& p, const Signal& input, int block = blockSize, bool bypassed = false)
    {
        const int channels = (int)input.size();
        const int length = (int)input[0].size();
        const int outputs = std::min (2, p.getMainBusNumOutputChannels());
        Signal output ((size_t)outputs, std::vector<float> ((size_t)length));
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            const int n = std::min (block, length - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t)ch].data() + start, n);
            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            for (int ch = 0; ch < outputs; ++ch)
                std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n,
                           output[(size_t)ch].begin() + start);
        }
        return output;
    }

    /** Silent blocks: the first one after preparation fades in from silence, which leaves every ballistics
        and filter state where it started. */
    static void settle (ZanOrvoAudioProcessor& p, int channels = 2, int blocks = 2)
    {
        render (p, Signal ((size_t)channels, std::vector<float> ((size_t)(blocks * blockSize), 0.0f)));
    }

    /** Noise whose level sweeps between -40 and 0 dBFS (a different noise on every channel). */
    static Signal sweptNoise (int channels, int length, int seed = 1)
    {
        Signal s ((size_t)channels, std::vector<float> ((size_t)length));
        juce::Random random (seed);
        for (auto& channel : s)
            for (size_t i = 0; i < channel.size(); ++i)
            {
                const double dB =
                    -20.0 + 20.0 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * (double)i / sampleRate);
                channel[i] = (random.nextFloat() * 2.0f - 1.0f) * (float)std::pow (10.0, dB / 20.0);
            }
        return s;
    }

    static Signal constant (int channels, int length, float value)
    {
        return Signal ((size_t)channels, std::vector<float> ((size_t)length, value));
    }

    static Signal concat (const Signal& a, const Signal& b)
    {
        Signal s = a;
        for (size_t ch = 0; ch < s.size(); ++ch)
            s[ch].insert (s[ch].end(), b[ch].begin(), b[ch].end());
        return s;
    }

    /** Every sample within `toleranceDb` of the expected one (a small absolute floor for near-silence). */
    static void expectWithinDb (const Signal& actual, const Signal& expected, double toleranceDb, int channels = 2)
    {
        const double relative = std::pow (10.0, toleranceDb / 20.0) - 1.0;
        for (int ch = 0; ch < channels; ++ch)
            for (size_t i = 0; i < expected[(size_t)ch].size(); ++i)
            {
                const double e = expected[(size_t)ch][i], a = actual[(size_t)ch][i];
                ASSERT_NEAR (a, e, std::abs (e) * relative + 1.0e-7) << "channel " << ch << ", sample " << i;
            }
    }

    static float gainFromDb (float dB) { return std::pow (10.0f, dB / 20.0f); }
};
