#include "Compressor_ALG.h"

#include <cmath>

namespace
{
constexpr float scalePerDecade = 0.20833334f; // 1 / 4.8: one decade of amplitude on the level scale
constexpr float decadesPerScale = 4.8f;
constexpr float infiniteRatioLimit = 999.0f;
constexpr float hardKneeWidth = 0.001f;
constexpr float shortestTimeMs = 0.001f;
constexpr float msToSeconds = 0.001f;
constexpr float negativeKneeBase = 0.01f;
constexpr float negativeKneeSpan = 0.4940388f;
constexpr float negativeKneeBias = 0.9f;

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
    return (int) std::round (sampleRate * msToSeconds * std::trunc (holdMs));
}

float GainCurve::lineGainOutsideScale (float x) const noexcept
{
    const float z = slope * Compressor_ALG::levelToScale (x) + offset;
    return Compressor_ALG::scaleToLevel (z) / x;
}

Compressor_ALG::Compressor_ALG() noexcept
{
    curve.prepare();
}

float Compressor_ALG::levelToScale (float amplitude) noexcept
{
    if (! (amplitude >= _LOWEST_DBA))
        return 0.0f;
    return 1.0f + scalePerDecade * std::log10 (amplitude);
}

float Compressor_ALG::scaleToLevel (float scaleValue) noexcept
{
    return std::pow (10.0f, decadesPerScale * scaleValue - decadesPerScale);
}

void Compressor_ALG::verifyMaxKnee() noexcept
{
    const float r = curveRatio.load (relaxed);
    const bool infinite = std::abs (r) > infiniteRatioLimit;
    invRatio.store (infinite ? 0.0f : 1.0f / r, relaxed);
    ratioFactor.store (infinite ? 1.0f : (r - 1.0f) / r, relaxed);
    kneeScale.store (r > 0.0f ? 1.0f : negativeKneeBase + negativeKneeSpan * std::log10 (std::abs (r) + negativeKneeBias),
                     relaxed);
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
    c.kneeB = kneeB.load (relaxed);
    c.kneeC = kneeC.load (relaxed);
    c.slope = slope.load (relaxed);
    c.offset = offset.load (relaxed);
    c.prepare();
    return c;
}

float Compressor_ALG::pCompressor (const float& level) const noexcept
{
    return currentCurve().gain (level);
}
