#include "Compressor_ALG.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float infiniteRatioLimit = 999.0f;
constexpr float hardKneeWidth = 0.001f;
constexpr float shortestTimeMs = 0.001f;
constexpr float msToSeconds = 0.001f;
constexpr float negativeKneeBase = 0.01f;
constexpr float negativeKneeSpan = 0.4940388f;
constexpr float negativeKneeBias = 0.9f;

constexpr float octavesPerScale = 15.945254f;  // 4.8 * log2(10): a distance on the level scale in octaves
constexpr float scalePerOctave = 0.062714581f; // 0.20833334 * log10(2): an octave on the level scale
constexpr float minimumOctaves = -126.0f;      // the range of FastMath::exp2
constexpr float maximumOctaves = 126.99f;

constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

float Follower_ALG::coefficient (float numerator, float timeMs, float sampleRate) noexcept
{
    if (timeMs < shortestTimeMs)
        return 0.0f;
    return std::exp (numerator / (timeMs * msToSeconds * sampleRate));
}

int Follower_ALG::holdLength (float holdMs, float sampleRate) noexcept
{
    return (int)std::round (sampleRate * msToSeconds * std::trunc (holdMs));
}

forcedinline float GainCurve::formula (const GainCurve& c, float x) noexcept
{
    using FastMath::select;

    // Written with selects only, so that a loop over a block of levels vectorises.
    // The level scale y = 1 + log10(x) / 4.8, clamped to 0 below -96 dBFS; the knee parabola in vertex form
    // z = Q + kneeA (y - P)^2 (the expanded form loses a thousandth of a dB to cancellation in the narrow
    // knees of negative ratios), or the line z = slope y + offset; then 10^(4.8 z - 4.8) / x, all in
    // octaves. The logarithm takes the level clamped into its domain: levels outside it are settled below.
    constexpr float smallestNormal = std::numeric_limits<float>::min();
    constexpr float largest = std::numeric_limits<float>::max();
    const float inDomain = select (x < smallestNormal, smallestNormal, select (x > largest, largest, x));
    const float octaves = FastMath::log2 (inDomain);
    const float y = select (x >= _LOWEST_DBA, 1.0f + scalePerOctave * octaves, 0.0f);
    const float v = y - c.kneeVertexIn;
    const bool inKnee = (c.kneeLowLin < x) & (x < c.kneeHighLin);
    const float z = select (inKnee, c.kneeA * v * v + c.kneeVertexOut, c.slope * y + c.offset);
    const float a = octavesPerScale * (z - 1.0f) - octaves;
    const float g =
        FastMath::exp2 (select (a < minimumOctaves, minimumOctaves, select (a > maximumOctaves, maximumOctaves, a)));

    // Below the float range the gain is 0 (as flushed denormals would be); an infinite level leaves
    // inf / inf on a flat or rising line and 0 on a falling one; a NaN level gives NaN, which the
    // ballistics turn into unity.
    const float inRange = select (a < minimumOctaves, 0.0f, g);
    const float atInfinity = select (c.slope < 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN());
    return select (x != x, x, select (x > largest, atInfinity, inRange));
}

float GainCurve::compressedGain (float x) const noexcept
{
    // The formula above with branches in place of the selects: for one level at a time they are cheaper,
    // and they take the same values, so that `gain` and `gains` agree to the bit.
    constexpr float smallestNormal = std::numeric_limits<float>::min();
    constexpr float largest = std::numeric_limits<float>::max();
    if (x != x)
        return x;
    if (x > largest)
        return slope < 0.0f ? 0.0f : std::numeric_limits<float>::quiet_NaN();

    const float octaves = FastMath::log2 (x < smallestNormal ? smallestNormal : x);
    const float y = x >= _LOWEST_DBA ? 1.0f + scalePerOctave * octaves : 0.0f;
    float z;
    if (kneeLowLin < x && x < kneeHighLin)
    {
        const float v = y - kneeVertexIn;
        z = kneeA * v * v + kneeVertexOut;
    }
    else
    {
        z = slope * y + offset;
    }

    const float a = octavesPerScale * (z - 1.0f) - octaves;
    if (a < minimumOctaves)
        return 0.0f;
    return FastMath::exp2 (a > maximumOctaves ? maximumOctaves : a);
}

