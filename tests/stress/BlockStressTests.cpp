/*
 * Stress tests that run the processor through random block sizes, sample rates, channel layouts,
 * side-chain choices and every mode from allModes(). The first test checks that output stays
 * finite and that latency matches the look-ahead. The second feeds a burst of NaN and infinities
 * into the input or the side-chain, then checks that bad samples stop once the burst has left the
 * delay and that the level recovers. The third feeds a decaying tail and checks that no subnormal
 * is left in the output or in the filter, gain or ring state. Each configuration builds a fresh
 * processor and follows the same order: set the layout, prepare, choose the side-chain, apply the
 * mode, then call processBlock.
 */
#include "StressRig.h"
#include "support/FreshHome.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace stress;

namespace
{
/** Log-uniform block sizes from 1 to the maximum: as many tiny blocks as huge ones. */
int randomBlockSize (juce::Random& random, int maxBlock)
{
    // exp(u * ln(max + 1)) with u in [0, 1) spreads sizes evenly over orders of magnitude, and
    // truncation plus jlimit keep them within 1..maxBlock. With maxBlock 8192 and u 0.5 the size
    // is exp(0.5 * ln 8193) ≈ 90.5, so 90. With maxBlock 1 the result is always below 2, so every
    // block has one sample.
    const double size = std::exp (random.nextDouble() * std::log ((double)maxBlock + 1.0));
    return juce::jlimit (1, maxBlock, (int)size);
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
{
    // Uniform noise in [-level, level) on every channel; a level of 0 writes exact silence.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));
}

int lookAheadSamples (double sampleRate)
{
    // 40 ms rounded to the nearest sample: 1920 at 48 kHz, 1764 at 44.1 kHz, 320 at 8 kHz.
    return (int)std::lround (0.04 * sampleRate);
}

/** How the detector is fed: the main input, a connected side-chain, or a side-chain selected while the
    host connects none (the side-chain bus then has no channels). */
enum class SideChain
{
    internal,
    connected,
    selectedButMissing
};

// Used only to label failure messages.
const char* describe (SideChain s)
{
    switch (s)
    {
    case SideChain::internal:
        return "internal detector";
    case SideChain::connected:
        return "connected side-chain";
    case SideChain::selectedButMissing:
        return "side-chain selected, none connected";
    }
    return "";
}
} // namespace

class BlockStress : public FreshHome
{
};

// 2 channel counts times 3 side-chain kinds times every mode, each prepared three times and fed 12
// blocks.
TEST_F (BlockStress, AnyBlockSizeRateLayoutAndModeGivesFiniteOutput)
{
    struct Phase
    {
        double sampleRate;
        int maxBlock;
    };
    // The eight rates and limits run from 1-sample blocks at 8 kHz to 8192-sample blocks at 384
    // kHz. phaseCounter is shared across all configurations, so successive preparations of one
    // processor get different rates and limits.
    const Phase phases[] = { { 44100.0, 8192 }, { 8000.0, 1 },     { 384000.0, 8192 }, { 22050.0, 64 },
                             { 192000.0, 512 }, { 48000.0, 4096 }, { 96000.0, 8192 },  { 88200.0, 2048 } };
    constexpr int blocksPerPhase = 12;

    // A fixed seed keeps every block size and every noise sample the same from run to run.
    juce::Random random (0x5eed);
    size_t phaseCounter = 0;

    for (const int channels : { 1, 2 })
        for (const auto sideChain : { SideChain::internal, SideChain::connected, SideChain::selectedButMissing })
            for (const auto& mode : allModes())
            {
                ZanOrvoAudioProcessor processor;
                // Only the connected case asks for a side-chain bus. In selectedButMissing the bus
                // has no channels, yet setSideChain(true) still selects it further down.
                ASSERT_TRUE (processor.setBusesLayout (layoutFor (channels, sideChain == SideChain::connected)));
                // The buffer must cover every input the processor has, side-chain included, and
                // never fewer than the main channels.
                const int bufferChannels = juce::jmax (processor.getTotalNumInputChannels(), channels);
                juce::MidiBuffer midi;

                // Three preparations per configuration, each with another rate and maximum block size.
                for (int preparation = 0; preparation < 3; ++preparation)
                {
                    const auto& phase = phases[phaseCounter++ % std::size (phases)];
                    const auto where = juce::String (channels) + " ch, " + describe (sideChain) + ", mode " +
                                       juce::String (mode.index) + ", " + juce::String (phase.sampleRate) +
                                       " Hz, blocks up to " + juce::String (phase.maxBlock);

                    // Preparing the same processor again without rebuilding it exercises
                    // re-preparation at a new rate and size.
                    processor.prepareToPlay (phase.sampleRate, phase.maxBlock);
                    processor.setSideChain (sideChain != SideChain::internal);
                    applyMode (processor, mode);
                    // Latency is checked after every preparation, so a stale look-ahead from the
                    // previous rate would show here.
                    EXPECT_EQ (processor.getLatencySamples(), mode.lookAhead ? lookAheadSamples (phase.sampleRate) : 0)
                        << where;

                    for (int b = 0; b < blocksPerPhase; ++b)
                    {
                        // Switched off and on again under way, and the look-ahead flipped once.
                        if (b == 4 || b == 7)
                            setPlain (processor, ON_OFF_ID, b == 4 ? 0.0f : 1.0f);
                        // Flipping the look-ahead mid-run changes the delay while audio flows;
                        // only finiteness is checked after that.
                        if (b == 9)
                            processor.setOnOff_AHEAD (!mode.lookAhead);

                        ExactBlock block (bufferChannels, randomBlockSize (random, phase.maxBlock));
                        auto buffer = block.buffer();
                        // Blocks 0, 3, 6 and 9 are silent and the rest are loud noise, so silence
                        // alternates with signal.
                        fillNoise (buffer, random, b % 3 == 0 ? 0.0f : 0.9f);
                        processor.processBlock (buffer, midi);
                        // Only the main channels are checked, since they are what the host hears.
                        ASSERT_TRUE (allFinite (buffer, channels)) << where << ", block " << b;
                    }

                    // Releasing before the next preparation follows the order a host uses.
                    processor.releaseResources();
                }
            }
}

TEST_F (BlockStress, NonFiniteBurstDoesNotStick)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Sample i of the burst gets bad[i % 3], so NaN, +inf and -inf all appear.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const auto& mode : allModes())
        for (const bool sideChain : { false, true })
        {
            const auto where = juce::String ("mode ") + juce::String (mode.index) +
                               (sideChain ? ", burst in the side-chain" : ", burst in the input");
            ZanOrvoAudioProcessor processor;
            ASSERT_TRUE (processor.setBusesLayout (layoutFor (2, true)));
            processor.prepareToPlay (sampleRate, blockSize);
            processor.setSideChain (sideChain);
            applyMode (processor, mode);

            // Channels 0-1 are the main input and 2-3 the side-chain, which is where the burst
            // goes when sideChain is set.
            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const int latency = processor.getLatencySamples();
            const int burstBlock = 40;
            // One past the last bad input sample in absolute samples: 40 * 512 + 300 = 20780.
            const int burstEnd = burstBlock * blockSize + 300;
            // Stays -1 if no output sample is ever non-finite.
            int lastBadSample = -1;
            double levelBefore = 0.0, levelAfter = 0.0;

            for (int b = 0; b < 120; ++b)
            {
                fillNoise (buffer, random, 0.5f);
                if (b == burstBlock)
                    for (int i = 100; i < 300; ++i)
                        for (int ch = sideChain ? 2 : 0; ch < (sideChain ? 4 : 2); ++ch)
                            buffer.setSample (ch, i, bad[(size_t)i % std::size (bad)]);

                processor.processBlock (buffer, midi);

                // Records the absolute index of the latest non-finite output sample on either main
                // channel.
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (0, i)) || !std::isfinite (buffer.getSample (1, i)))
                        lastBadSample = b * blockSize + i;

                // Each sum is a mean of ten block RMS values: blocks 30-39 just before the burst,
                // and blocks 110-119 long after it.
                if (b >= burstBlock - 10 && b < burstBlock)
                    levelBefore += buffer.getRMSLevel (0, 0, blockSize) / 10.0;
                if (b >= 110)
                    levelAfter += buffer.getRMSLevel (0, 0, blockSize) / 10.0;
            }

            // What the burst itself passes through the delay may be heard; nothing after it.
            EXPECT_LT (lastBadSample, burstEnd + latency + blockSize) << where;
            // The level afterwards must lie within a factor of two of the level before; the 1e-6
            // keeps the upper bound above zero if the level before is 0.
            EXPECT_GT (levelAfter, levelBefore * 0.5) << where << ": the level came back";
            EXPECT_LT (levelAfter, levelBefore * 2.0 + 1e-6) << where;
        }
}

