#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

/** Base-2 logarithm and power for the gain computer, accurate to a few parts in 1e7: far inside the
    curve's 0.001 dB budget and several times cheaper than the library's pow and log10. Both are free of
    branches and calls, so that a loop over a block of levels vectorises. Each has a domain; the gain
    computer keeps its arguments inside it. */
namespace FastMath
{
/** `condition ? ifTrue : ifFalse` as bit masks: the compiler keeps it free of branches (a ternary on a
    float comparison may become one, which stops a loop from vectorising). */
forcedinline float select (bool condition, float ifTrue, float ifFalse) noexcept
{
    std::uint32_t t, f;
    std::memcpy (&t, &ifTrue, sizeof (t));
    std::memcpy (&f, &ifFalse, sizeof (f));
    const std::uint32_t mask = 0u - (std::uint32_t)condition;
    const std::uint32_t bits = (t & mask) | (f & ~mask);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

/** log2 of a positive, normal, finite x. */
forcedinline float log2 (float x) noexcept
{
    constexpr std::uint32_t invSqrt2Bits = 0x3f3504f3u; // 1/sqrt(2)

    // Split x into 2^e * m with m in [1/sqrt(2), sqrt(2)), where the series below converges fastest.
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits += 0x3f800000u - invSqrt2Bits;
    const auto e = (int)(bits >> 23) - 127;
    bits = (bits & 0x007fffffu) + invSqrt2Bits;
    float m;
    std::memcpy (&m, &bits, sizeof (m));

    // ln m = 2 atanh s with s = (m - 1)/(m + 1), |s| < 0.172: three terms fitted to the interval leave an
    // error below 4e-8. Taken to octaves, log2 m = s k0 + s^3 (k1 + k2 s^2): the terms run side by side
    // rather than nested, which shortens the chain from the division to the result.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float k0 = 2.88539008f, k1 = 0.96160570f, k2 = 0.59565243f;
    return (float)e + (s * k0 + (s * s2) * (k1 + s2 * k2));
}

/** Tables of the latency-short forms below, filled when the library loads. */
struct Tables
{
    static constexpr int logBits = 7; // mantissa bits that index the logarithm's table
    static constexpr int expBits = 6; // fraction bits of the exponent that index the power's table

    float logCentreInverse[1 << logBits]; // 1 / c for the centre c of each mantissa interval
    float logCentre[1 << logBits];        // log2 c
    float powerOfFraction[1 << expBits];  // 2^(j / 64)
};
extern const Tables tables;

/** log2 x in two parts, `whole + small`: the table's part, ready as soon as the table is read, and the
    short series, |small| < 0.006. A chain that goes on from the logarithm linearly can carry the whole part
    alongside the series instead of behind it. */
struct Log2Parts
{
    float whole;
    float small;
};

/** log2 of a positive, normal, finite x in its two parts; `log2ByTable` adds them up. */
forcedinline Log2Parts log2ByTableParts (float x) noexcept
{
    constexpr int mantissaBits = 23;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto e = (int)(bits >> mantissaBits) - 127;
    const auto j = (bits >> (mantissaBits - Tables::logBits)) & ((1u << Tables::logBits) - 1u);
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));

    // m = c (1 + r) with |r| < 1/256: the series of log2(1 + r) to the fourth power leaves an error below
    // 1e-10. In Estrin's form, whose terms run side by side.
    const float r = m * tables.logCentreInverse[j] - 1.0f;
    const float r2 = r * r;
    const float small = (r * 1.44269504f + r2 * (-0.72134752f + r * 0.48089835f)) + r2 * r2 * -0.36067376f;
    return { (float)e + tables.logCentre[j], small };
}

/** log2 of a positive, normal, finite x, as `log2` but with a table in place of the division and most of
    the series: about half the latency, for the serial chains where latency is the cost. */
forcedinline float log2ByTable (float x) noexcept
{
    const auto parts = log2ByTableParts (x);
    return parts.whole + parts.small;
}

/** 2^(whole + small) for a sum in [-126, 127) and |small| < 0.07, as `exp2` but with a table of 2^(j / 64)
    in place of most of the series. The table is found from the whole part alone, so that it is ready
    before the small part arrives. */
forcedinline float exp2ByTable (float whole, float small) noexcept
{
    // whole + 1.5 * 2^17 rounds it to the nearest 64th: the low bits count 64ths, and the rest r, with the
    // small part, lies within +-0.08, where the series of 2^r to the fourth power leaves an error below 1e-9.
    constexpr float roundToFraction = 196608.0f;
    const float shifted = whole + roundToFraction;
    std::int32_t count;
    std::memcpy (&count, &shifted, sizeof (count));
    std::int32_t magicBits;
    std::memcpy (&magicBits, &roundToFraction, sizeof (magicBits));
    count -= magicBits;
    const auto scaleBits = (std::uint32_t) ((count >> Tables::expBits) + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    const float power = tables.powerOfFraction[count & ((1 << Tables::expBits) - 1)] * scale;

    const float r = (whole - (shifted - roundToFraction)) + small;
    const float r2 = r * r;
    const float p = ((1.0f + r * 0.69314718f) + r2 * (0.24022651f + r * 0.055504109f)) + r2 * r2 * 0.0096181291f;
    return p * power;
}

/** 2^a for a in [-126, 127), with the latency of `exp2ByTable`. */
forcedinline float exp2ByTable (float a) noexcept
{
    return exp2ByTable (a, 0.0f);
}

/** 2^a for a in [-126, 127). Any other a gives a meaningless but harmless value (no conversion overflows). */
forcedinline float exp2 (float a) noexcept
{
    // 2^a = 2^n * 2^r with n the nearest integer and |r| <= 0.5: adding 1.5 * 2^23 rounds a to n and leaves
    // n in the low bits. A polynomial of the fifth degree fitted to 2^r leaves a relative error below 1e-7.
    constexpr float roundToWhole = 12582912.0f;
    const float shifted = a + roundToWhole;
    const float r = a - (shifted - roundToWhole);
    // The terms in pairs (Estrin's form): three short chains side by side instead of one of five steps.
    const float r2 = r * r;
    const float p = 1.0f + ((r * 0.69314698f + r2 * (0.24022242f + r * 0.055507338f))
                            + (r2 * r2) * (0.0096715129f + r * 0.0013264724f));
    std::uint32_t n, magic;
    std::memcpy (&n, &shifted, sizeof (n));
    std::memcpy (&magic, &roundToWhole, sizeof (magic));
    const std::uint32_t scaleBits = (n - magic + 127u) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return p * scale;
}
} // namespace FastMath
