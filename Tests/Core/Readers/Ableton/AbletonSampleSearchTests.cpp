/*
 * Checks how the recorded size texts of a clip become one number: the original size decides
 * whenever it is present, and the search hint's size counts only when it is absent.
 */
#include "Core/Readers/Ableton/AbletonSampleSearch.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

TEST (AbletonSampleSearch, RecordedSizes)
{
    struct Case
    {
        std::optional<std::string> original;
        std::optional<std::string> search;
        std::optional<std::int64_t> size;
    };
    // A present but zero, empty or malformed original blocks the fallback. Nineteen digits give -1
    // although the number would fit 64 bits; leading zeros do not count towards that length.
    const std::vector<Case> cases{
        {"000123", std::nullopt, 123},
        {"0000", "55", std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"", "55", std::nullopt},
        {std::nullopt, "77", 77},
        {"1234567890123456789", std::nullopt, -1},
        {"000123456789012345678", std::nullopt, 123456789012345678},
    };
    for (const auto& c : cases)
    {
        PendingAudioClip reference;
        reference.originalGroesse = c.original;
        reference.suchGroesse = c.search;
        EXPECT_EQ (referenceFileSize (reference), c.size) << c.original.value_or ("-");
    }
}

} // namespace sarnik
