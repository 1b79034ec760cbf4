#include "Core/Analysis/Music/WideUnsigned.h"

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
    // Leading zero limbs would only multiply a zero: the same value without them.
    auto top = limbCount;
    while (top > 0 && limbSequence[top - 1] == 0)
        --top;

    long double value = 0.0L;
    for (auto i = top; i-- > 0;)
        value = value * 4294967296.0L + (long double)limbSequence[i];
    return value;
}

} // namespace sarnik
