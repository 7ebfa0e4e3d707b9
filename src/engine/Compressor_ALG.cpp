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

constexpr float octavesPerScale = 15.945254f;           // 4.8 * log2(10): a distance on the level scale in octaves
constexpr float scalePerOctave = 0.062714581f;          // 0.20833334 * log10(2): an octave on the level scale
constexpr float lowestOctaves = -1.0f / scalePerOctave; // -96 dBFS, where the level scale is held at 0
constexpr float minimumOctaves = -126.0f;               // the range of FastMath::exp2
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

namespace
{
/** A level's logarithm and its place on the level scale, shared by every form of the curve. The logarithm
    takes the level clamped into its domain: levels outside it are settled by `settle`. */
struct LevelOnScale
{
    float octaves;   // log2 of the level
    float unclamped; // 1 + log10(x) / 4.8
    float y;         // the same, 0 below -96 dBFS

    forcedinline explicit LevelOnScale (float x) noexcept
    {
        using FastMath::select;
        constexpr float smallestNormal = std::numeric_limits<float>::min();
        constexpr float largest = std::numeric_limits<float>::max();
        const float inDomain = select (x < smallestNormal, smallestNormal, select (x > largest, largest, x));
        octaves = FastMath::log2 (inDomain);
        unclamped = 1.0f + scalePerOctave * octaves;
        y = select (x >= _LOWEST_DBA, unclamped, 0.0f);
    }
};

/** The gain 2^a of the exponent a, for the level x of `level`, with the levels outside the logarithm's
    domain settled: below the float range the gain is 0 (as flushed denormals would be); an infinite level
    leaves inf / inf on a flat or rising line and 0 on a falling one; a NaN level gives NaN, which the
    ballistics turn into unity. */
forcedinline float settle (float x, float a, float slope) noexcept
{
    using FastMath::select;
    constexpr float largest = std::numeric_limits<float>::max();
    const float g =
        FastMath::exp2 (select (a < minimumOctaves, minimumOctaves, select (a > maximumOctaves, maximumOctaves, a)));
    const float inRange = select (a < minimumOctaves, 0.0f, g);
    const float atInfinity = select (slope < 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN());
    return select (x != x, x, select (x > largest, atInfinity, inRange));
}
} // namespace

forcedinline float GainCurve::formula (const GainCurve& c, float x) noexcept
{
    // Written with selects only, so that a loop over a block of levels vectorises. The gain's exponent
    // straight from the level's: a = chainLineA o + chainLineB - log2 x on the line, and the knee parabola
    // in vertex form (the expanded form loses a thousandth of a dB to cancellation in the narrow knees of
    // negative ratios), with o = log2 x held at -96 dBFS from below.
    using FastMath::select;
    const LevelOnScale level (x);
    const float held = select (x >= _LOWEST_DBA, level.octaves, lowestOctaves);
    const float v = held - c.chainKneeVertex;
    const bool inKnee = (c.kneeLowLin < x) & (x < c.kneeHighLin);
    const float a =
        select (inKnee, c.chainKneeA * v * v + c.chainKneeB, c.chainLineA * held + c.chainLineB) - level.octaves;
    return settle (x, a, c.slope);
}

forcedinline float GainCurve::movedFormula (const GainCurve& c, float x, float t) noexcept
{
    // The curve relative to its threshold: with u = y - t, the knee is z = t + Q' + kneeA (u - P')^2 and
    // the line z = t + slope u. The knee's limits are compared on the unclamped scale, which orders every
    // level as the amplitudes do (below -96 dBFS the clamped scale no longer does).
    using FastMath::select;
    const LevelOnScale level (x);
    const float u = level.y - t;
    const float position = level.unclamped - t;
    const float v = u - c.kneeVertexInRel;
    const bool inKnee = (c.kneeLowRel < position) & (position < c.kneeHighRel);
    const float z = t + select (inKnee, c.kneeA * v * v + c.kneeVertexOutRel, c.slope * u);
    const float a = octavesPerScale * (z - 1.0f) - level.octaves;
    const bool belowKnee = (position <= c.kneeLowRel) & (x == x);
    return select (belowKnee, 1.0f, settle (x, a, c.slope));
}

