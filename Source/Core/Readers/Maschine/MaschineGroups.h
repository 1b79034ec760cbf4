#pragma once

// Maschine groups, derived from the patterns: every distinct set of sounds
// that a pattern's slots name is one group; its name lies between its last
// sound and its first pattern.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

/** Never throws; overlapping sound sets give no groups at all. */
std::vector<MaschineGroup> readMaschineGroups (ArchiveView view, std::uint32_t version,
                                               const std::vector<PatternRecord>& patterns, const SoundTable& table);

} // namespace sarnik::maschine
