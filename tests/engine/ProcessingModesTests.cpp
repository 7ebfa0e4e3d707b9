// Rendered signals through the processor, mode by mode, against the compressor's formulas.

#include "ProcessingHarness.h"

namespace
{
struct CurveSettings
{
    float thresholdDb, ratioKnob, knee, attackMs, releaseMs;
    float holdKnob = 0.0f;
};

/** Applies the settings to the processor and mirrors what it received into the reference. */
ReferenceCompressor configure (ZanOrvoAudioProcessor& p, const CurveSettings& s)
{
    auto set = [&p] (const juce::String& id, float v) { setPlain (p, id, v); };
    set (THRESHOLD_ID, s.thresholdDb);
    set (RATIO_ID, s.ratioKnob);
    set (KNEE_ID, s.knee);
    set (ATTACK_ID, s.attackMs);
    set (RELEASE_ID, s.releaseMs);
    set (HOLD_ID, s.holdKnob);

    ReferenceCompressor ref;
    ref.thresholdDb = p.valueTreeState.getRawParameterValue (THRESHOLD_ID)->load();
    ref.ratio = p.compressor.curveRatio.load();
    ref.knee = p.valueTreeState.getRawParameterValue (KNEE_ID)->load();
    ref.attackMs = p.attackMs.load();
    ref.releaseMs = p.releaseMs.load();
    ref.diode = p.diode.load();
    ref.holdMs = p.holdMs.load();
    return ref;
}

Signal referenceOutput (ReferenceCompressor& ref, const Signal& input, int detectorOffset = 0, int detectorChannels = 2)
{
    Signal out (2, std::vector<float> (input[0].size()));
    for (size_t i = 0; i < input[0].size(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            out[(size_t)ch][i] =
                ref.process (ch, input[(size_t)ch][i], input[(size_t)(detectorOffset + ch % detectorChannels)][i]);
    return out;
}

constexpr double formulaToleranceDb = 0.001;
constexpr int length = 24000;
} // namespace

TEST_F (ProcessingTest, PlainModeFollowsTheFormulas)
{
    const CurveSettings cases[] = {
        { -20.0f, 4.2144203f, 0.0f, 5.0f, 50.0f },  // 4:1, hard knee
        { -30.0f, 7.0f, 1.0f, 0.5f, 200.0f },       // 10:1, soft knee
        { -12.0f, 8.0f, 0.5f, 20.0f, 20.0f },       // infinite ratio
        { -24.0f, 9.0f, 0.2f, 1.0f, 100.0f },       // -1:1, over-compression
        { -6.0f, 0.0f, 1.92f, 10.0f, 100.0f },      // 1:1
        { -24.0f, 7.0f, 0.3f, 0.5f, 30.0f, 40.0f }, // 10:1, fast release held by a 12 ms lock time
    };
    for (const auto& s : cases)
    {
        auto p = makeProcessor();
        auto ref = configure (*p, s);
        settle (*p);

        const auto input = sweptNoise (2, length);
        expectWithinDb (render (*p, input), referenceOutput (ref, input), formulaToleranceDb);
        if (HasFatalFailure())
            FAIL() << "threshold " << s.thresholdDb << ", ratio knob " << s.ratioKnob;
    }
}

TEST_F (ProcessingTest, FeedbackFollowsTheFormulasAndTheOutputGainDeepensIt)
{
    double meanGain[2]{};
    const float outputs[] = { 0.0f, 6.0f };
    for (int k = 0; k < 2; ++k)
    {
        auto p = makeProcessor();
        auto ref = configure (*p, { -24.0f, 4.2144203f, 0.5f, 2.0f, 80.0f });
        set (*p, FEEDBACK_ID, 1.0f);
        set (*p, OUTPUT_ID, outputs[k]);
        ref.feedback = true;
        ref.out = p->outputGain.load();
        settle (*p);

        const auto input = sweptNoise (2, length, 5);
        const auto output = render (*p, input);
        expectWithinDb (output, referenceOutput (ref, input), formulaToleranceDb);

        // The applied gain, with the output gain taken out again.
        for (size_t i = 0; i < input[0].size(); ++i)
            if (std::abs (input[0][i]) > 1e-3f)
                meanGain[k] += output[0][i] / (input[0][i] * ref.out) / (double)length;
    }
    EXPECT_LT (meanGain[1], meanGain[0] - 0.02) << "6 dB more in the detector compresses harder";
}

TEST_F (ProcessingTest, AuditionPlaysTheFilteredGainedDetector)
{
    auto p = makeProcessor();
    set (*p, FILTER_FREQ_ID, 1000.0f);
    set (*p, INPUT_ID, 6.0f);
    audition (*p, true);
    p->editorOpen.store (true);
    settle (*p);
    for (auto& peak : p->inputPeak)
        peak.store (-0.001f);

    ReferenceCompressor ref;
    ref.filterHz = 1000.0f;
    ref.det = p->inDetGain.load();
    const auto input = sweptNoise (2, length, 9);
    Signal expected (2, std::vector<float> ((size_t)length));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            expected[(size_t)ch][(size_t)i] = ref.detector (ch, input[(size_t)ch][(size_t)i]);

    expectWithinDb (render (*p, input), expected, formulaToleranceDb);
    EXPECT_EQ (p->inputPeak[0].load(), 0.0f) << "the input meter rests while auditioning";
    EXPECT_GT (p->outputPeak[0].load(), 0.01f);
}

TEST_F (ProcessingTest, MonoExternalSideChainCompressesBothChannels)
{
    auto p = makeProcessor (1);
    auto ref = configure (*p, { -30.0f, 7.0f, 0.0f, 1.0f, 60.0f });
    set (*p, INPUT_ID, 6.0f); // an external side-chain is not scaled by the input control
    p->setSideChain (true);
    ref.in = p->inMainGain.load();
    ASSERT_EQ (p->inDetGain.load(), 1.0f);
    settle (*p, 3);

    // A steady programme on the main channels, the detector swept on the side-chain alone.
    auto input = constant (2, length, 0.01f);
    input.push_back (sweptNoise (1, length, 3)[0]);
    const auto output = render (*p, input);
    expectWithinDb (output, referenceOutput (ref, input, 2, 1), formulaToleranceDb);

    float lowest = 1.0f;
    for (size_t i = 0; i < output[1].size(); ++i)
        lowest = std::min (lowest, output[1][i] / (input[1][i] * ref.in));
    EXPECT_LT (lowest, 0.5f) << "the second channel is compressed by the side-chain's only channel";
}

TEST_F (ProcessingTest, DryWetWithInputOutputAndMasterGains)
{
    auto p = makeProcessor();
    auto ref = configure (*p, { -26.0f, 5.0f, 0.4f, 3.0f, 120.0f });
    set (*p, INPUT_ID, 6.0f);
    set (*p, OUTPUT_ID, -3.0f);
    set (*p, MASTER_ID, 2.0f);
    set (*p, DRYWET_ID, 50.0f);
    ref.in = ref.det = p->inputGain.load();
    ref.out = p->outputGain.load();
    ref.master = p->masterGain.load();
    ref.wet = p->wetDryMix.load().wet;
    ref.dry = p->wetDryMix.load().dry;
    ASSERT_EQ (ref.wet, 0.5f);
    settle (*p);

    const auto input = sweptNoise (2, length, 11);
    expectWithinDb (render (*p, input), referenceOutput (ref, input), formulaToleranceDb);
}

TEST_F (ProcessingTest, InputGainRoutedToTheDetectorOnly)
{
    auto p = makeProcessor();
    auto ref = configure (*p, { -20.0f, 4.2144203f, 0.0f, 5.0f, 50.0f });
    set (*p, INPUT_ID, 12.0f);
    p->inpSliderOn.store (true);
    p->routeInputGain();
    ref.in = 1.0f;
    ref.det = p->inputGain.load();
    settle (*p);

    const auto input = sweptNoise (2, length, 13);
    expectWithinDb (render (*p, input), referenceOutput (ref, input), formulaToleranceDb);
}

TEST_F (ProcessingTest, LookAheadWithoutLeadIsTheCompressorDelayedByTheLatency)
{
    auto p = makeProcessor();
    auto ref = configure (*p, { -20.0f, 4.2144203f, 0.3f, 5.0f, 50.0f });
    lookAhead (*p, 0.0f);
    ASSERT_EQ (p->getLatencySamples(), 1920);
    settle (*p, 2, 6);

    const auto input = sweptNoise (2, length, 17);
    const auto output = render (*p, input);

    const int latency = p->lookAheadLength;
    Signal delayed (2, std::vector<float> ((size_t)latency, 0.0f));
    for (int ch = 0; ch < 2; ++ch)
        delayed[(size_t)ch].insert (delayed[(size_t)ch].end(), input[(size_t)ch].begin(),
                                    input[(size_t)ch].end() - latency);
    expectWithinDb (output, referenceOutput (ref, delayed), formulaToleranceDb);
}

TEST_F (ProcessingTest, LookAheadLeadRampsAFallSoThatItArrivesWithItsAudio)
{
    auto p = makeProcessor();
    filterOff (*p);
    // Infinite ratio, hard knee: a level of 0.5 against a threshold of 0.25 gives a gain of 0.5.
    auto ref = configure (*p, { -12.04f, 8.0f, 0.0f, 0.0f, 2500.0f });
    lookAhead (*p, 10.0f);
    settle (*p, 2, 12); // the lead moves to 480 samples over ten blocks
    ASSERT_EQ (p->aheadDelay.current, 480);

    const int latency = p->lookAheadLength, lead = 480, step = 3000;
    auto input = concat (constant (2, step, 0.1f), constant (2, 6000, 0.5f));
    const auto output = render (*p, input);

    const float g = ref.staticGain (0.5f);
    ASSERT_NEAR (g, 0.5f, 0.001f);
    const int first = step + latency - lead; // the detector reaches the step here
    for (int i = step; i < first; ++i)
        ASSERT_FLOAT_EQ (output[0][(size_t)i], 0.1f) << i;
    for (int k = 0; k < lead; ++k)
    {
        const float applied = output[0][(size_t)(first + k)] / 0.1f;
        ASSERT_NEAR (applied, 1.0f - (1.0f - g) * (float)(k + 1) / 481.0f, 1e-4f) << k;
    }
    EXPECT_NEAR (output[0][(size_t)(step + latency)] / 0.5f, g, 1e-5f) << "the step's own audio gets the full fall";
    EXPECT_NEAR (output[1][(size_t)(step + latency + 100)] / 0.5f, g, 1e-5f);
}

TEST_F (ProcessingTest, SwitchingOffCrossfadesOverOneBlockThenPassesThrough)
{
    for (const bool withLookAhead : { false, true })
    {
        auto p = makeProcessor();
        filterOff (*p);
        auto ref = configure (*p, { -12.04f, 8.0f, 0.0f, 0.0f, 2500.0f });
        if (withLookAhead)
            lookAhead (*p, 0.0f);
        const int delay = withLookAhead ? p->lookAheadLength : 0;
        render (*p, constant (2, 4 * blockSize + delay, 0.5f));

        // Off, then one 256-sample block: the wet factor falls to 0 as the dry one rises to 1.
        set (*p, ON_OFF_ID, 0.0f);
        const auto fade = render (*p, constant (2, 256, 0.5f), 256);
        const float g = ref.staticGain (0.5f);
        for (int i = 0; i < 256; ++i)
        {
            const float wet = 1.0f - (float)(i + 1) / 256.0f;
            ASSERT_NEAR (fade[0][(size_t)i] / 0.5f, wet * g + (1.0f - wet), 1e-5f)
                << i << (withLookAhead ? " look-ahead" : "");
        }
        EXPECT_FALSE (p->isActive.load());

        // Then pass-through: the input exactly, delayed by the latency while look-ahead is on.
        const auto ramp = [] (int n)
        {
            Signal s (2, std::vector<float> ((size_t)n));
            for (int i = 0; i < n; ++i)
                s[0][(size_t)i] = s[1][(size_t)i] = 0.001f * (float)(i % 997);
            return s;
        }(3 * blockSize + delay);
        const auto passed = render (*p, ramp);
        for (size_t i = (size_t)delay; i < passed[0].size(); ++i)
            ASSERT_EQ (passed[0][i], ramp[0][i - (size_t)delay]) << i;
    }
}

TEST_F (ProcessingTest, ThresholdAndGainChangesRampLinearlyOverOneBlock)
{
    {
        auto p = makeProcessor();
        configure (*p, { -6.0f, 0.0f, 0.0f, 10.0f, 100.0f }); // 1:1: only the output gain acts
        settle (*p);
        set (*p, OUTPUT_ID, -6.0f);
        const auto output = render (*p, constant (2, blockSize, 0.5f));
        const float target = std::pow (10.0f, -6.0f / 20.0f);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (output[0][(size_t)i] / 0.5f, 1.0f + (target - 1.0f) * (float)(i + 1) / blockSize, 1e-5f) << i;
        EXPECT_FLOAT_EQ (output[0][blockSize - 1] / 0.5f, target);
    }
    {
        // Infinite ratio and instant ballistics: the gain in dB is the threshold minus the level.
        auto p = makeProcessor();
        filterOff (*p);
        configure (*p, { -12.0f, 8.0f, 0.0f, 0.0f, 0.0f });
        render (*p, constant (2, 3 * blockSize, 0.5f));
        set (*p, THRESHOLD_ID, -24.0f);
        const auto output = render (*p, constant (2, 2 * blockSize, 0.5f));
        const float levelDb = 20.0f * std::log10 (0.5f);
        for (int i = 0; i < 2 * blockSize; ++i)
        {
            const float thresholdDb = -12.0f - 12.0f * (float)std::min (i + 1, blockSize) / blockSize;
            ASSERT_NEAR (20.0f * std::log10 (output[0][(size_t)i] / 0.5f), thresholdDb - levelDb, 0.001f) << i;
        }
    }
}

TEST_F (ProcessingTest, AutomatedThresholdFollowsTheFormulasInEveryMode)
{
    // A host automating the threshold: a new value before every block, which the curve follows sample by
    // sample along the block's straight ramp on the level scale.
    struct Case
    {
        const char* what;
        bool feedback, lookAhead;
    };
    const Case cases[] = {
        { "plain", false, false },
        { "feedback", true, false },
        { "look-ahead", false, true },
        { "look-ahead feedback", true, true },
    };
    const float thresholds[] = { -30.0f, -18.0f, -36.0f, -24.0f, -12.0f, -40.0f, -40.0f };
    constexpr int blocks = (int)std::size (thresholds);

    for (const auto& k : cases)
    {
        auto p = makeProcessor();
        auto ref = configure (*p, { -24.0f, 4.2144203f, 0.5f, 2.0f, 80.0f });
        set (*p, FEEDBACK_ID, k.feedback ? 1.0f : 0.0f);
        if (k.lookAhead)
            lookAhead (*p, 0.0f);
        settle (*p, 2, 6);
        ref.feedback = k.feedback;
        ref.feedbackHearsOutputGain = !k.lookAhead;

        // Each block's ramp as the ramps are specified: a step of (target - current) / n per sample, landing on
        // the target at the block's last sample or as soon as it gets there.
        const auto input = sweptNoise (2, blocks * blockSize, 47);
        Signal output (2);
        std::vector<float> thresholdDb;
        float current = p->thresholdRamp.current;
        for (int b = 0; b < blocks; ++b)
        {
            set (*p, THRESHOLD_ID, thresholds[b]);
            const float target = p->thresholdScale.load();
            const float step = (target - current) / (float)blockSize;
            for (int i = 0; i < blockSize; ++i)
            {
                current += step;
                const bool arrived = step < 0.0f ? current <= target : current >= target;
                if (i == blockSize - 1 || arrived)
                {
                    current = target;
                }
                thresholdDb.push_back ((current - 1.0f) * 96.0f);
            }

            Signal part (2);
            for (size_t ch = 0; ch < 2; ++ch)
                part[ch].assign (input[ch].begin() + b * blockSize, input[ch].begin() + (b + 1) * blockSize);
            const auto rendered = render (*p, part);
            for (size_t ch = 0; ch < 2; ++ch)
                output[ch].insert (output[ch].end(), rendered[ch].begin(), rendered[ch].end());
        }

        // With look-ahead (and no lead) the detector and the audio leave the delay together, and the threshold
        // of the moment meets the detector of the latency before.
        const size_t latency = k.lookAhead ? (size_t)p->lookAheadLength : 0;
        Signal expected (2, std::vector<float> (input[0].size()));
        for (size_t i = 0; i < input[0].size(); ++i)
        {
            ref.thresholdDb = thresholdDb[i];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = i < latency ? 0.0f : input[(size_t)ch][i - latency];
                expected[(size_t)ch][i] = ref.process (ch, x, x);
            }
        }
        expectWithinDb (output, expected, formulaToleranceDb);
        if (HasFatalFailure())
            FAIL() << k.what;
    }
}

TEST_F (ProcessingTest, SampleBySampleAndBlockLoopsGiveTheSameOutput)
{
    // While no ramp runs the processor takes its block loops; with `rampsRunning` raised (and no ramp
    // actually moving) it takes the sample-by-sample loop. Both must agree exactly, also where a look-ahead
    // block loop must cut its blocks short: at a low rate the delay is shorter than a block.
    struct Case
    {
        const char* what;
        bool feedback, lookAheadOn, filterOn;
        double rate = sampleRate;
        int block = blockSize, channels = 2;
    };
    const Case cases[] = {
        { "plain", false, false, true },
        { "plain, no filter", false, false, false },
        { "feedback", true, false, true },
        { "look-ahead", false, true, true },
        { "look-ahead feedback", true, true, true },
        { "look-ahead, no filter", false, true, false },
        { "look-ahead at 8 kHz, long blocks", false, true, true, 8000.0, 2048 },
        { "look-ahead at 8 kHz, long blocks, mono", false, true, true, 8000.0, 2048, 1 },
        { "plain, mono", false, false, true, sampleRate, blockSize, 1 },
    };
    for (const auto& k : cases)
    {
        auto blockLoops = makeProcessor (0, k.rate, k.channels);
        auto perSample = makeProcessor (0, k.rate, k.channels);
        for (auto* p : { blockLoops.get(), perSample.get() })
        {
            configure (*p, { -30.0f, 5.0f, 0.6f, 2.0f, 60.0f });
            set (*p, FEEDBACK_ID, k.feedback ? 1.0f : 0.0f);
            if (!k.filterOn)
                filterOff (*p);
            if (k.lookAheadOn)
                lookAhead (*p, 20.0f);
            settle (*p, k.channels, 12);
            ASSERT_FALSE (p->rampsRunning) << k.what;
        }

        const auto input = sweptNoise (k.channels, 8 * k.block, 31);
        for (int block = 0; block < 8; ++block)
        {
            Signal part ((size_t)k.channels);
            for (size_t ch = 0; ch < part.size(); ++ch)
                part[ch].assign (input[ch].begin() + block * k.block, input[ch].begin() + (block + 1) * k.block);
            perSample->rampsRunning = true;
            const auto expected = render (*perSample, part, k.block);
            const auto actual = render (*blockLoops, part, k.block);
            for (size_t ch = 0; ch < part.size(); ++ch)
                for (size_t i = 0; i < part[ch].size(); ++i)
                    ASSERT_EQ (actual[ch][i], expected[ch][i]) << k.what << ", block " << block << ", sample " << i;
        }
    }
}

TEST_F (ProcessingTest, LookAheadAuditionPlaysTheGainedDetectorDelayedByTheLatency)
{
    auto p = makeProcessor();
    filterOff (*p);
    set (*p, INPUT_ID, 6.0f);
    p->inpSliderOn.store (true); // the input control drives the detector only
    p->routeInputGain();
    lookAhead (*p, 10.0f);
    audition (*p, true);
    settle (*p, 2, 12);

    const float det = p->inDetGain.load();
    const int latency = p->lookAheadLength;
    const auto input = sweptNoise (2, 8 * blockSize, 41);
    const auto output = render (*p, input);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = (size_t)latency; i < output[ch].size(); ++i)
            ASSERT_EQ (output[ch][i], input[ch][i - (size_t)latency] * det) << "channel " << ch << ", sample " << i;
}

