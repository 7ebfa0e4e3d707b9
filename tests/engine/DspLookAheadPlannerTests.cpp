#include "engine/LookAheadPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** One channel's rings and queue at their sizes after preparation, driven sample by sample as the
    look-ahead strategy does: the planner sees the gain computed for the detector slot `delay` samples
    ahead of the slot whose audio leaves now. */
struct PlannerRig
{
    explicit PlannerRig (int ringLength, int lookAhead)
        : delay (lookAhead), gainRing ((size_t)ringLength, 1.0f), rampEndPos ((size_t)ringLength, 0),
          rampLength ((size_t)ringLength, 0), rampSlope ((size_t)ringLength, 0.0f),
          rampStart ((size_t)ringLength, 1.0f),
          rampTarget ((size_t)ringLength, 1.0f), planner{ gainRing.data(),  rampEndPos.data(), rampLength.data(),
                                                          rampSlope.data(), rampStart.data(),  rampTarget.data(),
                                                          ringLength }
    {
        // As after a restart of the plan: every slot before the read holds its gain of 1.
        planner.plannedLead = lookAhead - 1;
    }

    /** Feeds the gain computed for the newest detector slot; returns the gain applied to the leaving audio. */
    float feed (float computed)
    {
        if (planner.slotsToPlan (write, (write + delay) % planner.length) > 0)
            planner.planSlot (computed, write);
        planner.play (write);
        write = (write + 1) % planner.length;
        return planner.aheadGain;
    }

    int delay;
    std::vector<float> gainRing;
    std::vector<int> rampEndPos, rampLength;
    std::vector<float> rampSlope, rampStart, rampTarget;
    LookAheadPlanner planner;
    int write = 0;
};

/** The plan worked out the long way, as a check on the planner's shortcut: every queued ramp is tried in
    order, from the head, for every fall. Shares the rig's arrays layout; plays like the planner. */
struct FullWalkRig : PlannerRig
{
    using PlannerRig::PlannerRig;

    float feed (float g)
    {
        auto& p = planner;
        const int read = (write + delay) % p.length;
        gainRing[(size_t)read] = g;
        if (delay > 0 && g < gainRing[(size_t)((read - 1 + p.length) % p.length)])
            plan (g, read);
        return play();
    }

private:
    int at (int position) const { return (position % planner.length + planner.length) % planner.length; }

    void plan (float g, int read)
    {
        auto& p = planner;
        const int count = at (p.queueTail - p.queueHead);
        for (int k = 0; k <= count; ++k)
        {
            const int j = at (p.queueHead + k);
            const int from = k == 0 ? at (write - 1) : rampEndPos[(size_t)at (j - 1)];
            const int distance = k == 0 ? delay + 1 : (at (read - from) == 0 ? p.length : at (read - from));
            const float start = k == 0 ? p.aheadGain : gainRing[(size_t)from];
            const float slope = (g - start) / (float)distance;
            if (slope < rampSlope[(size_t)j])
            {
                set (j, start, slope, distance - 1, read, g);
                p.queueTail = j;
                p.queueActive = true;
                if (k == 0)
                    p.rampPosition = 0;
                return;
            }
        }
        if (!p.queueActive)
            return;
        const int from = rampEndPos[(size_t)p.queueTail];
        const int distance = at (read - from) == 0 ? p.length : at (read - from);
        p.queueTail = at (p.queueTail + 1);
        set (p.queueTail, gainRing[(size_t)from], (g - gainRing[(size_t)from]) / (float)distance, distance - 1, read,
             g);
    }

    void set (int j, float start, float slope, int samples, int end, float target)
    {
        rampStart[(size_t)j] = start;
        rampSlope[(size_t)j] = slope;
        rampLength[(size_t)j] = samples;
        rampEndPos[(size_t)j] = end;
        rampTarget[(size_t)j] = target;
    }

    float play()
    {
        auto& p = planner;
        const auto w = (size_t)write;
        write = (write + 1) % p.length;
        if (!p.queueActive)
            return p.aheadGain = gainRing[w];

        const auto h = (size_t)p.queueHead;
        if (p.rampPosition < rampLength[h])
        {
            gainRing[w] = std::min (gainRing[w], (float)(p.rampPosition + 1) * rampSlope[h] + rampStart[h]);
            ++p.rampPosition;
            return p.aheadGain = gainRing[w];
        }
        p.aheadGain = rampTarget[h];
        rampSlope[h] = 0.0f;
        p.rampPosition = 0;
        if (p.queueHead == p.queueTail)
            p.queueActive = false;
        else
            p.queueHead = at (p.queueHead + 1);
        return p.aheadGain;
    }
};

/** The computed gain of a level that jumps up and then keeps rising slowly: a large fall followed by an ever
    gentler one, which queues a ramp behind the last one at every sample. */
