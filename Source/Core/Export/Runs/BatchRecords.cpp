/*
 * Small helpers for batch rows, elapsed time and stored paths, none of which touches the disk.
 */
#include "Core/Export/Runs/BatchRecords.h"

namespace sarnik
{

BatchExportRow batchRowFor (const BatchExportEntry& entry)
{
    BatchExportRow row;
    row.keyPath = entry.keyPath;
    row.name = entry.name;
    row.originalPath = entry.originalPath;
    return row;
}

std::int64_t millisecondsBetween (std::uint32_t start, std::uint32_t now) noexcept
{
    // Unsigned subtraction wraps with the counter: from 4294967290 to 4 gives 10. Widening before
    // subtracting would give a negative number.
    return (std::int64_t) (std::uint32_t) (now - start);
}

bool isAbsolutePathOnAnySystem (const juce::String& path)
{
    return path.startsWithChar ('/') || path.startsWithChar ('\\') || (path.length() >= 2 && path[1] == ':');
}

} // namespace sarnik
