/*
 * Tests a number kept as base 4294967296 limbs, lowest first, for zero and approximates it in
 * floating point.
 */
#include "Core/Analysis/WideUnsigned.h"

#include <cmath>

namespace sarnik
{

bool WideUnsigned::isZero() const noexcept
{
    for (const auto limb : limbSequence)
        if (limb != 0)
            return false;
    return true;
}

long double WideUnsigned::approximate() const noexcept
{
    long double value = 0.0L;
    // Limbs 5, 1 give 1 * 4294967296 + 5.
    for (std::size_t i = limbCount; i-- > 0;)
        value = value * 4294967296.0L + (long double)limbSequence[i];
    return value;
}

} // namespace sarnik
