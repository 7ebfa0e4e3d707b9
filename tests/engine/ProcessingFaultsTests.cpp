// Faults of block processing that must not come back: each renders the situation that used to go wrong.

#include "ProcessingHarness.h"

#include <limits>

namespace
{
Signal delayedBy (const Signal& s, int samples, float fill = 0.0f)
{
    Signal d = s;
    for (auto& channel : d)
    {
        channel.insert (channel.begin(), (size_t)samples, fill);
        channel.resize (s[0].size());
    }
    return d;
}

Signal numbered (int channels, int length)
{
    Signal s ((size_t)channels, std::vector<float> ((size_t)length));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            s[(size_t)ch][(size_t)i] = 0.0001f * (float)(i % 5000 + 1) * (ch == 0 ? 1.0f : -1.0f);
    return s;
}

/** The lowest gain the first channel applied to input samples above -20 dBFS. */
float lowestGain (const Signal& input, const Signal& output)
{
    float lowest = 1.0f;
    for (size_t i = 0; i < input[0].size(); ++i)
        if (std::abs (input[0][i]) > 0.1f)
            lowest = std::min (lowest, output[0][i] / input[0][i]);
    return lowest;
}

void expectEqualSignals (const Signal& actual, const Signal& expected, size_t from = 0)
{
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = from; i < expected[ch].size(); ++i)
            ASSERT_EQ (actual[ch][i], expected[ch][i]) << "channel " << ch << ", sample " << i;
}
} // namespace

TEST_F (ProcessingTest, ABlockOfNoSamplesLeavesEveryChangeForTheNextBlock)
{
    auto p = makeProcessor();
    settle (*p);
    set (*p, OUTPUT_ID, -6.0f);
    lookAhead (*p, 5.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_TRUE (p->rampsChanged.load());
    EXPECT_TRUE (p->outputRamp.changed.load());
    EXPECT_TRUE (p->aheadTimeChanged.load());
    p->processBlockBypassed (empty, midi);

    const auto output = render (*p, constant (2, 12 * 256, 0.01f), 256);
    for (const auto& channel : output)
        for (float y : channel)
            ASSERT_TRUE (std::isfinite (y));
    EXPECT_EQ (p->outputRamp.current, p->outputGain.load());
    EXPECT_EQ (p->aheadDelay.current, 240);
}

TEST_F (ProcessingTest, SideChainFilterAtOrAboveHalfTheSampleRateStaysStable)
{
    for (const double rate : { 32000.0, 22050.0 })
    {
        auto p = makeProcessor (0, rate);
        set (*p, FILTER_FREQ_ID, 20000.0f);
        set (*p, THRESHOLD_ID, -30.0f);
        settle (*p);

        const auto input = sweptNoise (2, (int)rate, 21);
        for (const bool auditioning : { false, true })
        {
            audition (*p, auditioning);
            const auto output = render (*p, input);
            for (const auto& channel : output)
                for (float y : channel)
                    ASSERT_LT (std::abs (y), 4.0f) << rate << (auditioning ? " audition" : "");
        }
    }
}

TEST_F (ProcessingTest, ExternalSideChainWithoutConnectionStillTakesTheLatency)
{
    for (const bool withLookAhead : { false, true })
    {
        auto p = makeProcessor(); // the side-chain bus stays disabled: nothing is connected
        set (*p, THRESHOLD_ID, -40.0f);
        p->setSideChain (true);
        if (withLookAhead)
            lookAhead (*p, 5.0f);
        settle (*p);

        const auto input = numbered (2, 6 * blockSize);
        const auto output = render (*p, input);
        expectEqualSignals (output, withLookAhead ? delayedBy (input, p->lookAheadLength) : input);
    }
}

TEST_F (ProcessingTest, HostBypassDelaysByTheReportedLatency)
{
    for (const bool withLookAhead : { false, true })
    {
        auto p = makeProcessor();
        if (withLookAhead)
            lookAhead (*p, 10.0f);
        set (*p, ON_OFF_ID, 0.0f); // switched off the processor passes through too, so the two can alternate
        settle (*p);

        const int latency = p->getLatencySamples();
        EXPECT_EQ (latency, withLookAhead ? 1920 : 0);

        // Bypassed and processed blocks in turn: the audio must come out as one continuous delay line.
        const auto input = numbered (2, 8 * blockSize);
        Signal output (2);
        for (int block = 0; block < 8; ++block)
        {
            Signal part (2);
            for (size_t ch = 0; ch < 2; ++ch)
                part[ch].assign (input[ch].begin() + block * blockSize, input[ch].begin() + (block + 1) * blockSize);
            const auto out = render (*p, part, blockSize, block % 2 == 0);
            for (size_t ch = 0; ch < 2; ++ch)
                output[ch].insert (output[ch].end(), out[ch].begin(), out[ch].end());
        }
        expectEqualSignals (output, delayedBy (input, latency), (size_t)latency);
    }
}

TEST_F (ProcessingTest, LookAheadDelayResumesWithTheAudioDueOut)
{
    // Old audio in the delay line, then a pause in its use: look-ahead switched off, look-ahead audition, or
    // a new preparation. Afterwards the delay holds the audio of the pause (it kept running through it). Prepared
    // again for another block size, as hosts do mid-play, it goes on where it was: the old audio is still due
    // out. Prepared at another rate it starts from silence.
    enum class Pause
    {
        lookAheadOff,
        audition,
        preparedForAnotherBlockSize,
        preparedAtAnotherRate
    };
    const struct
    {
        Pause pause;
        const char* what;
        float dueOut;
    } pauses[] = { { Pause::lookAheadOff, "switching look-ahead on again", 0.5f },
                   { Pause::audition, "leaving look-ahead audition", 0.5f },
                   { Pause::preparedForAnotherBlockSize, "prepared again for another block size", 0.25f },
                   { Pause::preparedAtAnotherRate, "prepared at another rate", 0.0f } };
    for (const auto& [pause, what, dueOut] : pauses)
    {
        auto p = makeProcessor();
        set (*p, THRESHOLD_ID, 0.0f);
        lookAhead (*p, 0.0f);
        settle (*p);
        render (*p, constant (2, 4 * blockSize, 0.25f)); // the old audio, now in the delay line

        switch (pause)
        {
        case Pause::lookAheadOff:
            p->setOnOff_AHEAD (false);
            render (*p, constant (2, 6 * blockSize, 0.5f));
            p->setOnOff_AHEAD (true);
            break;
        case Pause::audition:
            audition (*p, true);
            render (*p, constant (2, 6 * blockSize, 0.5f));
            audition (*p, false);
            break;
        case Pause::preparedForAnotherBlockSize:
            p->releaseResources();
            p->prepareToPlay (sampleRate, 2 * blockSize);
            break;
        case Pause::preparedAtAnotherRate:
            p->prepareToPlay (44100.0, blockSize);
            break;
        }
        const auto output = render (*p, constant (2, 6 * blockSize, 0.5f));

        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (size_t i = 0; i < (size_t)p->lookAheadLength; ++i)
                ASSERT_NEAR (output[ch][i], dueOut, 1e-6f) << what << ", sample " << i;
            for (size_t i = (size_t)p->lookAheadLength; i < output[ch].size(); ++i)
                ASSERT_NEAR (output[ch][i], 0.5f, 1e-6f) << what << ", sample " << i;
        }
    }
}

