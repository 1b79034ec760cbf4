#pragma once

// The plugin-state transfer: reads a stored project's source file again, only
// when it is still byte for byte the file that was imported, and hands it to
// the unit of its source format, whose records replace the timeline's plugin
// states. The file is copied into memory within the readers' whole-file limit,
// never mapped: others may change it meanwhile. Never throws; failure is the result.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

/** Hands a copy of the bytes of the project's source file to read, when
    it is a regular file whose checksum is the stored one; false (read not
    called) otherwise. */
bool readUnchangedSource (const Project& project, const std::function<void (const std::uint8_t*, std::size_t)>& read);

/** Fills the timeline's pluginStates from the project's source path, format
    and checksum. True also when the format carries no plugin states (the list
    is then left as it was); false when the file cannot be read, the stored
    checksum is empty or the file's checksum differs from it. */
bool transferPluginStates (const Project& project, ExportTimeline& timeline);

/** The export's transfer: on failure one notice that the plugins were omitted,
    and the project's device count as the plugins lost. */
void transferPluginStatesForExport (const Project& project, ExportTimeline& timeline);

/** The same with the records of a file-based source already read from it;
    none when the file was not the one imported. A format that carries no
    plugin states leaves the list as it was. */
void takePluginStatesForExport (const Project& project, ExportTimeline& timeline,
                                std::optional<std::vector<PluginStateRecord>> records);

/** Adds one notice with the number of records left out because their plugin
    sat on no single track; nothing when there are none. */
void noteNotOnSingleTrack (ExportTimeline& timeline);

} // namespace sarnik
