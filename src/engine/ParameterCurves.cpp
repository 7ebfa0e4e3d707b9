/*
 * Turns knob, switch and percentage values into the gains, ratios, times and factors the signal
 * path uses, with inverses mapping values back to positions. The functions keep no state; curves
 * with a knee pass small inputs through unchanged and become exponential above it.
 */
#include "ParameterCurves.h"

#include "shared/ZanConstants.h"

#include <algorithm>
#include <cmath>

namespace ParameterCurves
{
namespace
{
constexpr float infiniteRatio = 10000.0f;
constexpr float infiniteRatioKnob = 8.0f;
constexpr float holdCurveKnee = 0.11307f; // below it the hold and look-ahead curves pass their input on
constexpr float defaultZoom = -24.0f;
constexpr float nyquistMargin = 0.499f;
} // namespace

float gainFromDecibels (float dB) noexcept
{
    // Rounds to hundredths of a dB first: -6.004 dB gives -600 hundredths, so 10^-0.3 ≈ 0.501.
    return std::pow (10.0f, std::round (dB * 100.0f) * 0.05f / 100.0f);
}

float ratioFromKnob (float k) noexcept
{
    float r;
    // Four segments meeting at their ends: knob 3.5 gives 10^0.5 ≈ 3.16, 7.5 gives 10 + 9 = 19,
    // 8.5 gives -10, 9.5 gives -0.5.
    if (k >= 0.0f && k <= 7.0f)
        r = std::pow (10.0f, k * 0.14285715f);
    else if (k > 7.0f && k <= 8.0f)
        r = std::pow (10.0f, 2.0f * k - 14.0f) + 9.0f;
    else if (k > 8.0f && k <= 9.0f)
        r = -std::pow (10.0f, 18.0f - 2.0f * k);
    else
        r = k - 10.0f;

    return std::abs (r) > LARGEST_FINITE_RATIO ? infiniteRatio : r;
}

float ratioKnobFromRatio (float r) noexcept
{
    // Inverts each segment: 19 gives 0.5 * log10(10) + 7 = 7.5, and -10 gives 9 - 0.5 = 8.5.
    if (r >= 0.0f && r <= 1.0f)
        return 0.0f;
    if (r > 1.0f && r <= 10.0f)
        return std::log10 (r) * 7.0f;
    if (r > 10.0f && r < LARGEST_FINITE_RATIO)
        return std::log10 (r - 9.0f) * 0.5f + 7.0f;
    if (r >= -1.0f && r < 0.0f)
        return r + 10.0f;
    if (r < -1.0f && r > -LARGEST_FINITE_RATIO)
        return std::log10 (std::abs (r)) * -0.5f + 9.0f;
    // Anything matching no range, NaN included, lands on the infinity position.
    return infiniteRatioKnob;
}

float holdMsFromKnob (float v) noexcept
{
    // Above the knee the curve reaches 50 ms at knob 50; holdKnobFromMs inverts it with 16.949154
    // = 1/0.059.
    return v < holdCurveKnee ? v : 50.0f * std::pow (10.0f, 0.059f * v - 2.95f);
}

float holdKnobFromMs (float ms) noexcept
{
    return ms < holdCurveKnee ? ms : std::log10 (ms * 0.02f) * 16.949154f + 50.0f;
}

float wetFromPercent (float percent) noexcept
{
    // 33.33 % gives round(333.3) = 333, so 0.333, and dryFromWet then gives 0.667.
    return std::round (percent * 0.01f * 1000.0f) * (1.0f / 1000.0f);
}

float dryFromWet (float wet) noexcept
{
    return std::round ((1.0f - wet) * 1000.0f) * (1.0f / 1000.0f);
}

float thresholdToScale (float dB) noexcept
{
    return 1.0f + dB * 0.010416667f;
}

float lookAheadMsFromPosition (float p) noexcept
{
    // Above the knee the curve reaches 20 ms at position 20.
    return p < holdCurveKnee ? p : 20.0f * std::pow (10.0f, 0.1475f * p - 2.95f);
}

float lookAheadSwitchPosition (float t) noexcept
{
    // Above its knee the curve starts again at 0.0233 ms, so the times of the steps just below the knee come
    // again on the steps up to 4.76: the nearest time is searched in both parts. In the upper part it lies on
    // one of the steps around the exact inverse.
    t = sanitiseLookAheadMs (t);
    const auto positionOf = [] (int step) { return (float)(step * SWITCH_STEP); };
    const auto stepNear = [] (float position) { return (int)std::lround (position / SWITCH_STEP); };
    const int lastStepBelowKnee = (int)std::floor (holdCurveKnee / SWITCH_STEP);
    const int lastStep = stepNear (AHEAD_MS_MAX);
    // 6.779661 is 1/0.1475, the inverse of the upper curve; clamping turns 0 ms into position 0.
    const float upperInverse = std::log10 (0.05f * t) * 6.779661f + 20.0f; // -inf for 0 ms
    const int upperStep = stepNear (std::clamp (upperInverse, 0.0f, AHEAD_MS_MAX));

    // Below the knee the time equals the position, so the lower candidate is the rounded time,
    // capped at the knee.
    int nearest = std::min (stepNear (t), lastStepBelowKnee);
    float nearestDistance = std::abs (lookAheadMsFromPosition (positionOf (nearest)) - t);
    for (int step = upperStep - 1; step <= upperStep + 1; ++step)
    {
        const int candidate = std::clamp (step, lastStepBelowKnee + 1, lastStep);
        const float distance = std::abs (lookAheadMsFromPosition (positionOf (candidate)) - t);
        // The strict comparison keeps the lower part's step on a tie.
        if (distance < nearestDistance)
        {
            nearest = candidate;
            nearestDistance = distance;
        }
    }

    return positionOf (nearest);
}

float sanitiseLookAheadMs (float ms) noexcept
{
    if (!std::isfinite (ms))
        return 0.0f;
    return std::clamp (ms, 0.0f, AHEAD_MS_MAX);
}

float sanitiseZoom (float dB) noexcept
{
    if (!std::isfinite (dB))
        return defaultZoom;
    return std::clamp (dB, ZOOM_DB_MIN, ZOOM_DB_MAX);
}

float safeFilterFrequency (float hz, float sampleRate) noexcept
{
    // Only an upper cap: at 48000 Hz anything above 23952 Hz becomes 23952 Hz.
    return std::min (hz, sampleRate * nyquistMargin);
}
} // namespace ParameterCurves
