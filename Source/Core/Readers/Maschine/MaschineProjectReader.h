#pragma once

// Reads one Maschine project file into a MaschineProject: the container, the
// archive head, the note lists, patterns, sounds, levels, plugins and groups,
// which every later step needs, and the scenes and the song, each of which may
// fail alone and then costs only itself.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

#include <optional>
#include <string>

namespace sarnik::maschine
{

struct MaschineReadResult
{
    std::optional<MaschineProject> project;
    /** Empty when the project was read. */
    std::string error;
};

/** Never throws Unreadable. */
MaschineReadResult parseMaschineProject (const std::uint8_t* bytes, std::uint64_t size);

void readMaschineNoteLists (ArchiveView view, std::uint32_t version, const EventClassTable& table,
                            const std::vector<PatternRecord>& patterns, MaschineProject& project);

/** The pattern repetitions the song would make; saturates at the largest value. */
std::int64_t songClipCount (const MaschineProject& project, const std::vector<SectionRecord>& sections);

} // namespace sarnik::maschine
