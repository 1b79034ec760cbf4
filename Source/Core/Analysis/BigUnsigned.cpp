/*
 * Arithmetic on unsigned integers of any size, held as 32-bit limbs with the lowest first. Results
 * pass through trim, which drops zero limbs at the top and keeps zero as a single 0 limb; compare
 * depends on that form.
 */
#include "Core/Analysis/BigUnsigned.h"

#include <algorithm>
#include <utility>

namespace sarnik
{

BigUnsigned BigUnsigned::fromUint64 (std::uint64_t value)
{
    std::vector<std::uint32_t> limbs { (std::uint32_t) value };
    // 2^32 + 5 becomes the limbs 5 and 1.
    if (value > 0xffffffffu)
        limbs.push_back ((std::uint32_t) (value >> 32));
    return trim (std::move (limbs));
}

BigUnsigned BigUnsigned::add (const BigUnsigned& a, const BigUnsigned& b)
{
    const auto& x = a.limbSequence;
    const auto& y = b.limbSequence;
    const auto count = std::max (x.size(), y.size());

    std::vector<std::uint32_t> sum;
    sum.reserve (count + 1);

    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint64_t s = carry + (i < x.size() ? x[i] : 0u) + (i < y.size() ? y[i] : 0u);
        sum.push_back ((std::uint32_t) s);
        // The sum of two limbs and a carry stays below 2^33, so the carry is 0 or 1.
        carry = s >> 32;
    }

    if (carry != 0)
        sum.push_back ((std::uint32_t) carry);

    return trim (std::move (sum));
}

BigUnsigned BigUnsigned::multiply (const BigUnsigned& a, const BigUnsigned& b)
{
    const auto& x = a.limbSequence;
    const auto& y = b.limbSequence;
    std::vector<std::uint32_t> product (x.size() + y.size(), 0u);

    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // b[j] * a[i] + carry + r[i + j] stays below 2^64: (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1.
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < y.size(); ++j)
        {
            const std::uint64_t t = (std::uint64_t) y[j] * x[i] + carry + product[i + j];
            product[i + j] = (std::uint32_t) t;
            carry = t >> 32;
        }
        // Earlier rows have not reached this limb yet, so it is assigned rather than added to.
        product[i + y.size()] = (std::uint32_t) carry;
    }

    return trim (std::move (product));
}

int BigUnsigned::compare (const BigUnsigned& a, const BigUnsigned& b) noexcept
{
    const auto& x = a.limbSequence;
    const auto& y = b.limbSequence;

    // Without zero limbs at the top, the longer number is the larger one.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;

    for (std::size_t i = x.size(); i-- > 0;)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;

    return 0;
}

BigUnsigned BigUnsigned::trim (std::vector<std::uint32_t> limbs)
{
    if (limbs.empty())
        limbs.push_back (0);

    // Stops at one limb so that zero keeps its 0.
    while (limbs.size() > 1 && limbs.back() == 0)
        limbs.pop_back();

    BigUnsigned result;
    result.limbSequence = std::move (limbs);
    return result;
}

} // namespace sarnik
