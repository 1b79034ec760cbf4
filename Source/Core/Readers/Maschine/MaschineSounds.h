#pragma once

// Maschine sounds: each sound's header found by its class and object number,
// its name by the most common distance between a name's object number and its
// sound's, and the sample files in the sound's part of the archive.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

/** Throws "header of a sound not unique". */
SoundTable readMaschineSounds (ArchiveView view, std::uint32_t version, const std::vector<PatternRecord>& patterns,
                               std::optional<std::int64_t> audioModuleFileClass);

/** The base folder and last text after a split path joined in front of it; none when they do not fit. */
std::optional<std::string> joinSplitSamplePath (ArchiveView view, std::uint64_t& position, std::string_view path);

std::optional<double> readAudioModuleLength (ArchiveView view, std::uint64_t position);

} // namespace sarnik::maschine
