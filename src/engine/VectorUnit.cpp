#include "VectorUnit.h"

#include <initializer_list>

namespace VectorUnit
{
bool isAvailable (Unit unit) noexcept
{
#if ZAN_VECTOR_UNITS_X86
    // Reads what the processor and the operating system report (the compilers' run-time checks include the
    // operating system's support for the wider registers).
    __builtin_cpu_init();
    switch (unit)
    {
    case Unit::avx512:
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") &&
               __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw");
    case Unit::avx2:
        return __builtin_cpu_supports ("avx2");
    case Unit::portable:
        return true;
    }
    return false;
#else
    return unit == Unit::portable;
#endif
}

Unit widest() noexcept
{
    for (auto unit : { Unit::avx512, Unit::avx2 })
        if (isAvailable (unit))
            return unit;
    return Unit::portable;
}
} // namespace VectorUnit
