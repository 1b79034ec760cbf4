// Modification times to the millisecond: cache keys tell apart two files of one
// size written within the same second.

#include "Core/Platform/FileTimes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace sarnik
{
namespace
{
bool setTime (const juce::File& file, long seconds, long nanoseconds)
{
    const timespec times[2] {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
}

TEST (FileTimes, twoTimesWithinOneSecondStayApartAndAMissingFileIsZero)
{
    test::TempFolder temp;
    const auto file = temp.file ("module.clap");
    ASSERT_TRUE (file.replaceWithText ("x"));
    struct Case
    {
        long nanoseconds;
        juce::int64 expected;
    };
    for (const auto& c : {Case {250'000'000, 1'700'000'000'250}, Case {750'999'999, 1'700'000'000'750},
                          Case {0, 1'700'000'000'000}})
    {
        ASSERT_TRUE (setTime (file, 1'700'000'000, c.nanoseconds));
        EXPECT_EQ (platform::modificationTimeMs (file), c.expected) << c.nanoseconds;
    }
    EXPECT_EQ (platform::modificationTimeMs (temp.file ("gone.clap")), 0);
}
} // namespace
} // namespace sarnik
