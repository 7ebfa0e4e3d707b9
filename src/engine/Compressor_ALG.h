#pragma once

#include "engine/FastMath.h"
#include "shared/ZanConstants.h"

#include <atomic>
#include <cmath>
#include <limits>

/** The static curve as plain numbers: what `Compressor_ALG::prepCoefficients` prepared, read once.

    The audio thread keeps one of these and refreshes it only when the curve changes, so the per-sample path
    loads no atomics. `gain` and `gains` are the one evaluation of the curve: the processor, the tests, the
    benchmarks and the editor's threshold line all call them.
*/
struct GainCurve
{
    float kneeLowLin = 1.0f;
    float kneeHighLin = 1.0f;
    float kneeA = 0.0f;
    float kneeVertexIn = 0.0f;
    float kneeVertexOut = 0.0f;
    float slope = 1.0f;
    float offset = 0.0f;

    /** The static gain (output over input amplitude) for a linear level. */
    forcedinline float gain (float x) const noexcept
    {
        // Most levels lie below the knee; only the others pay for a logarithm and a power.
        if (isBelowKnee (x))
            return 1.0f;
        return compressedGain (x);
    }

    /** The static gains of a block of levels, identical to `gain` level by level. */
    void gains (const float* levels, float* result, int count) const noexcept;

private:
    forcedinline bool isBelowKnee (float x) const noexcept { return (x < kneeHighLin) & !(kneeLowLin < x); }

    /** The gain inside the knee and on the line. */
    float compressedGain (float x) const noexcept;

    /** The curve above the start of the knee, without branches (see the definition). */
    static float formula (const GainCurve& curve, float x) noexcept;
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

/** The gain computer: a static curve on the normalised level scale y = 1 + dBFS / 96 (threshold, ratio,
    quadratic soft knee) followed by one-pole attack and release with a hold period.

    The curve fields are atomics because the parameter listeners prepare them on their own thread while a
    threshold ramp prepares them on the audio thread. Each preparation ends by raising `curveChanged`; the
    audio thread then copies the fields into `curve` at the start of its next block, so a preparation that
    overlapped a block is corrected one block later.
*/
class Compressor_ALG
{
public:
    Compressor_ALG() noexcept;

    /** The per-sample entry: static gain of the level through the channel's ballistics, with `curve`.
        Audio thread only. */
    float calcAttenuatorGR (const float& level, const int& channel) noexcept;

    /** The static gain of a linear level on the curve as the atomics hold it now. Any thread. */
    float pCompressor (const float& level) const noexcept;

    /** Derives `invRatio`, `ratioFactor` and `kneeScale` from `curveRatio`. */
    void verifyMaxKnee() noexcept;

    /** Derives the knee limits, the knee parabola and the line, then raises `curveChanged`. */
    void prepCoefficients() noexcept;

    /** The curve fields as they are now. */
    GainCurve currentCurve() const noexcept;

    /** Audio thread: takes a fresh copy of the curve into `curve`. */
    void refreshCurve() noexcept { curve = currentCurve(); }

    /** Maps a level-scale value (1 + dBFS / 96) to a linear amplitude. */
    static float scaleToLevel (float scaleValue) noexcept;

    float (Compressor_ALG::*calcAttenuator) (const float&, const int&) noexcept = &Compressor_ALG::calcAttenuatorGR;

    std::atomic<float> curveThreshold{ 1.0f };
    std::atomic<float> curveRatio{ 1.0f };
    std::atomic<float> kneeWidth{ 0.0f };
    std::atomic<float> kneeKnob{ 0.0f };
    std::atomic<float> kneeVertexIn{ 0.0f };
    std::atomic<float> kneeVertexOut{ 0.0f };
    std::atomic<float> kneeLow{ 1.0f };
    std::atomic<float> kneeHigh{ 1.0f };
    std::atomic<float> kneeLowLin{ 1.0f };
    std::atomic<float> kneeHighLin{ 1.0f };
    std::atomic<float> invRatio{ 1.0f };
    std::atomic<float> ratioFactor{ 0.0f };
    std::atomic<float> kneeA{ 0.0f };
    std::atomic<float> kneeB{ 0.0f };
    std::atomic<float> kneeC{ 0.0f };
    std::atomic<float> kneeScale{ 1.0f };
    std::atomic<float> slope{ 1.0f };
    std::atomic<float> offset{ 0.0f };

    Follower_ALG follower;

    /** Raised by every preparation, consumed by the audio thread when it refreshes `curve`. */
    std::atomic<bool> curveChanged{ true };
    /** The audio thread's copy of the curve. */
    GainCurve curve;
};

inline float Compressor_ALG::calcAttenuatorGR (const float& level, const int& channel) noexcept
{
    return Follower_ALG::advance (curve.gain (level), follower.gainState[channel], follower.holdCounter[channel],
                                  follower.attackCoef, follower.releaseCoef,
                                  follower.holdSamples.load (std::memory_order_relaxed));
}
