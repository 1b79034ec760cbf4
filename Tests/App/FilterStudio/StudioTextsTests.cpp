// The filter studio's counts with "," between groups of three digits.

#include "App/FilterStudio/StudioTexts.h"

#include <gtest/gtest.h>

#include <limits>

TEST (StudioTexts, countsAreGroupedByThreeDigits)
{
    // The rows stand on both sides of the first comma, 999 and 1000, and end at the lowest 64-bit
    // value, which cannot be negated in std::int64_t before it is formatted.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1204, "1,204"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1204, "-1,204"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ (sarnik::formatCount (count), text) << count;
}