template <float (*Log2) (float), float (*Exp2) (float)>
forcedinline float GainCurve::compressedGain (float x) const noexcept
{
    // The formula above with branches in place of the selects: for one level at a time they are cheaper,
    // and they take the same values, so that `gain` and `gains` agree to the bit.
    constexpr float smallestNormal = std::numeric_limits<float>::min();
    constexpr float largest = std::numeric_limits<float>::max();
    if (x != x)
        return x;
    if (x > largest)
        return slope < 0.0f ? 0.0f : std::numeric_limits<float>::quiet_NaN();

    const float octaves = Log2 (x < smallestNormal ? smallestNormal : x);
    const float held = x >= _LOWEST_DBA ? octaves : lowestOctaves;
    float a;
    if (kneeLowLin < x && x < kneeHighLin)
    {
        const float v = held - chainKneeVertex;
        a = chainKneeA * v * v + chainKneeB - octaves;
    }
    else
    {
        a = chainLineA * held + chainLineB - octaves;
    }

    if (a < minimumOctaves)
        return 0.0f;
    return Exp2 (a > maximumOctaves ? maximumOctaves : a);
}

float GainCurve::compressedGain (float x) const noexcept
{
    return compressedGain<FastMath::log2, FastMath::exp2> (x);
}

forcedinline void GainCurve::gainsLoop (const GainCurve& curve, const float* levels, float* result, int count) noexcept
{
    // Every level through the formula, then unity selected for those below the knee: no branch per level,
    // and the curve in locals, so that the loop vectorises.
    const GainCurve c = curve;
    for (int i = 0; i < count; ++i)
    {
        const float x = levels[i];
        const float g = formula (c, x);
        result[i] = FastMath::select (c.isBelowKnee (x), 1.0f, g);
    }
}

forcedinline float GainCurve::commonGain (const GainCurve& c, float x, int& missed) noexcept
{
    // The formula where its guards all pass: a level from -96 dBFS up to `commonLargest`, whose exponent
    // lies inside the power's range. There every guard of the formula leaves its value as it is, so the
    // result is the formula's to the bit. The logarithm and the power take any bit pattern without harm, so
    // a level outside gives a result that is merely wrong, and counted.
    using FastMath::select;
    constexpr float commonLargest = 1.8446744e19f; // 2^64, +385 dBFS
    const float octaves = FastMath::log2 (x);
    const float v = octaves - c.chainKneeVertex;
    const bool inKnee = (c.kneeLowLin < x) & (x < c.kneeHighLin);
    const float a =
        select (inKnee, c.chainKneeA * v * v + c.chainKneeB, c.chainLineA * octaves + c.chainLineB) - octaves;
    const float g = FastMath::exp2 (a);
    const bool below = c.isBelowKnee (x);
    const bool common = (x >= _LOWEST_DBA) & (x <= commonLargest) & (a >= minimumOctaves) & (a <= maximumOctaves);
    missed += (int)(!below & !common);
    return select (below, 1.0f, g);
}

forcedinline void GainCurve::commonGainsLoop (const GainCurve& curve, const float* levels, float* result, int count,
                                              int& outside) noexcept
{
    const GainCurve c = curve;
    int missed = 0;
    for (int i = 0; i < count; ++i)
        result[i] = commonGain (c, levels[i], missed);
    outside = missed;
}

forcedinline int GainCurve::countCompressed (const GainCurve& curve, const float* levels, int count) noexcept
{
    int compressed = 0;
    for (int i = 0; i < count; ++i)
        compressed += (int)!curve.isBelowKnee (levels[i]);
    return compressed;
}

