/*
 * Designs the side-chain high-pass into its existing coefficient set, and runs a block through a
 * local copy of the coefficients and state, storing only the two state values back.
 */
#include "SideChainFilter.h"

#include "engine/ParameterCurves.h"
#include "shared/ZanConstants.h"

namespace
{
constexpr float snapLimit = 1.0e-8f;
} // namespace

SideChainFilter::SideChainFilter()
    : coefficients (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)) // passes the signal until designed
{
}

void SideChainFilter::design (float frequency, float sampleRate) noexcept
{
    if (!(sampleRate > 0.0f))
        return;

    const float f = ParameterCurves::safeFilterFrequency (frequency, sampleRate);
    // Bilinear design with Q 0.5, whose denominator is (1 + k)^2: at a quarter of the sample rate
    // k = 1 and c = 0.25, giving 0.25, -0.5, 0.25 with a1 = a2 = 0.
    const float k = std::tan (juce::MathConstants<float>::pi * f / sampleRate);
    const float k2 = k * k;
    const float c = 1.0f / (1.0f + 2.0f * k + k2);

    auto* raw = coefficients->getRawCoefficients();
    raw[0] = c;
    raw[1] = -2.0f * c;
    raw[2] = c;
    raw[3] = 2.0f * c * (k2 - 1.0f);
    raw[4] = c * (1.0f - 2.0f * k + k2);
}

void SideChainFilter::process (const float* source, float* destination, int length) noexcept
{
    auto state = load();
    for (int i = 0; i < length; ++i)
        destination[i] = state.processSample (source[i]);
    store (state);
}

void SideChainFilter::snapToZero() noexcept
{
    for (auto* v : { &s1, &s2 })
        if (!(*v < -snapLimit || *v > snapLimit))
            *v = 0.0f;
}
