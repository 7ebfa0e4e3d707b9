/*
 * Tests three per-sample ramps. GainRamp moves linearly to a target and lands on it on the last
 * sample of the block it was started for. MixRamp does the same for a wet factor and keeps a dry
 * factor beside it. DelayRamp moves an integer look-ahead delay, rounded from an exact float, over
 * ten blocks. start returns false and stops the ramp when there is nothing to move. advance
 * returns true on the sample that arrives, and the batch calls record the same values in runs.
 */
#include "engine/GainRamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Each step is (to − from) / samples, so 1 to 0.5011872 over 512 samples moves about −0.000974 per
// sample. The loop allows one extra sample so that a late ending would be counted and caught by
// the check after the loop.
TEST (DspGainRamp, ReachesItsTargetLinearlyOnTheLastSampleOfTheBlock)
{
    struct Case
    {
        float from, to;
        int samples;
    };
    const Case cases[] = { { 1.0f, 0.5011872f, 512 }, { 0.0f, 1.0f, 256 }, { 1.0f, 0.0f, 64 }, { 0.25f, 4.0f, 1 } };
    for (const auto& k : cases)
    {
        GainRamp ramp;
        ramp.current = k.from;
        ASSERT_TRUE (ramp.start (k.to, (float)k.samples));
        EXPECT_TRUE (ramp.running);

        const float step = (k.to - k.from) / (float)k.samples;
        bool ended = false;
        int sample = 0;
        for (; sample < k.samples + 1 && !ended; ++sample)
        {
            const float before = ramp.current;
            ended = ramp.advance();
            if (!ended)
            {
                // Only the steps before the last are checked against the step size. The last one
                // lands on the target exactly, so its size may differ by rounding.
                ASSERT_NEAR (ramp.current - before, step, 1e-6f) << sample;
            }
        }
        EXPECT_TRUE (ended);
        EXPECT_FALSE (ramp.running);
        EXPECT_EQ (sample, k.samples) << "ends with the block it was started for";
        EXPECT_EQ (ramp.current, k.to) << "lands exactly on the target";
    }
}

// A ramp aimed at its own current value, whether fresh or part-way through, starts nothing. It
// stops running and leaves current where it was.
TEST (DspGainRamp, NothingToDoStartsNothingAndStopsARampThatWasThere)
{
    GainRamp ramp;
    ramp.current = 0.5f;
    EXPECT_FALSE (ramp.start (0.5f, 512.0f));
    EXPECT_FALSE (ramp.running);

    ASSERT_TRUE (ramp.start (1.0f, 512.0f));
    for (int i = 0; i < 10; ++i)
        ramp.advance();
    const float reached = ramp.current;
    EXPECT_FALSE (ramp.start (reached, 512.0f)) << "aimed at where it stands";
    EXPECT_FALSE (ramp.running);
    EXPECT_EQ (ramp.current, reached);
}

TEST (DspGainRamp, DryFollowsOneMinusWetAndLandsOnItsOwnTarget)
{
    MixRamp mix;
    mix.current = 1.0f;
    mix.currentDry = 0.0f;
    // 0.667 is rounded apart from 1 - 0.333 by the listener's thousandths.
    ASSERT_TRUE (mix.startMix ({ 0.333f, 0.667f }, 100.0f));

    bool ended = false;
    while (!ended)
    {
        ended = mix.advanceMix();
        if (!ended)
        {
            // While the ramp runs, dry is exactly 1 − current. Only the final sample sets it to
            // its own target.
            ASSERT_EQ (mix.currentDry, 1.0f - mix.current);
        }
    }
    EXPECT_EQ (mix.current, 0.333f);
    EXPECT_EQ (mix.currentDry, 0.667f);
}