forcedinline void GainCurve::compressedBlockGains (const GainCurve& curve, const float* levels, float* result,
                                                   int count, int compressed) noexcept
{
    // Quiet blocks are common: when every level lies below the knee, no logarithm is taken at all.
    if (compressed == 0)
    {
        std::fill (result, result + count, 1.0f);
        return;
    }

    int outside = 0;
    commonGainsLoop (curve, levels, result, count, outside);
    if (outside > 0)
        gainsLoop (curve, levels, result, count);
}

forcedinline void GainCurve::blockGains (const GainCurve& curve, const float* levels, float* result, int count) noexcept
{
    compressedBlockGains (curve, levels, result, count, countCompressed (curve, levels, count));
}

forcedinline void GainCurve::pairGains (const GainCurve& curve, const float* levelsA, float* resultA,
                                        const float* levelsB, float* resultB, int count) noexcept
{
    const int compressedA = countCompressed (curve, levelsA, count);
    const int compressedB = countCompressed (curve, levelsB, count);
    if (compressedA == 0 || compressedB == 0)
    {
        compressedBlockGains (curve, levelsA, resultA, count, compressedA);
        compressedBlockGains (curve, levelsB, resultB, count, compressedB);
        return;
    }

    // Both blocks in one loop: each step has twice the independent work, which a short block's few steps
    // need to keep the vector unit busy.
    const GainCurve c = curve;
    int missedA = 0, missedB = 0;
    for (int i = 0; i < count; ++i)
    {
        resultA[i] = commonGain (c, levelsA[i], missedA);
        resultB[i] = commonGain (c, levelsB[i], missedB);
    }
    if (missedA > 0)
        gainsLoop (curve, levelsA, resultA, count);
    if (missedB > 0)
        gainsLoop (curve, levelsB, resultB, count);
}

forcedinline void GainCurve::movedGainsLoop (const GainCurve& curve, const float* levels, const float* thresholds,
                                             float* result, int count) noexcept
{
    const GainCurve c = curve;
    for (int i = 0; i < count; ++i)
        result[i] = movedFormula (c, levels[i], thresholds[i]);
}

struct GainCurve::VectorKernels
{
    using BlockGains = VectorUnit::Kernels<&GainCurve::blockGains, const GainCurve&, const float*, float*, int>;
    using PairGains =
        VectorUnit::Kernels<&GainCurve::pairGains, const GainCurve&, const float*, float*, const float*, float*, int>;
    using MovedGains =
        VectorUnit::Kernels<&GainCurve::movedGainsLoop, const GainCurve&, const float*, const float*, float*, int>;

    // Chosen when the library loads, never on the audio thread.
    static const VectorUnit::Unit widest;
    static const BlockGains::Function blockGains;
    static const MovedGains::Function movedGains;
    static const PairGains::Function pairGains;
};

const VectorUnit::Unit GainCurve::VectorKernels::widest = VectorUnit::widest();
const GainCurve::VectorKernels::BlockGains::Function GainCurve::VectorKernels::blockGains = BlockGains::pick (widest);
const GainCurve::VectorKernels::MovedGains::Function GainCurve::VectorKernels::movedGains = MovedGains::pick (widest);
const GainCurve::VectorKernels::PairGains::Function GainCurve::VectorKernels::pairGains = PairGains::pick (widest);

namespace
{

/** Below this fraction of the knee's start, a level is below the knee whatever the rounding of its logarithm. */
constexpr float clearlyBelowKnee = 0.999f;

bool anyAbove (const float* values, int count, float limit) noexcept
{
    // A NaN counts as above: the formula settles it.
    int above = 0;
    for (int i = 0; i < count; ++i)
        above |= !(values[i] < limit) ? 1 : 0;
    return above != 0;
}
} // namespace

