#pragma once

#include "engine/FastMath.h"
#include "engine/VectorUnit.h"
#include "shared/ZanConstants.h"

#include <atomic>
#include <cmath>
#include <limits>

/** The static curve on the normalised level scale y = 1 + dBFS / 96: threshold, ratio (negative ratios and
    10000 for infinity included) and a quadratic soft knee, with everything the evaluation needs prepared.

    A plain value: whoever prepares one owns it. The audio thread keeps the one it processes with; `gain` and
    `gains` are the one evaluation of the curve, which the processor, the tests, the benchmarks and the
    editor's threshold line all call.
*/
struct GainCurve
{
    /** What the curve is prepared from: T on the level scale, R, and the "05. Knee" value. */
    float threshold = 1.0f;
    float ratio = 1.0f;
    float kneeKnob = 0.0f;

    /** Derived from the ratio and the knee by `verifyMaxKnee`. */
    float invRatio = 1.0f;
    float ratioFactor = 0.0f;
    float kneeScale = 1.0f;
    float kneeWidth = 0.0f;

    /** Derived from all of them by `prepCoefficients`. */
    float kneeLow = 1.0f;
    float kneeHigh = 1.0f;
    float kneeLowLin = 1.0f;
    float kneeHighLin = 1.0f;
    float kneeA = 0.0f;
    float kneeVertexIn = 0.0f;
    float kneeVertexOut = 0.0f;
    float slope = 1.0f;
    float offset = 0.0f;

    /** The knee's limits and vertex relative to the threshold: they depend on ratio and knee alone, so that a
        moving threshold only shifts the curve along the level scale. */
    float kneeLowRel = 0.0f;
    float kneeHighRel = 0.0f;
    float kneeVertexInRel = 0.0f;
    float kneeVertexOutRel = 0.0f;

    /** The line and the knee as exponents of the gain in octaves: the line a = chainLineA o + chainLineB
        - log2 x and the knee a = chainKneeA (o - chainKneeVertex)^2 + chainKneeB - log2 x, with o = log2 x
        held at -96 dBFS from below. */
    float chainLineA = 0.0f;
    float chainLineB = 0.0f;
    float chainKneeA = 0.0f;
    float chainKneeB = 0.0f;
    float chainKneeVertex = 0.0f;

    /** A curve prepared for a threshold on the level scale, a ratio and a knee value. */
    static GainCurve prepared (float threshold, float ratio, float kneeKnob) noexcept;

    /** Takes a new ratio and knee value: `invRatio`, `ratioFactor`, `kneeScale` and the knee width. Call
        `prepCoefficients` after it. */
    void setShape (float newRatio, float newKneeKnob) noexcept;

    /** Derives `invRatio`, `ratioFactor` and `kneeScale` from the ratio. */
    void verifyMaxKnee() noexcept;

    /** Derives the knee limits, the knee parabola and the line from the threshold, the ratio terms and the
        knee width. A threshold ramp calls it for every sample. */
    void prepCoefficients() noexcept;

    /** The static gain (output over input amplitude) for a linear level. */
    forcedinline float gain (float x) const noexcept
    {
        // Most levels lie below the knee; only the others pay for a logarithm and a power.
        if (isBelowKnee (x))
            return 1.0f;
        return compressedGain (x);
    }

    /** The static gain for a serial chain (feedback, where each level waits for the gain before it): the
        same curve as `gain` with the shortest latency, equal to it within rounding. */
    float gainOnChain (float x) const noexcept;

    /** The static gains of a block of levels, identical to `gain` level by level. Runs on the widest vector
        unit the processor has. */
    void gains (const float* levels, float* result, int count) const noexcept;

    /** The static gain of a level with the curve moved to another threshold (on the level scale), as a
        threshold ramp moves it sample by sample; the knee and the line keep their shape. */
    float gainAtThreshold (float x, float movedThreshold) const noexcept;

    /** The static gains of a block of levels, each with its own threshold; identical to `gainAtThreshold`
        level by level. The thresholds run one way through the block, as a ramp's do. */
    void gainsAtThresholds (const float* levels, const float* thresholds, float* result, int count) const noexcept;

    /** `gains` for two blocks of the same length, as a stereo track's two channels have: in one call, so
        that the setup of a short block runs once. */
    void gains (const float* levelsA, float* resultA, const float* levelsB, float* resultB, int count) const noexcept;

    /** `gains` and `gainsAtThresholds` on a given vector unit, for tests that compare the units. */
    void gains (const float* levels, float* result, int count, VectorUnit::Unit unit) const noexcept;
    void gainsAtThresholds (const float* levels, const float* thresholds, float* result, int count,
                            VectorUnit::Unit unit) const noexcept;

    /** Maps a level-scale value (1 + dBFS / 96) to a linear amplitude. */
    static float scaleToLevel (float scaleValue) noexcept;

private:
    forcedinline bool isBelowKnee (float x) const noexcept { return (x < kneeHighLin) & !(kneeLowLin < x); }

    /** The gain inside the knee and on the line. */
    float compressedGain (float x) const noexcept;
    template <float (*Log2) (float), float (*Exp2) (float)> float compressedGain (float x) const noexcept;

    /** The curve above the start of the knee, without branches (see the definition). */
    static float formula (const GainCurve& curve, float x) noexcept;

    /** The curve moved to threshold t, below the knee included, without branches. */
    static float movedFormula (const GainCurve& curve, float x, float t) noexcept;

    static void gainsLoop (const GainCurve& curve, const float* levels, float* result, int count) noexcept;

    /** One level of `commonGainsLoop`: raises `missed` for a compressed level it could not take. */
    static float commonGain (const GainCurve& c, float x, int& missed) noexcept;

