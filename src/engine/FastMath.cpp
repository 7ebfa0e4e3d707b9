#include "FastMath.h"

#include <cmath>

namespace FastMath
{
namespace
{
Tables makeTables() noexcept
{
    Tables t{};
    constexpr int logSize = 1 << Tables::logBits;
    for (int j = 0; j < logSize; ++j)
    {
        const double centre = 1.0 + ((double)j + 0.5) / logSize;
        t.logCentreInverse[j] = (float)(1.0 / centre);
        // The logarithm of the rounded inverse, not of the centre: the rounding then cancels out.
        t.logCentre[j] = (float)-std::log2 ((double)t.logCentreInverse[j]);
    }
    constexpr int expSize = 1 << Tables::expBits;
    for (int j = 0; j < expSize; ++j)
        t.powerOfFraction[j] = (float)std::exp2 ((double)j / expSize);
    return t;
}
} // namespace

const Tables tables = makeTables();
} // namespace FastMath
