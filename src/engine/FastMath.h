#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Base-2 logarithm and power for the gain computer's per-sample path, accurate to a few parts in 1e7:
    far inside the curve's 0.001 dB budget and several times cheaper than the library's pow and log10. They
    avoid the library for the common case only; every input outside it goes to std::log2 / std::exp2, so
    zeros, denormals, infinities and NaNs behave exactly like the library functions. */
namespace FastMath
{
inline float log2 (float x) noexcept
{
    constexpr std::uint32_t smallestNormal = 0x00800000u;
    constexpr std::uint32_t infinityBits = 0x7f800000u;
    constexpr std::uint32_t invSqrt2Bits = 0x3f3504f3u; // 1/sqrt(2)

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    if (bits - smallestNormal >= infinityBits - smallestNormal) // negative, zero, denormal, inf or NaN
        return std::log2 (x);

    // Split x into 2^e * m with m in [1/sqrt(2), sqrt(2)), where the series below converges fastest.
    bits += 0x3f800000u - invSqrt2Bits;
    const auto e = (int) (bits >> 23) - 127;
    bits = (bits & 0x007fffffu) + invSqrt2Bits;
    float m;
    std::memcpy (&m, &bits, sizeof (m));

    // ln m = 2 atanh s with s = (m - 1)/(m + 1), |s| < 0.172: four terms leave an error below 1e-10.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float lnM = 2.0f * s * (1.0f + s2 * (0.33333334f + s2 * (0.2f + s2 * 0.14285715f)));
    return (float) e + lnM * 1.44269504f;
}

inline float exp2 (float a) noexcept
{
    if (! (a > -126.0f && a < 127.0f)) // results that are denormal, overflow, or NaN
        return std::exp2 (a);

    // 2^a = 2^n * 2^r with n the nearest integer and |r| <= 0.5; the Taylor series of 2^r to the seventh
    // power leaves an error below 1e-8.
    const float shifted = a + 0.5f;
    auto n = (int) shifted;
    if ((float) n > shifted)
        --n;
    const float r = a - (float) n;
    const float p = 1.0f
                    + r * (0.69314718f
                           + r * (0.24022651f
                                  + r * (0.055504109f
                                         + r * (0.0096181291f
                                                + r * (0.0013333558f + r * (0.00015403530f + r * 0.000015252734f))))));
    const auto scaleBits = (std::uint32_t) (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return p * scale;
}
} // namespace FastMath
