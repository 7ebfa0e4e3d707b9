/*
 * Checks the side-chain high-pass filter in four ways: its coefficients against the second-order
 * high-pass formula with Q of 0.5 and against JUCE's own design, its sample and block processing
 * against JUCE's IIR filter, its stability at cutoffs at or above half the sample rate, and its
 * clearing of near-zero and non-finite state. Every test designs a fresh filter before feeding it
 * samples.
 */
#include "engine/SideChainFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle (the stability triangle). */
bool isStable (const float* c)
{
    // The raw coefficients are b0, b1, b2, a1, a2 with a0 normalised to 1, as the expected array
    // in the design test also lays them out, so indices 3 and 4 are the feedback terms.
    const float a1 = c[3], a2 = c[4];
    return std::abs (a2) < 1.0f && std::abs (a1) < 1.0f + a2;
}
} // namespace

TEST (DspSideChainFilter, DesignIsTheQHalfHighPass)
{
    struct Case
    {
        float frequency, sampleRate;
    };
    const Case cases[] = { { 15.0f, 48000.0f }, { 1000.0f, 44100.0f }, { 20000.0f, 96000.0f }, { 15.1f, 8000.0f } };
    for (const auto& k : cases)
    {
        SideChainFilter filter;
        filter.design (k.frequency, k.sampleRate);

        // t prewarps the cutoff; with Q of 0.5 the denominator 1 + t/Q + t² is (1 + t)², so c is
        // 1/(1 + t)² and a2 is c(1 - t)².
        const double t = std::tan (juce::MathConstants<double>::pi * k.frequency / k.sampleRate);
        const double c = 1.0 / (1.0 + 2.0 * t + t * t);
        const double expected[] = { c, -2.0 * c, c, 2.0 * c * (t * t - 1.0), c * (1.0 - 2.0 * t + t * t) };
        const auto* raw = filter.coefficients->getRawCoefficients();
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (raw[i], expected[i], 1e-5) << k.frequency << " Hz, coefficient " << i;

        // The framework's own design of the same filter agrees.
        auto framework = juce::dsp::IIR::Coefficients<float>::makeHighPass (k.sampleRate, k.frequency, 0.5f);
        // Exact equality, not a tolerance: the design must reproduce the framework's float
        // arithmetic bit for bit.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (raw[i], framework->getRawCoefficients()[i]) << k.frequency << " Hz, coefficient " << i;
    }
}

TEST (DspSideChainFilter, FiltersLikeTheFrameworksFilter)
{
    SideChainFilter ours;
    ours.design (250.0f, 48000.0f);
    juce::dsp::IIR::Filter<float> framework (juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, 250.0f, 0.5f));

    juce::Random random (7);
    for (int i = 0; i < 4096; ++i)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        // Exact per-sample equality over 4096 uniform samples in [-1, 1), so state updates must
        // match the framework's order of operations too.
        ASSERT_EQ (ours.processSample (x), framework.processSample (x)) << i;
    }

    // The block form is the same arithmetic.
    SideChainFilter block;
    block.design (250.0f, 48000.0f);
    float data[64];
    for (int i = 0; i < 64; ++i)
        data[i] = std::sin ((float)i * 0.3f);
    float expected[64];
    SideChainFilter single;
    single.design (250.0f, 48000.0f);
    for (int i = 0; i < 64; ++i)
        expected[i] = single.processSample (data[i]);
    // Input and output are the same buffer, so block processing must work in place.
    block.process (data, data, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (data[i], expected[i]) << i;
}

TEST (DspSideChainFilter, FrequenciesAtOrAboveHalfTheSampleRateStayStable)
{
    struct Case
    {
        float frequency, sampleRate;
    };
    const Case cases[] = {
        { 20000.0f, 32000.0f }, { 22050.0f, 44100.0f }, { 20000.0f, 22050.0f }, { 16000.0f, 32000.0f }
    };
    for (const auto& k : cases)
    {
        SideChainFilter filter;
        filter.design (k.frequency, k.sampleRate);
        // Coefficient stability alone is checked first; the noise run then confirms the output
        // stays bounded, under 10 for input within ±1.
        EXPECT_TRUE (isStable (filter.coefficients->getRawCoefficients())) << k.frequency << " Hz at " << k.sampleRate;

        juce::Random random (3);
        float peak = 0.0f;
        for (int i = 0; i < 48000; ++i)
            peak = std::max (peak, std::abs (filter.processSample (random.nextFloat() * 2.0f - 1.0f)));
        EXPECT_LT (peak, 10.0f) << k.frequency << " Hz at " << k.sampleRate;
    }
}

TEST (DspSideChainFilter, SnapAndResetClearWhatMustNotLinger)
{
    SideChainFilter filter;
    filter.design (1000.0f, 48000.0f);

    // A 1e-9 input leaves the state near zero but not at it; after snapToZero, a zero input must
    // give exactly zero.
    filter.processSample (1.0e-9f);
    filter.snapToZero();
    EXPECT_EQ (filter.processSample (0.0f), 0.0f) << "states within 1e-8 of zero are snapped";

    // An infinite input leaves the state non-finite until reset clears it.
    filter.processSample (std::numeric_limits<float>::infinity());
    EXPECT_FALSE (filter.isStateFinite());
    filter.reset();
    EXPECT_TRUE (filter.isStateFinite());
    // With the state cleared, the first output is the input times b0 alone.
    EXPECT_EQ (filter.processSample (0.5f), 0.5f * filter.coefficients->getRawCoefficients()[0]);
}
