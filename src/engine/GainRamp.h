#pragma once

#include <atomic>
#include <cmath>

/** End tests of a ramp: a falling ramp ends once it is at or below its target, a rising one at or above. */
inline bool isGainSmaller (const float& a, const float& b) noexcept
{
    return a <= b;
}
inline bool isGainGreater (const float& a, const float& b) noexcept
{
    return a >= b;
}

/** One smoothly changed value: reaches the target it was started towards along a straight line over one block.

    The audio thread owns everything but `changed`. It reads the value a listener published at the top of a
    block and starts the ramp towards it; the ramp runs to that target whatever is published meanwhile, and
    a newer value waits for the next block.
*/
struct GainRamp
{
    using EndTest = bool (*) (const float&, const float&);

    /** The value the ramp runs to (or rests on). */
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    bool running = false;
    /** Raised by a listener after it published a new value for this ramp; consumed at the top of a block. */
    std::atomic<bool> changed{ false };
    EndTest reached = isGainGreater;
    /** Steps left until the end of the block the ramp was started for. */
    int remaining = 0;

    /** Aims at a new target, to be reached after n samples. Returns false, and rests on the target, when there
        is nowhere to go. */
    bool start (float newTarget, float numSamples) noexcept
    {
        target = newTarget;
        step = (newTarget - current) / numSamples;
        running = step != 0.0f && !std::isnan (step);
        if (!running)
            return false;
        reached = step < 0.0f ? isGainSmaller : isGainGreater;
        remaining = (int)numSamples;
        return true;
    }

    /** Moves one sample on. Returns true on the sample that reaches the target: at the latest the last sample
        of the block, where the summed steps may still be a few rounding errors short of it. */
    bool advance() noexcept
    {
        float value;
        advanceInto (&value, 1);
        return !running;
    }

    /** Moves on sample by sample as `advance` does, at most `count` samples, writing each sample's value into
        `values`; stops after the sample that reaches the target. Returns the samples written. */
    int advanceInto (float* values, int count) noexcept
    {
        // The end test with its direction taken once, and the ramp in locals (`values` might alias it): the
        // loop holds no call and no round trip through memory.
        const bool falling = reached == &isGainSmaller;
        float value = current;
        int left = remaining;
        for (int i = 0; i < count; ++i)
        {
            value += step;
            const bool arrived = falling ? value <= target : value >= target;
            if (--left <= 0 || arrived)
            {
                current = target;
                remaining = left;
                running = false;
                values[i] = target;
                return i + 1;
            }
            values[i] = value;
        }
        current = value;
        remaining = left;
        return count;
    }

    /** Stops on a value at once. */
    void settle (float value) noexcept
    {
        target = current = value;
        running = false;
    }
};

/** A wet factor and a dry factor that belong together. Published as one word, so that no reader ever sees the
    wet factor of one setting with the dry factor of another. */
struct WetDry
{
    float wet = 0.0f;
    float dry = 1.0f;
};

/** The wet/dry ramp: the wet factor ramps, the dry factor follows as 1 - wet and lands on its own target. */
struct MixRamp : GainRamp
{
    float dryTarget = 1.0f;
    float currentDry = 1.0f;

    /** Aims at a new pair, to be reached after n samples. */
    bool startMix (WetDry mix, float numSamples) noexcept
    {
        dryTarget = mix.dry;
        if (start (mix.wet, numSamples))
            return true;
        currentDry = dryTarget; // the wet factor is already there; the dry one differs by rounding at most
        return false;
    }

    bool advanceMix() noexcept
    {
        float wet, dry;
        advanceMixInto (&wet, &dry, 1);
        return !running;
    }

    /** `advanceInto` for the pair: the dry factor of each sample follows the wet one. */
    int advanceMixInto (float* wet, float* dry, int count) noexcept
    {
        const int moved = advanceInto (wet, count);
        for (int i = 0; i < moved; ++i)
            dry[i] = 1.0f - wet[i];
        currentDry = running ? 1.0f - current : dryTarget;
        if (moved > 0)
            dry[moved - 1] = currentDry;
        return moved;
    }

    void settleMix (WetDry mix) noexcept
    {
        settle (mix.wet);
        dryTarget = currentDry = mix.dry;
    }
};

/** The look-ahead delay in whole samples, moved over ten blocks. Audio thread only. */
struct DelayRamp
{
    static constexpr float blocksPerMove = 10.0f;

    int target = 0;
    int current = 0;
    float exact = 0.0f;
    float step = 0.0f;
    bool running = false;
    GainRamp::EndTest reached = isGainGreater;

    /** Aims at a new delay, to be reached after ten blocks of n samples. Returns false when already there. */
    bool start (int newTarget, float numSamples) noexcept
    {
        target = newTarget;
        step = (float)(target - current) / (blocksPerMove * numSamples);
        if (step == 0.0f || std::isnan (step))
            return false;
        reached = step < 0.0f ? isGainSmaller : isGainGreater;
        running = true;
        return true;
    }

    /** Moves one sample on. Returns true on the sample that reaches the target. */
    bool advance() noexcept
    {
        exact += step;
        current = (int)std::round (exact);
        const float c = (float)current, t = (float)target;
        if (!reached (c, t))
            return false;
        current = target;
        exact = (float)target;
        return true;
    }
};
