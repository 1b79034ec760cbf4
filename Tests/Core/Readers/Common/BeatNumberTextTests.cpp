// The fast number text of beat positions against formatAttributeNumber, its
// reference, on chosen values and many seeded random ones.

#include "Core/Readers/Common/BeatNumberText.h"

#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace sarnik
{
namespace
{
TEST (BeatNumberText, GivesTheTextsOfFormatAttributeNumber)
{
    // 0.00390625 is 1/256 and 999999.99609375 is 1000000 minus 1/256, both exact in binary, while
    // 1/3 and 0.1 are not.
    const double chosen[] = { 0.0, -0.0, 0.25, 1.0, 16.0, 0.00390625, -3.5, 999999.99609375, 1000000.0, 1e300,
                              1.0 / 3.0, 0.1, 2.0 / 6 * 0.25, -1e-7, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() };
    for (const auto value : chosen)
        EXPECT_EQ (beatNumberText (value), formatAttributeNumber (value)) << value;

    // The fixed seed makes the engine repeat its sequence on each run, so a failing value can be
    // met again.
    std::mt19937_64 random (20261227);
    std::uniform_int_distribution<std::int64_t> quarters (-400000000, 400000000);
    std::uniform_real_distribution<double> any (-2e6, 2e6);
    for (int i = 0; i < 200000; ++i)
    {
        // The divisor runs through 1, 2, 4 up to 256, so the quotient is exact: a numerator of at
        // most 400000000 fits into the 53 bits of a double.
        const auto dyadic = (double) quarters (random) / (double) (1 << (i % 9));
        EXPECT_EQ (beatNumberText (dyadic), formatAttributeNumber (dyadic)) << dyadic;
        const auto other = any (random);
        EXPECT_EQ (beatNumberText (other), formatAttributeNumber (other)) << other;
    }
}
} // namespace
} // namespace sarnik