    /** `gainsLoop` for the levels a signal has, without the guards for the ends of the float range: counts
        in `outside` the compressed levels it could not take, whose results the caller must not use. */
    static void commonGainsLoop (const GainCurve& curve, const float* levels, float* result, int count,
                                 int& outside) noexcept;

    /** How many levels of a block the knee or the line takes (a NaN among them). */
    static int countCompressed (const GainCurve& curve, const float* levels, int count) noexcept;

    /** A block's gains given that count: unity for a block below the knee, else `commonGainsLoop`, and
        `gainsLoop` where that could not take every level. */
    static void compressedBlockGains (const GainCurve& curve, const float* levels, float* result, int count,
                                      int compressed) noexcept;

    /** The whole of `gains`. */
    static void blockGains (const GainCurve& curve, const float* levels, float* result, int count) noexcept;

    /** `blockGains` for two blocks, in one loop where both have compressed levels. */
    static void pairGains (const GainCurve& curve, const float* levelsA, float* resultA, const float* levelsB,
                           float* resultB, int count) noexcept;

    static void movedGainsLoop (const GainCurve& curve, const float* levels, const float* thresholds, float* result,
                                int count) noexcept;

    /** The loops above compiled for each vector unit. */
    struct VectorKernels;
};

/** Attack, hold and release state of the gain computer. Audio thread only, except `holdSamples`. */
struct Follower_ALG
{
    float gainState[2]{ 1.0f, 1.0f };
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float coefNumerator = DI_DEF;
    float attackTime = 0.0f;
    float releaseTime = 0.0f;
    int holdCounter[2]{ 0, 0 };
    std::atomic<int> holdSamples{ 0 };

    /** One-pole coefficient exp(k / (t * 0.001 * fs)) for a time t in ms; 0 below 0.001 ms. */
    static float coefficient (float numerator, float timeMs, float sampleRate) noexcept;

    /** Hold length in samples: whole milliseconds only, rounded to the nearest sample. */
    static int holdLength (float holdMs, float sampleRate) noexcept;

    /** The ballistics' settings, read once for a run of samples. */
    struct Settings
    {
        float attack;
        float release;
        int holdLength;

        forcedinline float advance (float staticGain, float& state, int& hold) const noexcept
        {
            return Follower_ALG::advance (staticGain, state, hold, attack, release, holdLength);
        }
    };

    Settings settings() const noexcept
    {
        return { attackCoef, releaseCoef, holdSamples.load (std::memory_order_relaxed) };
    }

    /** One ballistics step of a channel whose smoothed gain is `state` and hold count `hold`.
        Taking the state by reference lets the processor's block loops keep it in registers. */
    forcedinline static float advance (float staticGain, float& state, int& hold, float attack, float release,
                                       int holdLength) noexcept
    {
        constexpr float maxGainState = 1000.0f;
        const float s = state;

        float next = s;
        if (staticGain >= s)
        {
            if (hold > 0)
                --hold;
            else if (s < 1.0f) // a gain that has come back to unity stays there
                next = (s - staticGain) * release + staticGain;
        }
        else
        {
            // Also taken by a NaN gain, which the clamp below turns into unity.
            next = (s - staticGain) * attack + staticGain;
            hold = holdLength;
        }

        if (!(next <= maxGainState) || std::isinf (next))
            next = 1.0f;
        else if (next < 0.0f)
            next = 0.0f;

        state = next;
        return next;
    }
};

/** The gain computer: the static curve followed by one-pole attack and release with a hold period.

    The ratio and the knee are settings that the parameter listeners publish from their own thread; the curve
    itself belongs to the audio thread alone, which prepares it from a consistent set of settings at the top
    of a block (`refreshCurve`) and moves its threshold sample by sample during a threshold ramp. No other
    thread ever writes a prepared value, so no preparation can mix the fields of two settings.
*/
class Compressor_ALG
{
public:
    Compressor_ALG() noexcept;

    /** The per-sample entry: static gain of the level through the channel's ballistics. Audio thread only. */
    float calcAttenuatorGR (const float& level, const int& channel) noexcept;

    /** The static gain of a linear level on the curve the audio thread uses. Audio thread only. */
    float pCompressor (const float& level) const noexcept { return curve.gain (level); }

    /** Publishes a ratio or a knee value (any thread): stores it, then raises `curveChanged`. */
    void publishRatio (float ratio) noexcept;
    void publishKnee (float kneeKnob) noexcept;

    /** Audio thread: prepares the curve from the published ratio and knee when either changed. */
    void refreshCurve() noexcept;

    /** Audio thread: moves the curve to a threshold on the level scale. */
    void setThreshold (float threshold) noexcept;

    float (Compressor_ALG::*calcAttenuator) (const float&, const int&) noexcept = &Compressor_ALG::calcAttenuatorGR;

    /** The threshold the curve uses now, for readers on other threads. Written by the audio thread. */
    std::atomic<float> curveThreshold{ 1.0f };
    /** The published ratio (10000 stands for infinity) and knee value. */
    std::atomic<float> curveRatio{ 1.0f };
    std::atomic<float> kneeKnob{ 0.0f };
    /** Raised after a ratio or knee value was published, consumed by `refreshCurve`. */
    std::atomic<bool> curveChanged{ true };

    Follower_ALG follower;

    /** The prepared curve. Audio thread only. */
    GainCurve curve;
};

inline float Compressor_ALG::calcAttenuatorGR (const float& level, const int& channel) noexcept
{
    return follower.settings().advance (curve.gain (level), follower.gainState[channel], follower.holdCounter[channel]);
}
