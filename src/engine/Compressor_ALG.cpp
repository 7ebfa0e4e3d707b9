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

// The curve is published field by field; `curveChanged`, raised last with release order, is what makes a
// complete set visible to the audio thread.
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

Compressor_ALG::Compressor_ALG() noexcept = default;

float Compressor_ALG::scaleToLevel (float scaleValue) noexcept
{
    // 10^(4.8 z - 4.8), in octaves: a threshold ramp prepares the curve at every sample.
    const float octaves = octavesPerScale * (scaleValue - 1.0f);
    if (octaves < minimumOctaves)
        return 0.0f;
    return FastMath::exp2 (std::min (octaves, maximumOctaves));
}

void Compressor_ALG::verifyMaxKnee() noexcept
{
    const float r = curveRatio.load (relaxed);
    const bool infinite = std::abs (r) > infiniteRatioLimit;
    invRatio.store (infinite ? 0.0f : 1.0f / r, relaxed);
    ratioFactor.store (infinite ? 1.0f : (r - 1.0f) / r, relaxed);
    kneeScale.store (
        r > 0.0f ? 1.0f : negativeKneeBase + negativeKneeSpan * std::log10 (std::abs (r) + negativeKneeBias), relaxed);
}

void Compressor_ALG::prepCoefficients() noexcept
{
    if (std::isinf (curveRatio.load (relaxed)))
        curveRatio.store (1.0f, relaxed);

    const float t = curveThreshold.load (relaxed);
    const float w = kneeWidth.load (relaxed);
    const float rf = ratioFactor.load (relaxed);

    slope.store (invRatio.load (relaxed), relaxed);
    offset.store (rf * t, relaxed);

    float low = t, high = t;
    if (w >= hardKneeWidth)
    {
        // The parabola z = Q - (y - P)^2 / W meets the unity line at kneeLow and the static line at
        // kneeHigh, each with matching slope.
        const float h = rf * w * 0.25f;
        const float p = t + (2.0f - rf) * w * 0.25f;
        const float q = t + (1.0f - rf) * w * 0.25f;
        low = t - h;
        high = t + h;
        kneeVertexIn.store (p, relaxed);
        kneeVertexOut.store (q, relaxed);
        kneeA.store (-1.0f / w, relaxed);
        kneeB.store (2.0f * p / w, relaxed);
        kneeC.store (q - p * p / w, relaxed);
    }
    // A hard knee leaves the parabola fields as they were: no level falls between equal knee limits.

    kneeLow.store (low, relaxed);
    kneeHigh.store (high, relaxed);
    kneeLowLin.store (scaleToLevel (low), relaxed);
    kneeHighLin.store (scaleToLevel (high), relaxed);

    curveChanged.store (true, std::memory_order_release);
}

GainCurve Compressor_ALG::currentCurve() const noexcept
{
    GainCurve c;
    c.kneeLowLin = kneeLowLin.load (relaxed);
    c.kneeHighLin = kneeHighLin.load (relaxed);
    c.kneeA = kneeA.load (relaxed);
    c.kneeVertexIn = kneeVertexIn.load (relaxed);
    c.kneeVertexOut = kneeVertexOut.load (relaxed);
    c.slope = slope.load (relaxed);
    c.offset = offset.load (relaxed);
    return c;
}

float Compressor_ALG::pCompressor (const float& level) const noexcept
{
    return currentCurve().gain (level);
}
