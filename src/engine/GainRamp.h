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

/** One smoothly changed value: a new target is reached along a straight line over one block.

    The target and the flags are written by the parameter listeners (any thread); current, step, the end
    test and the fade flag belong to the audio thread.
*/
struct GainRamp
{
    using EndTest = bool (*) (const float&, const float&);

    std::atomic<float> target{ 0.0f };
    float current = 0.0f;
    float step = 0.0f;
    std::atomic<bool> running{ false };
    std::atomic<bool> changed{ false };
    EndTest reached = isGainGreater;
    bool fading = false;
    /** Steps left until the end of the block the ramp was started for. */
    int remaining = 0;

    /** Computes the per-sample step that reaches the target after n samples. Returns false, and starts
        nothing, when there is nowhere to go. As a fade the ramp moves with `fading`, else with `running`. */
    bool start (float numSamples, bool asFade) noexcept
    {
        step = (target.load (std::memory_order_relaxed) - current) / numSamples;
        if (step == 0.0f || std::isnan (step))
            return false;
        reached = step < 0.0f ? isGainSmaller : isGainGreater;
        remaining = (int)numSamples;
        if (asFade)
            fading = true;
        else
            running.store (true, std::memory_order_relaxed);
        return true;
    }

    /** Moves one sample on. Returns true on the sample that reaches the target: at the latest the last
        sample of the block, where the summed steps may still be a few rounding errors short of it. */
    bool advance() noexcept
    {
        current += step;
        const float t = target.load (std::memory_order_relaxed);
        if (--remaining > 0 && !reached (current, t))
            return false;
        current = t;
        return true;
    }
};

/** The wet/dry ramp: the wet factor ramps, the dry factor follows as 1 - wet and lands on its own target. */
struct MixRamp : GainRamp
{
    std::atomic<float> dryTarget{ 1.0f };
    float currentDry = 1.0f;

    bool advanceMix() noexcept
    {
        const bool ended = advance();
        currentDry = ended ? dryTarget.load (std::memory_order_relaxed) : 1.0f - current;
        return ended;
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
