#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/** The side-chain high-pass of one channel: a second-order filter in transposed direct form II with the
    framework's coefficient set and the same arithmetic as `juce::dsp::IIR::Filter<float>`.

    Unlike the framework's filter, its state is open: the processor's block loops keep it in registers next
    to the gain computer, and the processor resets a state that a NaN or infinite input made non-finite.
    The design is written into the existing coefficient set, so a frequency change allocates nothing (the
    framework's makeHighPass builds a new set on the heap).
*/
class SideChainFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    SideChainFilter();

    /** Designs the high-pass (Q 0.5) for `frequency` into the coefficient set. The frequency is kept just
        below half the sample rate, where the design would turn unstable. Audio thread. */
    void design (float frequency, float sampleRate) noexcept;

    /** The filter's registers, loaded into a block loop and stored back after it. */
    struct State
    {
        float b0, b1, b2, a1, a2;
        float s1, s2;

        forcedinline float processSample (float x) noexcept
        {
            const float y = x * b0 + s1;
            s1 = x * b1 - y * a1 + s2;
            s2 = x * b2 - y * a2;
            return y;
        }
    };

    State load() const noexcept
    {
        const auto* c = coefficients->getRawCoefficients();
        return { c[0], c[1], c[2], c[3], c[4], s1, s2 };
    }

    void store (const State& state) noexcept
    {
        s1 = state.s1;
        s2 = state.s2;
    }

    float processSample (float x) noexcept
    {
        auto state = load();
        const float y = state.processSample (x);
        store (state);
        return y;
    }

    /** Filters `length` samples from `source` into `destination` (which may be the same memory). */
    void process (const float* source, float* destination, int length) noexcept;

    /** Every state value not below -1e-8 and not above 1e-8 becomes 0 (as the framework's snapToZero). */
    void snapToZero() noexcept;

    void reset() noexcept { s1 = s2 = 0.0f; }

    bool isStateFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }

    /** The coefficient set: b0, b1, b2, a1, a2 with a0 normalised to 1. Second order from construction. */
    Coefficients::Ptr coefficients;

private:
    float s1 = 0.0f, s2 = 0.0f;
};
