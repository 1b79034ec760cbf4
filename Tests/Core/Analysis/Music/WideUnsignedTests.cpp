/*
 * Checks unsigned arithmetic on eight 32-bit limbs, lowest first, whose results wrap at 2^256. The
 * first test holds edge cases against limbs worked out by hand. The second draws random values,
 * builds each one both as a WideUnsigned and as a BigUnsigned, and compares the two after each
 * operation; it keeps the values small enough for no result to wrap, since wrapping is the first
 * test's part.
 */
#include "Core/Analysis/Music/BigUnsigned.h"
#include "Core/Analysis/Music/WideUnsigned.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using sarnik::test::BigUnsigned;
using sarnik::WideUnsigned;

namespace
{
const std::uint64_t max64 = ~std::uint64_t (0);

/** The same value as a BigUnsigned, which the stack arithmetic must agree with. */
BigUnsigned asBig (const WideUnsigned& value)
{
    const auto& limbs = value.limbs();
    // All eight limbs go in, high zeros included. Trimming brings them to the form of
    // BigUnsigned's own results, so that the limb lists can be compared directly.
    return BigUnsigned::trim (std::vector<std::uint32_t> (limbs.begin(), limbs.end()));
}

WideUnsigned fromLimbs (std::initializer_list<std::uint32_t> limbs)
{
    // Built by shifts through multiplication, so that only the operations under test are used.
    WideUnsigned value;
    const auto shift = WideUnsigned::fromUint64 (std::uint64_t (1) << 32);
    std::vector<std::uint32_t> list (limbs);
    // Goes from the highest limb down, moving the value up by 2^32 before each addition. {0, 0, 1}
    // becomes 1, then 2^32, then 2^64; limbs not given stay zero.
    for (std::size_t i = list.size(); i-- > 0;)
        value = WideUnsigned::add (WideUnsigned::multiply (value, shift), WideUnsigned::fromUint64 (list[i]));
    return value;
}
} // namespace

