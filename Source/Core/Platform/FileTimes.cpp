#include "Core/Platform/FileTimes.h"

#include <sys/stat.h>

namespace sarnik::platform
{

juce::int64 modificationTimeMs (const juce::File& file)
{
    struct stat facts {};
    if (::stat (file.getFullPathName().toRawUTF8(), &facts) != 0)
        return 0;
    return (juce::int64) facts.st_mtim.tv_sec * 1000 + (juce::int64) facts.st_mtim.tv_nsec / 1000000;
}

} // namespace sarnik::platform
