#include "StressRig.h"
#include "support/FreshHome.h"

#include <cmath>
#include <ctime>
#include <limits>

using namespace stress;

namespace
{
/** Log-uniform block sizes from 1 to the maximum: as many tiny blocks as huge ones. */
int randomBlockSize (juce::Random& random, int maxBlock)
{
    const double size = std::exp (random.nextDouble() * std::log ((double)maxBlock + 1.0));
    return juce::jlimit (1, maxBlock, (int)size);
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));
}

int lookAheadSamples (double sampleRate)
{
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

TEST_F (BlockStress, AnyBlockSizeRateLayoutAndModeGivesFiniteOutput)
{
    struct Phase
    {
        double sampleRate;
        int maxBlock;
    };
    const Phase phases[] = { { 44100.0, 8192 }, { 8000.0, 1 },     { 384000.0, 8192 }, { 22050.0, 64 },
                             { 192000.0, 512 }, { 48000.0, 4096 }, { 96000.0, 8192 },  { 88200.0, 2048 } };
    constexpr int blocksPerPhase = 12;

    juce::Random random (0x5eed);
    size_t phaseCounter = 0;

    for (const int channels : { 1, 2 })
        for (const auto sideChain : { SideChain::internal, SideChain::connected, SideChain::selectedButMissing })
            for (const auto& mode : allModes())
            {
                ZanOrvoAudioProcessor processor;
                ASSERT_TRUE (processor.setBusesLayout (layoutFor (channels, sideChain == SideChain::connected)));
                const int bufferChannels = juce::jmax (processor.getTotalNumInputChannels(), channels);
                juce::MidiBuffer midi;

                // Three preparations per configuration, each with another rate and maximum block size.
                for (int preparation = 0; preparation < 3; ++preparation)
                {
                    const auto& phase = phases[phaseCounter++ % std::size (phases)];
                    const auto where = juce::String (channels) + " ch, " + describe (sideChain) + ", mode " +
                                       juce::String (mode.index) + ", " + juce::String (phase.sampleRate) +
                                       " Hz, blocks up to " + juce::String (phase.maxBlock);

                    processor.prepareToPlay (phase.sampleRate, phase.maxBlock);
                    processor.setSideChain (sideChain != SideChain::internal);
                    applyMode (processor, mode);
                    EXPECT_EQ (processor.getLatencySamples(), mode.lookAhead ? lookAheadSamples (phase.sampleRate) : 0)
                        << where;

                    for (int b = 0; b < blocksPerPhase; ++b)
                    {
                        // Switched off and on again under way, and the look-ahead flipped once.
                        if (b == 4 || b == 7)
                            setPlain (processor, ON_OFF_ID, b == 4 ? 0.0f : 1.0f);
                        if (b == 9)
                            processor.setOnOff_AHEAD (!mode.lookAhead);

                        ExactBlock block (bufferChannels, randomBlockSize (random, phase.maxBlock));
                        auto buffer = block.buffer();
                        fillNoise (buffer, random, b % 3 == 0 ? 0.0f : 0.9f);
                        processor.processBlock (buffer, midi);
                        ASSERT_TRUE (allFinite (buffer, channels)) << where << ", block " << b;
                    }

                    processor.releaseResources();
                }
            }
}

TEST_F (BlockStress, NonFiniteBurstDoesNotStick)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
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

            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const int latency = processor.getLatencySamples();
            const int burstBlock = 40;
            const int burstEnd = burstBlock * blockSize + 300;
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

                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (0, i)) || !std::isfinite (buffer.getSample (1, i)))
                        lastBadSample = b * blockSize + i;

                if (b >= burstBlock - 10 && b < burstBlock)
                    levelBefore += buffer.getRMSLevel (0, 0, blockSize) / 10.0;
                if (b >= 110)
                    levelAfter += buffer.getRMSLevel (0, 0, blockSize) / 10.0;
            }

            // What the burst itself passes through the delay may be heard; nothing after it.
            EXPECT_LT (lastBadSample, burstEnd + latency + blockSize) << where;
            EXPECT_GT (levelAfter, levelBefore * 0.5) << where << ": the level came back";
            EXPECT_LT (levelAfter, levelBefore * 2.0 + 1e-6) << where;
        }
}

TEST_F (BlockStress, DecayingTailsProduceNoDenormals)
{
    // A tail decaying from full scale through the denormal range and on to zero, in every mode, with
    // half the dry signal mixed in: processing with flush-to-zero leaves no denormal sample behind,
    // whatever the processor does to its input.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double decayPerSample = 0.9995; // from 0.5 to below the smallest float in about four seconds

    for (const auto& mode : allModes())
    {
        ZanOrvoAudioProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (layoutFor (2, true)));
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setSideChain (mode.index % 2 == 1);
        setPlain (processor, FILTER_FREQ_ID, 1000.0f);
        setPlain (processor, THRESHOLD_ID, -40.0f);
        setPlain (processor, DRYWET_ID, 50.0f);
        applyMode (processor, mode);

        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        double level = 0.5;
        int denormals = 0;

        for (int b = 0; b < 500; ++b)
        {
            for (int i = 0; i < blockSize; ++i, level *= decayPerSample)
                for (int ch = 0; ch < 4; ++ch)
                    buffer.setSample (ch, i, (float)((i % 2 == 0 ? level : -level)));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    denormals += std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
        }

        EXPECT_EQ (denormals, 0) << "mode " << mode.index;
    }
}

TEST_F (BlockStress, DecayingTailsCostNoMoreThanSignal)
{
    // Long release and an engaged side-chain filter: slow exponential decays, the denormal hazard.
    // The test thread leaves flush-to-zero off, as a host may. Two instances take turns block by block,
    // one fed with signal and one with the silence after it, each block timed in this thread's CPU
    // time, so that a busy machine weighs on both alike.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int timedBlocks = 1500; // eight seconds

    auto threadSeconds = []
    {
        timespec now{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
    };

    for (const auto& mode : allModes())
    {
        ZanOrvoAudioProcessor signal, tail;
        for (auto* processor : { &signal, &tail })
        {
            processor->prepareToPlay (sampleRate, blockSize);
            setPlain (*processor, RELEASE_ID, 2500.0f);
            setPlain (*processor, HOLD_ID, 50.0f);
            setPlain (*processor, FILTER_FREQ_ID, 1000.0f);
            setPlain (*processor, THRESHOLD_ID, -40.0f);
            setPlain (*processor, DRYWET_ID, 50.0f);
            applyMode (*processor, mode);
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (5);

        auto process = [&] (ZanOrvoAudioProcessor& processor, float level)
        {
            fillNoise (buffer, random, level);
            const double start = threadSeconds();
            processor.processBlock (buffer, midi);
            return threadSeconds() - start;
        };

        // Both hear signal, then the tail instance spends a second in silence, still in normal range.
        for (int b = 0; b < 100; ++b)
        {
            process (signal, 0.8f);
            process (tail, 0.8f);
        }
        for (int b = 0; b < 200; ++b)
            process (tail, 0.0f);

        double signalSeconds = 0.0, tailSeconds = 0.0;
        for (int b = 0; b < timedBlocks; ++b)
        {
            signalSeconds += process (signal, 0.8f);
            tailSeconds += process (tail, 0.0f);
        }

        EXPECT_LT (tailSeconds, signalSeconds * 3.0 + 0.005)
            << "mode " << mode.index << ": tail " << tailSeconds << " s against " << signalSeconds << " s of signal";
        EXPECT_LT (buffer.getMagnitude (0, blockSize), 1.0e-3f) << "mode " << mode.index << ": silence in, silence out";
    }
}