float dropThenSlowFall (int sample, float timeConstant)
{
    constexpr int dropAt = 1000;
    if (sample < dropAt)
        return 1.0f;
    return 0.1f + 0.4f * std::exp (-(float)(sample - dropAt) / timeConstant);
}
} // namespace

TEST (DspLookAheadPlanner, ADropIsRampedOverTheLookAheadAndArrivesWithItsAudio)
{
    PlannerRig rig (1920, 480);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (rig.feed (1.0f), 1.0f);

    // The computed gain drops from 1.0 to 0.5 in one sample and stays there.
    std::vector<float> applied;
    for (int i = 0; i < 600; ++i)
        applied.push_back (rig.feed (0.5f));

    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (applied[(size_t)i], 1.0f - 0.5f * (float)(i + 1) / 481.0f, 1e-6f) << i;
    EXPECT_EQ (applied[480], 0.5f) << "the 481st sample carries the audio of the drop";
    for (size_t i = 481; i < applied.size(); ++i)
        ASSERT_EQ (applied[i], 0.5f) << i;
}

TEST (DspLookAheadPlanner, WithoutLookAheadTheComputedGainPassesStraightThrough)
{
    PlannerRig rig (64, 0);
    for (float g : { 1.0f, 0.7f, 0.2f, 0.9f, 0.3f })
        EXPECT_EQ (rig.feed (g), g);
}

TEST (DspLookAheadPlanner, RisesAreNeverPlannedTheAppliedGainFollowsTheComputedOne)
{
    PlannerRig rig (256, 10);
    const float rising[] = { 0.2f, 0.3f, 0.5f, 0.8f, 1.0f };
    // Start low and settled: every slot of the delay already holds 0.2.
    for (int i = 0; i < 256; ++i)
        rig.feed (0.2f);
    ASSERT_FALSE (rig.planner.queueActive);

    std::vector<float> applied;
    for (float g : rising)
        applied.push_back (rig.feed (g));
    for (int i = 0; i < 10; ++i)
        applied.push_back (rig.feed (1.0f));

    EXPECT_FALSE (rig.planner.queueActive);
    // Each computed value leaves the delay ten samples after it was fed, unchanged.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (applied[i + 10], rising[i]) << i;
}

TEST (DspLookAheadPlanner, ASteeperFallReplacesTheRampPlayingAndAGentlerOneQueuesBehindIt)
{
    const int delay = 100;

    // Steeper: a second, deeper drop soon after the first replaces the head ramp from the gain applied now.
    PlannerRig steeper (1024, delay);
    for (int i = 0; i < 200; ++i)
        steeper.feed (1.0f);
    steeper.feed (0.9f); // ramp 1.0 -> 0.9 over 101 samples
    for (int i = 0; i < 9; ++i)
        steeper.feed (0.9f);
    const float appliedBefore = steeper.planner.aheadGain;
    const float first = steeper.feed (0.1f);
    EXPECT_EQ (steeper.planner.queueHead, steeper.planner.queueTail) << "still a single ramp";
    EXPECT_NEAR (first, appliedBefore + (0.1f - appliedBefore) / (float)(delay + 1), 1e-6f);

    // Gentler: a small further fall right after a big one is appended and played after the first ramp.
    PlannerRig gentler (1024, delay);
    for (int i = 0; i < 200; ++i)
        gentler.feed (1.0f);
    gentler.feed (0.2f); // steep: 0.8 over 101 samples
    for (int i = 0; i < 49; ++i)
        gentler.feed (0.2f);
    gentler.feed (0.19f); // gentle: 0.01 over the 50 samples after the first ramp ends
    EXPECT_NE (gentler.planner.queueHead, gentler.planner.queueTail) << "queued behind the first";

    std::vector<float> applied;
    for (int i = 0; i < 120; ++i)
        applied.push_back (gentler.feed (0.19f));

    // The first ramp ends on 0.2 with the audio of the first fall; the queued ramp then falls 0.01 over the
    // 50 samples up to the audio of the second fall, and the queue empties on its target.
    EXPECT_EQ (applied[49], 0.2f);
    for (int i = 50; i < 100; ++i)
        ASSERT_NEAR (applied[(size_t)i], 0.2f - 0.01f * (float)(i - 49) / 50.0f, 1e-6f) << i;
    EXPECT_EQ (applied[100], 0.19f);
    EXPECT_FALSE (gentler.planner.queueActive);
}

TEST (DspLookAheadPlanner, EveryTargetArrivesWithItsOwnAudioHoweverManyRampsAreQueued)
{
    // An attack: the computed gain falls ever more gently, so every sample queues a ramp behind the last.
    // The gain applied to the audio leaving the delay is never above the gain computed for that audio.
    const int delay = 240;
    PlannerRig rig (1920, delay);
    std::vector<float> computed, applied;
    float gain = 1.0f;
    for (int i = 0; i < 12000; ++i)
    {
        const float target = i % 6000 < 3000 ? 0.25f : 1.0f;
        gain = target < gain ? (gain - target) * 0.9985f + target : (gain - target) * 0.9999f + target;
        computed.push_back (gain);
        applied.push_back (rig.feed (gain));
    }

    for (size_t t = delay; t < applied.size(); ++t)
        ASSERT_LE (applied[t], computed[t - delay]) << "the audio leaving at " << t << " is under-compressed";
    EXPECT_EQ (applied[3000 + delay + 500], computed[3000 + 500]) << "the queue plays each target on time";
}