TEST_F (BlockStress, DecayingTailsProduceNoDenormals)
{
    // A tail decaying from full scale through the denormal range and on to zero, in every mode, with
    // half the dry signal mixed in: processing with flush-to-zero leaves no denormal sample behind,
    // whatever the processor does to its input, and no denormal in any state that carries over to the
    // next block (which would slow every block after it; the benchmark's tail cases time that).
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double decayPerSample = 0.9995; // from 0.5 to below the smallest float in about four seconds

    for (const auto& mode : allModes())
    {
        ZanOrvoAudioProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (layoutFor (2, true)));
        processor.prepareToPlay (sampleRate, blockSize);
        // Odd mode indices select the side-chain and even ones the internal detector, so both
        // detector paths see the tail.
        processor.setSideChain (mode.index % 2 == 1);
        setPlain (processor, FILTER_FREQ_ID, 1000.0f);
        setPlain (processor, THRESHOLD_ID, -40.0f);
        setPlain (processor, DRYWET_ID, 50.0f);
        applyMode (processor, mode);

        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        double level = 0.5;
        int denormals = 0;

        // 500 blocks of 512 samples, about 5.3 s. Since 0.5 * 0.9995^n drops below the smallest
        // float near n ≈ 205000, the last hundred or so blocks feed exact zeros after the
        // subnormal stretch.
        for (int b = 0; b < 500; ++b)
        {
            // The level decays once per sample and is the same on all four channels. Its sign
            // alternates every sample, giving a tone at half the sample rate.
            for (int i = 0; i < blockSize; ++i, level *= decayPerSample)
                for (int ch = 0; ch < 4; ++ch)
                    buffer.setSample (ch, i, (float)((i % 2 == 0 ? level : -level)));

            processor.processBlock (buffer, midi);

            // Only the two output channels are counted; channels 2-3 hold side-chain input.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    denormals += std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
        }

        EXPECT_EQ (denormals, 0) << "mode " << mode.index;

        auto subnormal = [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; };
        for (int ch = 0; ch < 2; ++ch)
        {
            // A copy of each channel's side-chain filter state, read after the last block.
            const auto filter = processor.scFilter[ch].load();
            EXPECT_FALSE (subnormal (filter.s1) || subnormal (filter.s2)) << "mode " << mode.index;
            EXPECT_FALSE (subnormal (processor.compressor.follower.gainState[ch]) ||
                          subnormal (processor.channelGain[ch]) || subnormal (processor.nextChannelGain[ch]))
                << "mode " << mode.index;
            // Every slot of both delay rings is checked, not only the ones the last block wrote.
            for (const auto* ring : { &processor.audioRing[ch], &processor.detectorRing[ch] })
                EXPECT_TRUE (std::none_of (ring->begin(), ring->end(), subnormal)) << "mode " << mode.index;
        }
    }
}