void GainCurve::gains (const float* levels, float* result, int count) const noexcept
{
    // Quiet blocks are common: when every level lies below the knee, no logarithm is taken at all.
    int compressed = 0;
    for (int i = 0; i < count; ++i)
        compressed += isBelowKnee (levels[i]) ? 0 : 1;

    if (compressed == 0)
    {
        std::fill (result, result + count, 1.0f);
        return;
    }

    // Every level through the formula, then unity selected for those below the knee: no branch per level,
    // and the curve in locals, so that the loop vectorises.
    const GainCurve c = *this;
    for (int i = 0; i < count; ++i)
    {
        const float x = levels[i];
        const float g = formula (c, x);
        result[i] = FastMath::select (c.isBelowKnee (x), 1.0f, g);
    }
}

GainCurve GainCurve::prepared (float threshold, float ratio, float kneeKnob) noexcept
{
    GainCurve c;
    c.threshold = threshold;
    c.setShape (ratio, kneeKnob);
    c.prepCoefficients();
    return c;
}

float GainCurve::scaleToLevel (float scaleValue) noexcept
{
    // 10^(4.8 z - 4.8), in octaves: a threshold ramp prepares the curve at every sample.
    const float octaves = octavesPerScale * (scaleValue - 1.0f);
    if (octaves < minimumOctaves)
        return 0.0f;
    return FastMath::exp2 (std::min (octaves, maximumOctaves));
}

void GainCurve::setShape (float newRatio, float newKneeKnob) noexcept
{
    ratio = newRatio;
    kneeKnob = newKneeKnob;
    verifyMaxKnee();
    kneeWidth = kneeKnob * kneeScale;
}

void GainCurve::verifyMaxKnee() noexcept
{
    const float r = ratio;
    const bool infinite = std::abs (r) > infiniteRatioLimit;
    invRatio = infinite ? 0.0f : 1.0f / r;
    ratioFactor = infinite ? 1.0f : (r - 1.0f) / r;
    kneeScale = r > 0.0f ? 1.0f : negativeKneeBase + negativeKneeSpan * std::log10 (std::abs (r) + negativeKneeBias);
}

void GainCurve::prepCoefficients() noexcept
{
    if (std::isinf (ratio))
        ratio = 1.0f;

    const float t = threshold;
    const float w = kneeWidth;
    const float rf = ratioFactor;

    slope = invRatio;
    offset = rf * t;

    float low = t, high = t;
    if (w >= hardKneeWidth)
    {
        // The parabola z = Q - (y - P)^2 / W meets the unity line at kneeLow and the static line at
        // kneeHigh, each with matching slope.
        const float h = rf * w * 0.25f;
        low = t - h;
        high = t + h;
        kneeVertexIn = t + (2.0f - rf) * w * 0.25f;
        kneeVertexOut = t + (1.0f - rf) * w * 0.25f;
        kneeA = -1.0f / w;
    }
    // A hard knee leaves the parabola fields as they were: no level falls between equal knee limits.

    kneeLow = low;
    kneeHigh = high;
    kneeLowLin = scaleToLevel (low);
    kneeHighLin = scaleToLevel (high);
}

Compressor_ALG::Compressor_ALG() noexcept = default;

void Compressor_ALG::publishRatio (float ratio) noexcept
{
    curveRatio.store (ratio, relaxed);
    curveChanged.store (true, std::memory_order_release);
}

void Compressor_ALG::publishKnee (float knee) noexcept
{
    kneeKnob.store (knee, relaxed);
    curveChanged.store (true, std::memory_order_release);
}

void Compressor_ALG::refreshCurve() noexcept
{
    // The flag is taken before the settings are read: a value published meanwhile raises it again, and the
    // next block prepares the curve once more.
    if (!curveChanged.exchange (false, std::memory_order_acquire))
        return;
    curve.setShape (curveRatio.load (relaxed), kneeKnob.load (relaxed));
    curve.prepCoefficients();
}

void Compressor_ALG::setThreshold (float threshold) noexcept
{
    curve.threshold = threshold;
    curve.prepCoefficients();
    curveThreshold.store (threshold, relaxed);
}