TEST_F (ProcessingTest, SwitchingDuringAThresholdChangeLetsTheThresholdArrive)
{
    struct Case
    {
        const char* what;
        bool offFirst;
    };
    for (const auto& k : { Case{ "switched off, then on", true }, Case{ "switched on again at once", false } })
    {
        auto p = makeProcessor();
        settle (*p);

        set (*p, THRESHOLD_ID, -30.0f);
        set (*p, ON_OFF_ID, 0.0f);
        if (!k.offFirst)
            set (*p, ON_OFF_ID, 1.0f);
        render (*p, constant (2, 3 * blockSize, 0.1f));
        if (k.offFirst)
        {
            set (*p, ON_OFF_ID, 1.0f);
            render (*p, constant (2, 3 * blockSize, 0.1f));
        }

        const float target = 1.0f - 30.0f / 96.0f;
        EXPECT_NEAR (p->thresholdRamp.current, target, 1e-6f) << k.what;
        EXPECT_NEAR (p->compressor.curveThreshold.load(), target, 1e-6f) << k.what;
        EXPECT_NEAR (p->compressor.curve.kneeHighLin, std::pow (10.0f, -30.0f / 20.0f), 1e-6f) << k.what;
    }
}

TEST_F (ProcessingTest, ActivityFollowsTheLatestSwitch)
{
    // Switches between blocks, several before one block, and right after a fade ended: whatever the order,
    // the processor ends up processing when the last switch was on and passing through when it was off.
    struct Case
    {
        const char* what;
        std::vector<std::vector<float>> switchesBeforeBlocks; // the "14. On/Off" values set before each block
        bool on;
    };
    const Case cases[] = {
        { "off, then on after the fade", { { 0.0f }, { 1.0f } }, true },
        { "off and on again before a block", { { 0.0f, 1.0f } }, true },
        { "off, on, off before a block", { { 0.0f, 1.0f, 0.0f } }, false },
        { "off, passing through for a while, then on", { { 0.0f }, {}, { 1.0f } }, true },
        { "off, on, then off after the fade in", { { 0.0f }, { 1.0f }, { 0.0f } }, false },
    };

    const auto loud = constant (2, blockSize, 0.5f);
    for (const auto& k : cases)
    {
        auto p = makeProcessor();
        filterOff (*p);
        set (*p, THRESHOLD_ID, -20.0f);
        render (*p, concat (loud, loud));

        for (const auto& switches : k.switchesBeforeBlocks)
        {
            for (float value : switches)
                set (*p, ON_OFF_ID, value);
            render (*p, loud, blockSize / 2); // half blocks: a fade may end while switches are waiting
        }
        render (*p, concat (loud, loud));

        EXPECT_EQ (p->isActive.load(), k.on) << k.what;
        const auto input = numbered (2, blockSize);
        const auto output = render (*p, input);
        if (k.on)
            EXPECT_LT (std::abs (output[0][blockSize - 1]), std::abs (input[0][blockSize - 1]) * 0.9f) << k.what;
        else
            expectEqualSignals (output, input);
    }
}