TEST_F (ProcessingTest, LookAheadFeedbackHearsTheDetectorGainButNotTheOutputGain)
{
    // Without lead the look-ahead compressor is the ordinary one delayed by the latency; with feedback its
    // detector hears the gain applied at the previous sample, after the detector gain but, unlike the
    // strategy without look-ahead, not after the output gain.
    auto p = makeProcessor();
    auto ref = configure (*p, { -24.0f, 4.2144203f, 0.5f, 2.0f, 80.0f });
    set (*p, FEEDBACK_ID, 1.0f);
    set (*p, OUTPUT_ID, 6.0f);
    set (*p, INPUT_ID, 6.0f);
    p->inpSliderOn.store (true);
    p->routeInputGain();
    lookAhead (*p, 0.0f);
    settle (*p, 2, 6);

    ref.feedback = true;
    ref.feedbackHearsOutputGain = false;
    ref.in = 1.0f;
    ref.det = p->inDetGain.load();
    ref.out = p->outputGain.load();

    const int latency = p->lookAheadLength;
    const auto input = sweptNoise (2, length, 43);
    Signal delayed (2, std::vector<float> ((size_t)latency, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
        delayed[ch].insert (delayed[ch].end(), input[ch].begin(), input[ch].end() - latency);
    expectWithinDb (render (*p, input), referenceOutput (ref, delayed), formulaToleranceDb);
}

TEST_F (ProcessingTest, MetersShowTheBlocksPeaksAndRestWhenOffOrResizing)
{
    // Each case resets the meters as the editor's timer does, renders a loud block and reads them.
    struct Case
    {
        const char* what;
        bool sideChainView, resizing, switchedOff;
        float input, gainReduction, output; // expected; a negative one: less than the input level
    };
    auto p = makeProcessor (2);
    filterOff (*p);
    set (*p, THRESHOLD_ID, -20.0f);
    set (*p, RATIO_ID, 8.0f); // infinite: the output sits on the threshold
    set (*p, ATTACK_ID, 0.0f);
    set (*p, RELEASE_ID, 0.0f); // instant ballistics: every block shows its own level's gain
    p->editorOpen.store (true);
    settle (*p, 4);

    const float threshold = std::pow (10.0f, -20.0f / 20.0f);
    const Case cases[] = {
        { "input, gain reduction and output", false, false, false, 0.5f, threshold / 0.5f, threshold },
        { "the input meter shows the detector", true, false, false, 0.25f, threshold / 0.25f,
          0.5f * threshold / 0.25f },
        { "paused while the editor is resized", false, true, false, -0.001f, 1.001f, -0.001f },
        { "at rest while switched off", false, false, true, 0.0f, 1.0f, 0.0f },
    };
    for (const auto& k : cases)
    {
        p->inpMonitorForSC.store (k.sideChainView);
        p->setSideChain (k.sideChainView);
        p->editorIsResizing.store (k.resizing);
        set (*p, ON_OFF_ID, k.switchedOff ? 0.0f : 1.0f);
        // Main channels at 0.5; the side-chain, heard while it is the detector, at 0.25.
        Signal withSideChain = constant (2, 4 * blockSize, 0.5f);
        withSideChain.push_back (std::vector<float> ((size_t)(4 * blockSize), 0.25f));
        withSideChain.push_back (withSideChain.back());
        render (*p, withSideChain);

        for (int ch = 0; ch < 2; ++ch)
        {
            p->inputPeak[ch].store (-0.001f);
            p->outputPeak[ch].store (-0.001f);
            p->gainReduction[ch].store (1.001f);
        }
        Signal one = withSideChain;
        for (auto& channel : one)
            channel.resize ((size_t)blockSize);
        render (*p, one);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (p->inputPeak[ch].load(), k.input, 1e-4f) << k.what;
            EXPECT_NEAR (p->gainReduction[ch].load(), k.gainReduction, 1e-3f) << k.what;
            EXPECT_NEAR (p->outputPeak[ch].load(), k.output, 1e-3f) << k.what;
        }
    }
}
