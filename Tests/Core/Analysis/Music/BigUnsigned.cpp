/*
 * Adds, multiplies and compares non-negative integers of unbounded size, and derives a key score
 * from them without rounding. Sums and products are built in a plain limb vector and handed to
 * trim, which restores the single form per value that compare depends on. The score function turns
 * weights, profile and tonic into six integers, then bisects for the largest score that still
 * satisfies an inequality between them, so it needs no division or square root of big numbers.
 */
#include "Core/Analysis/Music/BigUnsigned.h"

#include <algorithm>
#include <utility>

namespace sarnik::test
{

BigUnsigned BigUnsigned::fromUint64 (std::uint64_t value)
{
    std::vector<std::uint32_t> limbs { (std::uint32_t) value };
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
        // At most 2 (2^32 - 1) + 1 = 2^33 - 1, so the 64-bit sum cannot wrap and the carry is 0 or
        // 1.
        const std::uint64_t s = carry + (i < x.size() ? x[i] : 0u) + (i < y.size() ? y[i] : 0u);
        sum.push_back ((std::uint32_t) s);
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
        // Plain assignment is enough: earlier rows reached only index i - 1 + y.size(), so this
        // slot is still 0.
        product[i + y.size()] = (std::uint32_t) carry;
    }

    return trim (std::move (product));
}

int BigUnsigned::compare (const BigUnsigned& a, const BigUnsigned& b) noexcept
{
    const auto& x = a.limbSequence;
    const auto& y = b.limbSequence;

    // Deciding by length is valid only because neither side has zero limbs on top.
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

    while (limbs.size() > 1 && limbs.back() == 0)
        limbs.pop_back();

    BigUnsigned result;
    result.limbSequence = std::move (limbs);
    return result;
}

namespace
{
constexpr std::int32_t bestScore = 10000;

BigUnsigned big (std::uint64_t value)
{
    return BigUnsigned::fromUint64 (value);
}

BigUnsigned operator+ (const BigUnsigned& a, const BigUnsigned& b)
{
    return BigUnsigned::add (a, b);
}

BigUnsigned operator* (const BigUnsigned& a, const BigUnsigned& b)
{
    return BigUnsigned::multiply (a, b);
}

/** (m / 10000)^2 <= r^2, i.e. m2 (A - B) (D - E) <= 10^8 (S - Q)^2, moved around
    so that both sides are sums: there is no big subtraction. */
bool correlationAtLeast (const BigUnsigned& m2, const BigUnsigned& a, const BigUnsigned& b, const BigUnsigned& d,
                         const BigUnsigned& e, const BigUnsigned& s, const BigUnsigned& q)
{
    // The square of bestScore; the two must change together.
    static const BigUnsigned scale = big (100000000);
    static const BigUnsigned twiceScale = big (200000000);

    const auto left = m2 * (a * d + b * e) + twiceScale * s * q;
    const auto right = m2 * (a * e + b * d) + scale * (s * s + q * q);
    return BigUnsigned::compare (left, right) <= 0;
}
} // namespace

std::optional<std::int32_t> scoreKeyInLongArithmetic (const std::array<std::uint64_t, 12>& weights,
                                                      const std::array<std::int32_t, 12>& profile, int tonic,
                                                      std::uint64_t total)
{
    BigUnsigned sumOfSquares;
    for (const auto w : weights)
        sumOfSquares = sumOfSquares + big (w) * big (w);

    const auto a = big (12) * sumOfSquares;
    const auto b = big (total) * big (total);
    // With total as the sum of the weights, 12 times the sum of squares equals total squared only
    // when all weights are equal: twelve 1s give 144 = 144. The correlation would then have a zero
    // denominator.
    if (BigUnsigned::compare (a, b) == 0)
        return std::nullopt;

    std::uint64_t profileSquares = 0;
    std::uint64_t profileSum = 0;
    for (const auto p : profile)
    {
        profileSquares += (std::uint64_t) p * (std::uint64_t) p;
        profileSum += (std::uint64_t) p;
    }

    const auto d = big (12 * profileSquares);
    const auto e = big (profileSum * profileSum);

    // The second modulo brings negative tonics into 0..11: -1 becomes 11.
    const int turn = ((tonic % 12) + 12) % 12;
    BigUnsigned cross;
    for (int i = 0; i < 12; ++i)
    {
        // Profile entry 0 lands on the tonic: with turn 2, weight 2 meets entry 0 and weight 0
        // meets entry 10.
        const auto step = (std::size_t) ((i - turn + 12) % 12);
        cross = cross + big (weights[(std::size_t) i]) * big ((std::uint64_t) profile[step]);
    }

    const auto s = big (12) * cross;
    const auto q = big (total) * big (profileSum);
    // The inequality squares S - Q and so loses its sign, which is kept here.
    const bool negative = BigUnsigned::compare (s, q) < 0;

    // lo always satisfies the inequality (0 does trivially) and hi is treated as failing, as a
    // correlation cannot exceed 1. A magnitude of 0.53219 ends at lo = 5321, hi = 5322.
    std::int32_t lo = 0;
    std::int32_t hi = bestScore + 1;
    while (hi - lo > 1)
    {
        const auto mid = lo + (hi - lo) / 2;
        if (correlationAtLeast (big ((std::uint64_t) mid * (std::uint64_t) mid), a, b, d, e, s, q))
            lo = mid;
        else
            hi = mid;
    }

    // Negating the rounded-down magnitude truncates toward zero: -0.53219 gives -5321, not -5322.
    return negative ? -lo : lo;
}

} // namespace sarnik::test
