#pragma once

// Whether the project file that the library holds kept a state for each of its
// plugins: read from the file again, as the preview and the export read it, so
// the plugins tab's "Preset" badge says what playing the track will find.
// Reads the file: for a worker thread.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "Core/Model/Project.h"

#include <vector>

namespace sarnik
{

/** What the file keeps for a device. */
enum class StoredState
{
    /** Not read: the file is gone or changed, its format keeps no readable states, or no
        single state record of the file answers for the device. */
    notChecked,
    stored,
    /** The device is there, but the file kept no state for it that can be read. */
    noneStored,
};

/** One answer per device, in their order; every one notChecked when the file cannot be read
    as the library stored it (path, format and checksum of `source`). */
std::vector<StoredState> storedPluginStates (const Project& source, const std::vector<DetailDevice>& devices,
                                             const std::vector<DetailTrack>& tracks);

} // namespace sarnik
