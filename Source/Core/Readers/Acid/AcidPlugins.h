#pragma once

// The plugins an ACID project names: instruments in the project-wide records
// beside the buses, and each track's effects found by a scan of its effect
// chain chunks. Both become devices of the import.

#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Acid/AcidFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** Appends one instrument device per record whose name stands there twice. */
void readAcidInstruments (const AcidProject& project, std::vector<ProjectDevice>& devices);

/** Appends the track's readable effect entries; counts the unreadable ones. */
void readAcidTrackEffects (const AcidProject& project, std::uint64_t track, const std::string& trackId,
                           std::vector<ProjectDevice>& devices, std::uint64_t& unreadable);

} // namespace sarnik