TEST (WideUnsigned, carriesBorrowsAndWraps)
{
    const auto one = WideUnsigned::fromUint64 (1);
    const auto biggest64 = WideUnsigned::fromUint64 (max64);

    struct Case
    {
        const char* label;
        WideUnsigned value;
        std::vector<std::uint32_t> limbs;
    };

    // Zero minus one borrows through all eight limbs and leaves every bit set, which is 2^256 - 1.
    const auto allOnes = WideUnsigned::subtract (WideUnsigned(), one);
    // The squares follow from short sums. (2^64 - 1)^2 is 2^128 - 2^65 + 1, hence limbs 1, 0, 2^32
    // - 2 and 2^32 - 1. Modulo 2^256 the value of all ones acts as -1, so its square is 1, and
    // times 2^64 - 1 it gives 2^256 - 2^64 + 1.
    const Case cases[] = {
        {"zero", WideUnsigned(), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"2^64 - 1 + 1 carries into the third limb", WideUnsigned::add (biggest64, one), {0, 0, 1, 0, 0, 0, 0, 0}},
        {"(2^64 - 1)^2", WideUnsigned::multiply (biggest64, biggest64), {1, 0, 4294967294u, 4294967295u, 0, 0, 0, 0}},
        {"0 - 1 wraps to 2^256 - 1", allOnes, std::vector<std::uint32_t> (8, 0xffffffffu)},
        {"2^256 - 1 + 1 wraps to 0", WideUnsigned::add (allOnes, one), std::vector<std::uint32_t> (8, 0)},
        {"2^192 - 1 borrows through every limb",
         WideUnsigned::subtract (fromLimbs ({0, 0, 0, 0, 0, 0, 1}), one),
         {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0, 0}},
        {"2^255 x 2 wraps to 0", WideUnsigned::multiply (fromLimbs ({0, 0, 0, 0, 0, 0, 0, 0x80000000u}), 2),
         std::vector<std::uint32_t> (8, 0)},
        {"the product keeps the low 256 bits", WideUnsigned::multiply (allOnes, allOnes), {1, 0, 0, 0, 0, 0, 0, 0}},
        {"so does the product with a 64-bit factor",
         WideUnsigned::multiply (allOnes, max64),
         {1, 0, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto& limbs = c.value.limbs();
        EXPECT_EQ (std::vector<std::uint32_t> (limbs.begin(), limbs.end()), c.limbs);
        EXPECT_EQ (c.value.isZero(), c.limbs == std::vector<std::uint32_t> (8, 0));
    }

    EXPECT_EQ (WideUnsigned::compare (allOnes, biggest64), 1);
    // Only the highest limb of the second value is set, so a comparison that started from the low
    // limbs would get this wrong.
    EXPECT_EQ (WideUnsigned::compare (one, fromLimbs ({0, 0, 0, 0, 0, 0, 0, 1})), -1);
    // A single power of two needs one significant bit, so even the approximation has to be exact.
    EXPECT_EQ (fromLimbs ({0, 0, 0, 0, 0, 0, 1}).approximate(), std::ldexp (1.0L, 192));
}

TEST (WideUnsigned, agreesWithBigUnsignedBelowTwoToThe256)
{
    std::mt19937_64 random (31337);

    // Mostly full limbs and limb edges, so that carries and borrows run far.
    const auto draw = [&random]() -> std::uint64_t
    {
        // One draw in five is below 1000, one is among the top three 64-bit values, one is 2^32 -
        // 1, 2^32 or 2^32 + 1, and the other two are plain 64-bit numbers.
        switch (random() % 5)
        {
        case 0:
            return random() % 1000;
        case 1:
            return max64 - random() % 3;
        case 2:
            return (std::uint64_t (1) << 32) - 1 + random() % 3;
        default:
            return random();
        }
    };

    for (int round = 0; round < 500; ++round)
    {
        // Products of up to two 64-bit factors keep the product of two values below 2^256.
        const auto build = [&]
        {
            auto wide = WideUnsigned::fromUint64 (draw());
            auto big = asBig (wide);
            if (random() % 2 == 0)
            {
                const auto factor = draw();
                wide = WideUnsigned::multiply (wide, factor);
                big = BigUnsigned::multiply (big, BigUnsigned::fromUint64 (factor));
            }
            const auto addend = draw();
            // At most this gives (2^64 - 1)^2 + 2^64 - 1 = 2^128 - 2^64, so the sum and the
            // product of two such values stay below 2^256.
            wide = WideUnsigned::add (wide, WideUnsigned::fromUint64 (addend));
            big = BigUnsigned::add (big, BigUnsigned::fromUint64 (addend));
            return std::make_pair (wide, big);
        };

        const auto [a, aBig] = build();
        const auto [b, bBig] = build();
        ASSERT_EQ (asBig (a).limbs(), aBig.limbs());
        ASSERT_EQ (asBig (b).limbs(), bBig.limbs());

        EXPECT_EQ (asBig (WideUnsigned::add (a, b)).limbs(), BigUnsigned::add (aBig, bBig).limbs());
        EXPECT_EQ (asBig (WideUnsigned::multiply (a, b)).limbs(), BigUnsigned::multiply (aBig, bBig).limbs());
        EXPECT_EQ (WideUnsigned::compare (a, b), BigUnsigned::compare (aBig, bBig));
        EXPECT_EQ (WideUnsigned::compare (b, a), BigUnsigned::compare (bBig, aBig));

        // The difference added back gives the larger value again.
        const bool aLarger = WideUnsigned::compare (a, b) >= 0;
        const auto& larger = aLarger ? a : b;
        const auto& smaller = aLarger ? b : a;
        // The larger value goes first because a negative difference would wrap; for equal values
        // the difference is zero.
        const auto difference = WideUnsigned::subtract (larger, smaller);
        EXPECT_EQ (BigUnsigned::add (asBig (difference), asBig (smaller)).limbs(), asBig (larger).limbs());

        const auto estimate = a.approximate();
        const auto exact = (long double)aBig.limbs().back();
        // Dividing by 2^32 for each limb below the top one leaves the top limb plus a fraction
        // below 1, hence the tolerance. For limbs {5, 1} the estimate becomes 1 and a little,
        // against 1.
        EXPECT_NEAR (estimate / std::ldexp (1.0L, 32 * (int)(aBig.limbs().size() - 1)), exact, 1.0L);
    }
}