float GainCurve::gainOnChain (float x) const noexcept
{
    if (isBelowKnee (x))
        return 1.0f;

    // On the line the gain's exponent is linear in the level's logarithm: the whole part of the logarithm
    // takes the line's slope and offset, and finds the power's table, while the logarithm's short series
    // is still running, so that only the two series stay on the chain. Levels near the ends of the float
    // range, and those in the knee, take the general way.
    constexpr float largestWhole = 120.0f;
    if (x >= _LOWEST_DBA && x <= std::numeric_limits<float>::max() && !(kneeLowLin < x && x < kneeHighLin))
    {
        const auto octaves = FastMath::log2ByTableParts (x);
        const float lineSlope = chainLineA - 1.0f;
        const float whole = lineSlope * octaves.whole + chainLineB;
        if (whole > -largestWhole && whole < largestWhole)
            return FastMath::exp2ByTable (whole, lineSlope * octaves.small);
    }
    return compressedGain<FastMath::log2ByTable, FastMath::exp2ByTable> (x);
}

void GainCurve::gains (const float* levels, float* result, int count) const noexcept
{
    gains (levels, result, count, VectorKernels::widest);
}

void GainCurve::gains (const float* levels, float* result, int count, VectorUnit::Unit unit) const noexcept
{
    const auto kernel =
        unit == VectorKernels::widest ? VectorKernels::blockGains : VectorKernels::BlockGains::pick (unit);
    kernel (*this, levels, result, count);
}

void GainCurve::gains (const float* levelsA, float* resultA, const float* levelsB, float* resultB,
                       int count) const noexcept
{
    VectorKernels::pairGains (*this, levelsA, resultA, levelsB, resultB, count);
}

float GainCurve::gainAtThreshold (float x, float movedThreshold) const noexcept
{
    return movedFormula (*this, x, movedThreshold);
}

void GainCurve::gainsAtThresholds (const float* levels, const float* thresholds, float* result,
                                   int count) const noexcept
{
    gainsAtThresholds (levels, thresholds, result, count, VectorKernels::widest);
}

void GainCurve::gainsAtThresholds (const float* levels, const float* thresholds, float* result, int count,
                                   VectorUnit::Unit unit) const noexcept
{
    if (count <= 0)
        return;

    // As for a fixed threshold, a quiet block needs no logarithm: below the knee's start at the lowest
    // threshold, every level is below the knee at its own. The thresholds of a ramp run one way, so the
    // lowest is at one end.
    const float lowest = std::min (thresholds[0], thresholds[count - 1]);
    if (!anyAbove (levels, count, clearlyBelowKnee * scaleToLevel (lowest + kneeLowRel)))
    {
        std::fill (result, result + count, 1.0f);
        return;
    }

    const auto kernel =
        unit == VectorKernels::widest ? VectorKernels::movedGains : VectorKernels::MovedGains::pick (unit);
    kernel (*this, levels, thresholds, result, count);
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
    kneeLowRel = kneeHighRel = 0.0f;
    if (w >= hardKneeWidth)
    {
        // The parabola z = Q - (y - P)^2 / W meets the unity line at kneeLow and the static line at
        // kneeHigh, each with matching slope.
        const float h = rf * w * 0.25f;
        low = t - h;
        high = t + h;
        kneeLowRel = -h;
        kneeHighRel = h;
        kneeVertexInRel = (2.0f - rf) * w * 0.25f;
        kneeVertexOutRel = (1.0f - rf) * w * 0.25f;
        kneeVertexIn = t + kneeVertexInRel;
        kneeVertexOut = t + kneeVertexOutRel;
        kneeA = -1.0f / w;
    }
    // A hard knee leaves the parabola fields as they were: no level falls between equal knee limits.

    // The same in octaves: y = 1 + scalePerOctave o and a = octavesPerScale (z - 1) - log2 x.
    chainLineA = octavesPerScale * slope * scalePerOctave;
    chainLineB = octavesPerScale * (slope + offset - 1.0f);
    if (w >= hardKneeWidth)
    {
        chainKneeA = octavesPerScale * kneeA * scalePerOctave * scalePerOctave;
        chainKneeB = octavesPerScale * (kneeVertexOut - 1.0f);
        chainKneeVertex = (kneeVertexIn - 1.0f) / scalePerOctave;
    }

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
