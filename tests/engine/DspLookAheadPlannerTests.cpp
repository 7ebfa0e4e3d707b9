#include "engine/LookAheadPlanner.h"

#include <gtest/gtest.h>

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
    }

    /** Feeds the gain computed for the newest detector slot; returns the gain applied to the leaving audio. */
    float feed (float computed)
    {
        planner.run (computed, write, (write + delay) % planner.length, delay);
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