TEST (DspLookAheadPlanner, PlansAsTheFullWalkWouldWithBoundedWork)
{
    // Against the plan worked out by trying every queued ramp: the same applied gain at every sample, for
    // random falls and rises, random walks and the worst case, at ring lengths and look-ahead times from
    // short to the full delay. The planner itself may compare at most three queue entries per sample on
    // average, however long the queue grows.
    struct Case
    {
        const char* what;
        int length, delay, samples;
    };
    const Case cases[] = {
        { "48 kHz, 5 ms", 1920, 240, 48000 },
        { "192 kHz, 20 ms", 7680, 3840, 96000 },
        { "short delay, look-ahead near its end", 64, 63, 20000 },
    };
    for (const auto& k : cases)
    {
        juce::Random random (k.length);
        for (int kind = 0; kind < 4; ++kind)
        {
            PlannerRig fast (k.length, k.delay);
            FullWalkRig full (k.length, k.delay);
            float g = 1.0f;
            for (int i = 0; i < k.samples; ++i)
            {
                switch (kind)
                {
                case 0:
                    g = random.nextFloat();
                    break;
                case 1:
                    g = juce::jlimit (0.0f, 1.0f, g + (random.nextFloat() - 0.52f) * 0.01f);
                    break;
                case 2:
                    g = i % 3000 < 10 ? 1.0f : g * 0.99995f + (random.nextFloat() - 0.5f) * 1e-7f;
                    break;
                default:
                    g = dropThenSlowFall (i % 96000, 10000.0f);
                    break;
                }
                ASSERT_EQ (fast.feed (g), full.feed (g)) << k.what << ", kind " << kind << ", sample " << i;
            }
            EXPECT_LE (fast.planner.queueSteps, 3u * (std::uint64_t)k.samples) << k.what << ", kind " << kind;
        }
    }
}

TEST (DspLookAheadPlanner, EverySlotIsPlannedOnceAndLeavesAtMostAtItsGainWhateverTheLeadDoes)
{
    // The lead moves as the look-ahead time does when blocks are short: growing by one or two slots a sample
    // or by many at once, and shrinking back over slots already planned, slowly or at once. The gain computed
    // for each slot belongs to the audio in it: hits that fall steeply and recover slowly.
    constexpr int length = 1024;
    constexpr int samples = 6000;
    auto computed = [] (int slot)
    {
        const int sinceHit = slot % 700;
        if (sinceHit < 40)
            return 1.0f - 0.02f * (float)sinceHit;
        return 0.2f + 0.8f * (1.0f - std::exp (-(float)(sinceHit - 40) / 300.0f));
    };
    const float steepestRise = 0.8f / 300.0f;

    // The lead at each sample: straight between these points.
    const std::pair<int, int> leads[] = { { 0, 0 },      { 470, 800 },  { 1500, 800 }, { 2000, 50 },   { 3000, 50 },
                                          { 3010, 650 }, { 4500, 650 }, { 4510, 50 },  { samples, 50 } };
    auto leadAt = [&] (int n)
    {
        size_t k = 1;
        while (leads[k].first < n)
            ++k;
        const auto [n0, lead0] = leads[k - 1];
        const auto [n1, lead1] = leads[k];
        return (int)std::lround (lead0 + (double)(lead1 - lead0) * (n - n0) / (n1 - n0));
    };

    PlannerRig rig (length, 0);
    auto& planner = rig.planner;
    std::vector<int> timesPlanned (samples + length, 0);
    std::vector<float> applied;
    for (int n = 0; n < samples; ++n)
    {
        const int write = n % length;
        for (int k = planner.slotsToPlan (write, (write + leadAt (n)) % length); k > 0; --k)
        {
            const int slot = n + planner.plannedLead + 1;
            ++timesPlanned[(size_t)slot];
            planner.planSlot (computed (slot), write);
        }
        planner.play (write);
        applied.push_back (planner.aheadGain);
    }

    for (int slot = 0; slot < samples + leadAt (samples - 1); ++slot)
        ASSERT_EQ (timesPlanned[(size_t)slot], 1) << "slot " << slot;
    for (int n = 1; n < samples; ++n)
    {
        ASSERT_LE (applied[(size_t)n], computed (n) + 1.0e-6f) << "sample " << n << " is under-compressed";
        ASSERT_LE (applied[(size_t)n] - applied[(size_t)n - 1], steepestRise + 1.0e-6f)
            << "sample " << n << " jumps up";
    }
}