TEST_F (ProcessingTest, NonFiniteInputDoesNotDisableCompression)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : { nan, inf, -inf })
    {
        // Two processors see the same signal, except that one gets a block with a non-finite sample in it
        // and the other a block of silence. From the next block on, their outputs must be identical.
        auto a = makeProcessor();
        auto b = makeProcessor();
        for (auto* p : { a.get(), b.get() })
        {
            set (*p, THRESHOLD_ID, -30.0f);
            set (*p, FILTER_FREQ_ID, 100.0f);
            settle (*p);
        }

        auto spoiled = constant (2, blockSize, 0.0f);
        spoiled[0][100] = spoiled[1][300] = bad;
        render (*a, spoiled);
        render (*b, constant (2, blockSize, 0.0f));

        const auto input = sweptNoise (2, 8 * blockSize, 23);
        const auto fromA = render (*a, input);
        expectEqualSignals (fromA, render (*b, input));
        EXPECT_LT (lowestGain (input, fromA), 0.5f) << "compressing after " << bad;
    }
}

TEST_F (ProcessingTest, NonFiniteAutomationIsIgnored)
{
    // A host automating NaN into every parameter (the framework pins infinities to the range ends, but lets
    // NaN through): the processor carries on with the values it had, through the automation and through the
    // recall of a new preparation, exactly like a twin that never received it.
    auto spoiled = makeProcessor();
    auto twin = makeProcessor();
    for (auto* p : { spoiled.get(), twin.get() })
    {
        set (*p, THRESHOLD_ID, -30.0f);
        set (*p, RATIO_ID, 7.0f);
        set (*p, KNEE_ID, 0.5f);
        settle (*p);
    }

    for (auto* parameter : spoiled->getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    const auto input = sweptNoise (2, 8 * blockSize, 29);
    expectEqualSignals (render (*spoiled, input), render (*twin, input));

    spoiled->prepareToPlay (sampleRate, blockSize);
    twin->prepareToPlay (sampleRate, blockSize);
    const auto output = render (*spoiled, input);
    expectEqualSignals (output, render (*twin, input));
    EXPECT_LT (lowestGain (input, output), 0.5f) << "still compressing";
}

TEST_F (ProcessingTest, FirstSwitchOnAfterStartingOffCrossfadesFromThePlainAudio)
{
    // An instance that starts off (restored so, or from a default preset) passes the audio through; its first
    // switch-on must crossfade from that plain audio like any switch-on after a switch-off, never dipping
    // below it further than that crossfade does, rather than fade the processed path in from silence. An
    // instance that starts on still fades in from silence.
    auto configure = [] (ZanOrvoAudioProcessor& p)
    {
        filterOff (p);
        set (p, THRESHOLD_ID, -12.0f);
        set (p, ATTACK_ID, 0.0f);
    };
    const juce::MemoryBlock offState = [this, &configure]
    {
        auto p = makeProcessor();
        configure (*p);
        set (*p, ON_OFF_ID, 0.0f);
        juce::MemoryBlock block;
        p->getStateInformation (block);
        return block;
    }();
    const auto loud = constant (2, 4 * blockSize, 0.5f);

    // Started on, switched off and passing through, then switched on: the crossfade to compare with.
    auto switchedOff = makeProcessor();
    configure (*switchedOff);
    const auto fadeIn = render (*switchedOff, constant (2, blockSize, 0.5f));
    EXPECT_LT (fadeIn[0][0], 0.01f) << "an instance that starts on fades in from silence";
    render (*switchedOff, loud);
    set (*switchedOff, ON_OFF_ID, 0.0f);
    render (*switchedOff, loud);
    set (*switchedOff, ON_OFF_ID, 1.0f);
    const auto reference = render (*switchedOff, constant (2, blockSize, 0.5f));

    // Restored off, passing through, then switched on.
    auto restoredOff = makeProcessor();
    restoredOff->setStateInformation (offState.getData(), (int)offState.getSize());
    const auto passed = render (*restoredOff, loud);
    EXPECT_EQ (passed[0].back(), 0.5f) << "passing through while off";
    set (*restoredOff, ON_OFF_ID, 1.0f);
    const auto switchOn = render (*restoredOff, constant (2, blockSize, 0.5f));

    EXPECT_GT (switchOn[0][0], 0.499f) << "the crossfade starts from the plain audio";
    for (size_t i = 0; i < (size_t)blockSize; ++i)
        ASSERT_GE (switchOn[0][i], reference[0][i] - 1e-6f) << "sample " << i;
}
