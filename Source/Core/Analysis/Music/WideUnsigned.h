#pragma once

// Exact non-negative integers of up to 256 bits held on the stack, for the key
// detection: sums, differences and products without an allocation per step.
// The caller proves that its values stay below 2^256; beyond that the results
// wrap.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sarnik
{

/** A non-negative integer below 2^256 as eight 32-bit limbs, least significant
    first. All limbs are always present, so equal values have equal limbs. */
class WideUnsigned
{
public:
    static constexpr std::size_t limbCount = 8;
    using Limbs = std::array<std::uint32_t, limbCount>;

    /** Zero. */
    constexpr WideUnsigned() = default;

    static constexpr WideUnsigned fromUint64 (std::uint64_t value) noexcept
    {
        WideUnsigned result;
        result.limbSequence[0] = (std::uint32_t)value;
        result.limbSequence[1] = (std::uint32_t) (value >> 32);
        return result;
    }

    /** a + b, modulo 2^256. */
    static WideUnsigned add (const WideUnsigned& a, const WideUnsigned& b) noexcept
    {
        WideUnsigned sum;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limbCount; ++i)
        {
            const std::uint64_t s = carry + a.limbSequence[i] + b.limbSequence[i];
            sum.limbSequence[i] = (std::uint32_t)s;
            carry = s >> 32;
        }
        return sum;
    }

    /** a - b for a >= b; modulo 2^256 otherwise. */
    static WideUnsigned subtract (const WideUnsigned& a, const WideUnsigned& b) noexcept
    {
        WideUnsigned difference;
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < limbCount; ++i)
        {
            const std::uint64_t taken = (std::uint64_t)b.limbSequence[i] + borrow;
            const std::uint64_t have = a.limbSequence[i];
            difference.limbSequence[i] = (std::uint32_t) (have - taken);
            borrow = have < taken ? 1 : 0;
        }
        return difference;
    }

    /** a * b, modulo 2^256. */
    static WideUnsigned multiply (const WideUnsigned& a, const WideUnsigned& b) noexcept
    {
        // Limbs at or above 2^256 are never formed; zero limbs of a are skipped,
        // which keeps the products of small numbers cheap.
        WideUnsigned product;
        for (std::size_t i = 0; i < limbCount; ++i)
        {
            const std::uint64_t x = a.limbSequence[i];
            if (x == 0)
                continue;

            // x * y + carry + r stays below 2^64: (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1.
            std::uint64_t carry = 0;
            for (std::size_t j = 0; i + j < limbCount; ++j)
            {
                const std::uint64_t t = x * b.limbSequence[j] + carry + product.limbSequence[i + j];
                product.limbSequence[i + j] = (std::uint32_t)t;
                carry = t >> 32;
            }
        }
        return product;
    }

    /** a * b for a 64-bit b, modulo 2^256; cheaper than the full product. */
    static WideUnsigned multiply (const WideUnsigned& a, std::uint64_t b) noexcept
    {
        WideUnsigned product;
        const std::uint64_t low = (std::uint32_t)b;
        const std::uint64_t high = b >> 32;

        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limbCount; ++i)
        {
            const std::uint64_t t = (std::uint64_t)a.limbSequence[i] * low + carry;
            product.limbSequence[i] = (std::uint32_t)t;
            carry = t >> 32;
        }

        if (high != 0)
        {
            carry = 0;
            for (std::size_t i = 0; i + 1 < limbCount; ++i)
            {
                const std::uint64_t t = (std::uint64_t)a.limbSequence[i] * high + carry + product.limbSequence[i + 1];
                product.limbSequence[i + 1] = (std::uint32_t)t;
                carry = t >> 32;
            }
        }
        return product;
    }

    /** -1 when a < b, 0 when equal, 1 when a > b. */
    static int compare (const WideUnsigned& a, const WideUnsigned& b) noexcept
    {
        for (std::size_t i = limbCount; i-- > 0;)
            if (a.limbSequence[i] != b.limbSequence[i])
                return a.limbSequence[i] < b.limbSequence[i] ? -1 : 1;
        return 0;
    }

    bool isZero() const noexcept;

    /** The nearest long double, or close to it: for estimates only, never for a decision. */
    long double approximate() const noexcept;

    const Limbs& limbs() const noexcept { return limbSequence; }

private:
    Limbs limbSequence{};
};

} // namespace sarnik
