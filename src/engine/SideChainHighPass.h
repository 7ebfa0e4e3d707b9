#pragma once

#include <juce_dsp/juce_dsp.h>

/** The side-chain high-pass: a second-order Butterworth-style design with Q 0.5, written into an existing
    coefficient set so that a frequency change on the audio thread allocates nothing (the framework's
    makeHighPass builds a new set on the heap). */
namespace SideChainHighPass
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

/** A second-order set that passes the signal unchanged; its size fixes the filter's order, so writing a
    design into it later never makes the filter reallocate its state. */
Coefficients::Ptr makePlaceholder();

/** Writes the high-pass for `frequency` at `sampleRate` into `set`, which must be second order. The
    frequency is kept just below half the sample rate, where the design would turn unstable. */
void design (Coefficients& set, float frequency, float sampleRate) noexcept;
} // namespace SideChainHighPass
