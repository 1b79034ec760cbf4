#pragma once

// The tests' oracle for the key detection's exact arithmetic: non-negative
// integers of any size, worked out limb by limb and allocating as they go, just
// enough to check WideUnsigned and the key score: sums, products and
// comparisons. There is deliberately no subtraction, division or text form.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik::test
{

/** A non-negative integer as 32-bit limbs, least significant first. Every value
    has at least one limb and no zero limb above the lowest, so zero is the one
    limb 0 and equal values have equal limbs. */
class BigUnsigned
{
public:
    /** Zero. */
    BigUnsigned() = default;

    /** One limb for values up to 2^32 - 1, two above. */
    static BigUnsigned fromUint64 (std::uint64_t value);

    static BigUnsigned add (const BigUnsigned& a, const BigUnsigned& b);
    static BigUnsigned multiply (const BigUnsigned& a, const BigUnsigned& b);

    /** -1 when a < b, 0 when equal, 1 when a > b. */
    static int compare (const BigUnsigned& a, const BigUnsigned& b) noexcept;

    /** Takes over any limb sequence (an empty one counts as zero) and drops the
        zero limbs above the lowest. */
    static BigUnsigned trim (std::vector<std::uint32_t> limbs);

    const std::vector<std::uint32_t>& limbs() const noexcept { return limbSequence; }

private:
    std::vector<std::uint32_t> limbSequence { 0 };
};

/** The key score of scoreKey worked out step by step in BigUnsigned, for any
    input: 10000 x the correlation of the weights with the profile turned to the
    tonic, truncated toward zero; none when all 12 weights are equal. */
std::optional<std::int32_t> scoreKeyInLongArithmetic (const std::array<std::uint64_t, 12>& weights,
                                                      const std::array<std::int32_t, 12>& profile, int tonic,
                                                      std::uint64_t total);

} // namespace sarnik::test
