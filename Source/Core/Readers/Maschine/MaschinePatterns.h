#pragma once

// Maschine patterns: a header of a name framed by runs of consecutive object
// numbers and the length written twice, then the sixteen slots of the group.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

/** Every pattern in archive order; throws when a body after a valid header cannot be read. */
std::vector<PatternRecord> readMaschinePatterns (ArchiveView view, std::uint32_t version, std::int64_t listClass);

struct PatternHeader
{
    bool ok = false;
    std::int64_t objectNumber = 0;
    std::string name;
    std::int64_t length = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

/** Never throws. */
PatternHeader readPatternHeader (ArchiveView view, std::uint64_t namePosition, std::uint32_t version);

/** Whether the encoded run start, start + 1, ... (count numbers), then a 00
    byte when asked, stands directly before position; gives the run's start. */
std::optional<std::uint64_t> objectRunBefore (ArchiveView view, std::uint64_t position, std::int64_t start, int count,
                                              bool zeroByte);

} // namespace sarnik::maschine
