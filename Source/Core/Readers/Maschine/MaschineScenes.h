#pragma once

// Maschine scenes, which follow the patterns in the archive, the patterns
// each refers to through its scene slots, and the song's section list after
// the scene list.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

std::vector<SceneRecord> readMaschineScenes (ArchiveView view, std::uint32_t version,
                                             const std::vector<PatternRecord>& patterns);
std::vector<SectionRecord> readMaschineSections (ArchiveView view, const std::vector<SceneRecord>& scenes);

} // namespace sarnik::maschine