// advanceInto writes up to run values and returns how many it moved. A run of 1000 on a 256-sample
// ramp returns 256. A run of 100 on 512 samples needs six calls, the last returning 12.
TEST (DspGainRamp, RecordedInRunsTheRampTakesTheSameValuesAsSampleBySample)
{
    // A chunk records a ramp's values in one run, which may end before the ramp does or go past its end.
    struct Case
    {
        float from, to;
        int samples, run;
    };
    const Case cases[] = {
        { 1.0f, 0.5011872f, 512, 512 }, { 1.0f, 0.5011872f, 512, 100 }, { 0.0f, 1.0f, 256, 1000 },
        { 0.8f, 0.2f, 64, 7 },          { 0.25f, 4.0f, 1, 3 },          { 0.3f, 0.30001f, 512, 64 }
    };
    for (const auto& k : cases)
    {
        GainRamp single, runs;
        MixRamp mixSingle, mixRuns;
        single.current = runs.current = mixSingle.current = mixRuns.current = k.from;
        single.start (k.to, (float)k.samples);
        runs.start (k.to, (float)k.samples);
        mixSingle.startMix ({ k.to, 1.0f - k.to }, (float)k.samples);
        mixRuns.startMix ({ k.to, 1.0f - k.to }, (float)k.samples);

        std::vector<float> expected, expectedDry;
        while (single.running)
        {
            single.advance();
            mixSingle.advanceMix();
            expected.push_back (single.current);
            expectedDry.push_back (mixSingle.currentDry);
        }

        std::vector<float> recorded, recordedDry;
        while (runs.running)
        {
            std::vector<float> values ((size_t)k.run), wet ((size_t)k.run), dry ((size_t)k.run);
            const int moved = runs.advanceInto (values.data(), k.run);
            // The mix ramp must end on the same sample as the gain ramp, and its wet values must
            // be the gain ramp's values.
            ASSERT_EQ (mixRuns.advanceMixInto (wet.data(), dry.data(), k.run), moved);
            ASSERT_TRUE (std::equal (values.begin(), values.begin() + moved, wet.begin()))
                << "the wet factor is the ramp";
            recorded.insert (recorded.end(), values.begin(), values.begin() + moved);
            recordedDry.insert (recordedDry.end(), dry.begin(), dry.begin() + moved);
            ASSERT_TRUE (moved == k.run || !runs.running) << "a run stops early only on the sample that arrives";
        }

        EXPECT_EQ (recorded, expected) << k.from << " to " << k.to << " in runs of " << k.run;
        EXPECT_EQ (recordedDry, expectedDry) << k.from << " to " << k.to << " in runs of " << k.run;
        EXPECT_EQ (runs.current, k.to);
        EXPECT_EQ (mixRuns.currentDry, 1.0f - k.to);
    }
}

// The step is (to − from) over ten blocks, so 480 / 640 = 0.75 and 960 / 5120 = 0.1875. At sample
// 5118 the exact value 959.625 rounds to 960, so the ramp ends two samples early. Going down,
// 0.375 rounds to 0 at the same sample.
TEST (DspGainRamp, LookAheadDelayMovesOverTenBlocks)
{
    struct Case
    {
        int from, to, blockSize;
        float perSample;
        int samples;
    };
    const Case cases[] = {
        { 0, 480, 64, 0.75f, 640 },
        { 0, 960, 512, 0.1875f, 5118 }, // the rounded delay arrives once the exact one passes 959.5
        { 960, 0, 512, -0.1875f, 5118 },
    };
    for (const auto& k : cases)
    {
        DelayRamp delay;
        delay.current = k.from;
        delay.exact = (float)k.from;
        ASSERT_TRUE (delay.start (k.to, (float)k.blockSize));
        EXPECT_FLOAT_EQ (delay.step, k.perSample);

        int sample = 0;
        bool ended = false;
        // The cap of twice the expected length stops the loop if a ramp never ends.
        while (!ended && sample < 2 * k.samples)
        {
            ended = delay.advance();
            ++sample;
            if (!ended)
            {
                ASSERT_EQ (delay.current, (int)std::round ((float)k.from + k.perSample * (float)sample)) << sample;
            }
        }
        EXPECT_EQ (sample, k.samples);
        EXPECT_EQ (delay.current, k.to);
        EXPECT_EQ (delay.exact, (float)k.to);
    }

    // A delay already at its target starts no ramp.
    DelayRamp still;
    still.current = 240;
    EXPECT_FALSE (still.start (240, 512.0f));
    EXPECT_FALSE (still.running);
}
