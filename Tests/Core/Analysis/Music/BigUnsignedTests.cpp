/*
 * Checks the limb arithmetic of BigUnsigned against fixed limb patterns and against schoolbook
 * arithmetic on decimal strings. The random test builds each operand twice from the same draws,
 * once as limbs and once as text, and toDecimal brings the limb form into text for comparison. The
 * decimal helpers pass around strings without leading zeros, which decimalCompare needs. Since
 * text hides surplus zero limbs, isTrimmed checks the stored form separately.
 */
#include "Core/Analysis/Music/BigUnsigned.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using sarnik::test::BigUnsigned;

namespace
{
using Limbs = std::vector<std::uint32_t>;

// A reference of our own in decimal digit strings: slow and plain, and shares
// nothing with the limb arithmetic under test.
std::string decimalAdd (const std::string& a, const std::string& b)
{
    std::string sum;
    int carry = 0;
    // Runs on past the longer operand while a carry is left, so 95 + 7 gets its third digit: 102.
    for (std::size_t i = 0; i < std::max (a.size(), b.size()) || carry != 0; ++i)
    {
        const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int s = x + y + carry;
        sum.push_back ((char) ('0' + s % 10));
        carry = s / 10;
    }
    std::reverse (sum.begin(), sum.end());
    return sum;
}

std::string decimalMultiply (const std::string& a, const std::string& b)
{
    // A product has at most as many digits as both factors together. Columns first collect
    // unreduced sums, and the pass from the right then carries them: 12 * 34 gives 0 3 10 8, then
    // 0 4 0 8, read as 408.
    std::vector<int> digits (a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            digits[i + j + 1] += (a[i] - '0') * (b[j] - '0');

    for (std::size_t k = digits.size(); k-- > 1;)
    {
        digits[k - 1] += digits[k] / 10;
        digits[k] %= 10;
    }

    // Leading zeros are skipped, and a product of nothing but zeros comes out empty and is
    // returned as "0".
    std::string product;
    for (const int d : digits)
        if (! product.empty() || d != 0)
            product.push_back ((char) ('0' + d));
    return product.empty() ? "0" : product;
}

int decimalCompare (const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // For equal lengths, character order is numeric order, because the digits '0' to '9' have
    // ascending codes.
    return a < b ? -1 : (a == b ? 0 : 1);
}

// Limbs to decimal by long division with base 10: again independent of the code under test.
std::string toDecimal (const BigUnsigned& value)
{
    // A copy, because each round divides the limbs in place by 10 and takes the remainder as the
    // next digit, lowest first.
    Limbs limbs = value.limbs();
    std::string digits;
    while (! (limbs.size() == 1 && limbs[0] == 0))
    {
        std::uint64_t remainder = 0;
        for (std::size_t i = limbs.size(); i-- > 0;)
        {
            // The remainder is at most 9, so current is below 10 * 2^32 and the quotient fits one
            // limb. For 2^32, limbs 0 and 1, the first round leaves 429496729 with remainder 6.
            const std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = (std::uint32_t) (current / 10);
            remainder = current % 10;
        }
        digits.push_back ((char) ('0' + remainder));
        // Without dropping emptied top limbs the outer condition would never see the single limb
        // 0, and the loop would not end.
        while (limbs.size() > 1 && limbs.back() == 0)
            limbs.pop_back();
    }
    std::reverse (digits.begin(), digits.end());
    return digits.empty() ? "0" : digits;
}

bool isTrimmed (const BigUnsigned& value)
{
    const auto& limbs = value.limbs();
    return ! limbs.empty() && (limbs.size() == 1 || limbs.back() != 0);
}

const std::uint64_t max64 = ~std::uint64_t (0);
} // namespace

TEST (BigUnsigned, limbsOfTheSmallCases)
{
    EXPECT_EQ (BigUnsigned().limbs(), Limbs { 0 });
    EXPECT_EQ (BigUnsigned::fromUint64 (0).limbs(), Limbs { 0 });
    EXPECT_EQ (BigUnsigned::fromUint64 (0xffffffffu).limbs(), Limbs { 0xffffffffu });
    EXPECT_EQ (BigUnsigned::fromUint64 (std::uint64_t (1) << 32).limbs(), (Limbs { 0, 1 }));

    const auto biggest = BigUnsigned::fromUint64 (max64);
    // The carry runs through both full limbs and opens a third.
    EXPECT_EQ (BigUnsigned::add (biggest, BigUnsigned::fromUint64 (1)).limbs(), (Limbs { 0, 0, 1 }));
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, which fills all four limbs of the product.
    EXPECT_EQ (BigUnsigned::multiply (biggest, biggest).limbs(), (Limbs { 1, 0, 4294967294u, 4294967295u }));

    // The product starts out as three zero limbs; untrimmed, it would compare as larger than zero
    // because of its length.
    const auto zeroProduct = BigUnsigned::multiply (biggest, BigUnsigned::fromUint64 (0));
    EXPECT_EQ (zeroProduct.limbs(), Limbs { 0 });
    EXPECT_EQ (BigUnsigned::compare (zeroProduct, BigUnsigned::fromUint64 (0)), 0);

    // More limbs is larger, whatever the limbs hold.
    const auto twoToThe32 = BigUnsigned::fromUint64 (std::uint64_t (1) << 32);
    const auto oneLimbFull = BigUnsigned::fromUint64 (0xffffffffu);
    EXPECT_EQ (BigUnsigned::compare (twoToThe32, oneLimbFull), 1);
    EXPECT_EQ (BigUnsigned::compare (oneLimbFull, twoToThe32), -1);

    // trim restores the invariants of any sequence it takes over.
    EXPECT_EQ (BigUnsigned::trim ({}).limbs(), Limbs { 0 });
    EXPECT_EQ (BigUnsigned::trim ({ 0, 0, 0 }).limbs(), Limbs { 0 });
    // Only the zeros on top go; the one between 7 and 3 is part of the value.
    EXPECT_EQ (BigUnsigned::trim ({ 7, 0, 3, 0, 0 }).limbs(), (Limbs { 7, 0, 3 }));
}

TEST (BigUnsigned, agreesWithDecimalArithmeticOnSeededRandomValues)
{
    // The fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937_64 random (20240611);

    // Mostly full 64-bit values, some small, some at the edges of a limb, so
    // that carries run through every limb.
    const auto draw = [&random]
    {
        switch (random() % 5)
        {
            case 0: return random() % 1000;
            case 1: return max64 - random() % 3;
            // Gives 2^32 - 1, 2^32 or 2^32 + 1, on both sides of the step from one limb to two.
            case 2: return (std::uint64_t (1) << 32) - 1 + random() % 3;
            default: return random();
        }
    };

    for (int round = 0; round < 400; ++round)
    {
        // Build values of one to four 64-bit factors (up to 256 bits) with a
        // 64-bit addend, in both forms.
        const auto build = [&]
        {
            const auto first = draw();
            auto value = BigUnsigned::fromUint64 (first);
            auto text = std::to_string (first);
            const int factors = (int) (random() % 4);
            for (int f = 0; f < factors; ++f)
            {
                const auto factor = draw();
                value = BigUnsigned::multiply (value, BigUnsigned::fromUint64 (factor));
                text = decimalMultiply (text, std::to_string (factor));
            }
            const auto addend = draw();
            value = BigUnsigned::add (value, BigUnsigned::fromUint64 (addend));
            text = decimalAdd (text, std::to_string (addend));
            return std::make_pair (value, text);
        };

        const auto [a, aText] = build();
        const auto [b, bText] = build();
        // These stop the test at once, since results from operands that already differ from their
        // text would say nothing about the operations below.
        ASSERT_EQ (toDecimal (a), aText);
        ASSERT_EQ (toDecimal (b), bText);

        const auto sum = BigUnsigned::add (a, b);
        const auto product = BigUnsigned::multiply (a, b);
        EXPECT_EQ (toDecimal (sum), decimalAdd (aText, bText)) << aText << " + " << bText;
        EXPECT_EQ (toDecimal (product), decimalMultiply (aText, bText)) << aText << " * " << bText;
        EXPECT_TRUE (isTrimmed (sum));
        EXPECT_TRUE (isTrimmed (product));

        EXPECT_EQ (BigUnsigned::compare (a, b), decimalCompare (aText, bText)) << aText << " <> " << bText;
        // Swapping the operands checks that the sign flips with them, so a result that favours one
        // side is noticed.
        EXPECT_EQ (BigUnsigned::compare (b, a), decimalCompare (bText, aText));
        EXPECT_EQ (BigUnsigned::compare (a, a), 0);
        // Adding a non-zero b must make the sum larger than a; with b zero, both must have equal
        // limbs.
        EXPECT_EQ (BigUnsigned::compare (sum, a), bText == "0" ? 0 : 1);
    }
}
