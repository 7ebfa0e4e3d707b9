/*
 * The Q 0.5 high-pass design of SideChainFilter, written into any second-order coefficient set,
 * with a pass-through set to hold until the first design.
 */
#include "SideChainHighPass.h"

#include "engine/ParameterCurves.h"

#include <cmath>

namespace SideChainHighPass
{
namespace
{
constexpr int secondOrderSize = 5; // b0, b1, b2, a1, a2 (a0 normalised to 1)
} // namespace

Coefficients::Ptr makePlaceholder()
{
    return new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

void design (Coefficients& set, float frequency, float sampleRate) noexcept
{
    jassert (set.coefficients.size() == secondOrderSize);
    // A set of another size is left untouched, so the raw writes below stay within five values; a
    // zero, negative or NaN sample rate also changes nothing.
    if (set.coefficients.size() != secondOrderSize || ! (sampleRate > 0.0f))
        return;

    const float f = ParameterCurves::safeFilterFrequency (frequency, sampleRate);
    const float k = std::tan (juce::MathConstants<float>::pi * f / sampleRate);
    const float k2 = k * k;
    const float c = 1.0f / (1.0f + 2.0f * k + k2);

    auto* raw = set.getRawCoefficients();
    raw[0] = c;
    raw[1] = -2.0f * c;
    raw[2] = c;
    raw[3] = 2.0f * c * (k2 - 1.0f);
    raw[4] = c * (1.0f - 2.0f * k + k2);
}
} // namespace SideChainHighPass
