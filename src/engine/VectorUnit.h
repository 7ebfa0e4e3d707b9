#pragma once

/** Block loops of the signal path compiled once per vector unit, the widest one the processor has chosen
    when the library loads.

    The loops are plain C++ that the compiler vectorises; each kernel is the same body compiled for another
    instruction set. None of them may contract a multiply and an add into one rounding (the build turns
    contraction off), so every unit gives the same result to the bit, and a block loop the same as its
    per-sample counterpart. On processors other than x86 the portable kernel is the only one (NEON on ARM).
*/
namespace VectorUnit
{
enum class Unit
{
    portable, // the build's baseline: SSE2 on x86-64, NEON on ARM
    avx2,
    avx512
};

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ZAN_VECTOR_UNITS_X86 1
#define ZAN_TARGET_AVX2 __attribute__ ((target ("avx2")))
#define ZAN_TARGET_AVX512 __attribute__ ((target ("avx2,avx512f,avx512vl,avx512dq,avx512bw")))
#else
#define ZAN_VECTOR_UNITS_X86 0
#endif

/** The widest unit this processor and its operating system support. */
Unit widest() noexcept;

/** Whether a unit can run here (for tests that compare the units). */
bool isAvailable (Unit unit) noexcept;

/** One kernel per unit for a force-inlined loop body `Body`: `Kernels<Body, Args...>::pick (unit)` gives the
    function to call. */
template <auto Body, typename... Args> struct Kernels
{
    using Function = void (*) (Args...) noexcept;

    static void portable (Args... args) noexcept { Body (args...); }
#if ZAN_VECTOR_UNITS_X86
    ZAN_TARGET_AVX2 static void avx2 (Args... args) noexcept
    {
        Body (args...);
    }
    ZAN_TARGET_AVX512 static void avx512 (Args... args) noexcept
    {
        Body (args...);
    }
#endif

    static Function pick (Unit unit) noexcept
    {
#if ZAN_VECTOR_UNITS_X86
        if (unit == Unit::avx512)
            return &avx512;
        if (unit == Unit::avx2)
            return &avx2;
#endif
        (void)unit;
        return &portable;
    }
};
} // namespace VectorUnit
