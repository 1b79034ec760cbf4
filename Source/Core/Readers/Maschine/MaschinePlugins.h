#pragma once

// Maschine plugin hosts, found through each plugin's identity text
// (vendor:FORMAT:KIND:ID) in a sound's part of the archive: the plugin, its
// host object and enabled state, and where its saved state lies.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

/** Never throws; in order of the sounds, each sound's VST3, VST and AU plugins by position. */
std::vector<MaschinePlugin> readMaschinePluginHosts (ArchiveView view, const SoundTable& table);

} // namespace sarnik::maschine
