#pragma once

// What a project writer gives back: an error that stopped the whole file, or
// the counts of what it wrote and every item it had to leave out.

#include "Core/Export/ExportTimeline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** A device a writer placed of its own where the timeline has no record for it (FL Studio's 3x Osc
    on a note track without an instrument it can carry): the file holds it as it holds the plugins. */
struct AddedDevice
{
    std::string name;
    /** The key of the timeline's track it sits on. */
    std::string trackKey;
};

struct ProjectWriteResult
{
    /** Empty on success. */
    std::string error;
    std::int32_t notesWritten = 0;
    std::int32_t audioClipsWritten = 0;
    /** Automation lanes written with at least one point. */
    std::int32_t automationLanesWritten = 0;
    /** Omissions that are not plugins. */
    std::int32_t itemsOmitted = 0;
    std::int32_t pluginsWritten = 0;
    std::int32_t pluginsOmitted = 0;
    /** Plugins written switched on because the source does not say whether they were. */
    std::int32_t pluginsAssumedEnabled = 0;
    /** The timeline's tracks the file holds, as tracks or as the target's master. */
    std::int32_t tracksWritten = 0;
    /** The records of the timeline's pluginStates that the written file holds, and those left out
        with one omission each; both point into the timeline the writer was given. */
    std::vector<const PluginStateRecord*> pluginsHeld;
    std::vector<const PluginStateRecord*> pluginsRefused;
    /** Counted with the plugins written; the report lists them after the records held. */
    std::vector<AddedDevice> devicesAdded;
    ExportOmissions omissions;
    std::vector<std::string> notices;
};

} // namespace sarnik
