/*
 * Converts a stat answer in one place, so a lookup by path and a caller's own stat give equal
 * times.
 */
#include "Core/Platform/FileTimes.h"

#include <sys/stat.h>

namespace sarnik::platform
{

juce::int64 modificationTimeMs (const juce::File& file)
{
    struct stat facts {};
    if (::stat (file.getFullPathName().toRawUTF8(), &facts) != 0)
        return 0;
    return fileFactsOf (facts).modifiedMs;
}

FileFacts fileFactsOf (const struct stat& facts)
{
    FileFacts known;
    // Nanoseconds are cut, not rounded: 5 s and 1999999 ns give 5001.
    known.modifiedMs = (juce::int64) facts.st_mtim.tv_sec * 1000 + (juce::int64) facts.st_mtim.tv_nsec / 1000000;
    known.sizeBytes = (juce::int64) facts.st_size;
    known.inode = (std::uint64_t) facts.st_ino;
    return known;
}

} // namespace sarnik::platform
