#pragma once

// Exact non-negative integers beyond 64 bits, just enough for the key
// detection to compare correlations without floating point: sums, products
// and comparisons. There is deliberately no subtraction, division or text form.

#include <cstdint>
#include <vector>

namespace sarnik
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

} // namespace sarnik
