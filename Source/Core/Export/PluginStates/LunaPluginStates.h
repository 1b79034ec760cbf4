#pragma once

// The plugin settings of a LUNA session, read again for an export: each row of
// the session database's effects table with a known plugin becomes a record.
// The database is checked against the stored checksum before and after the
// tables are read, so that a session saved meanwhile is not half taken.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Luna/LunaSession.h"

#include <vector>

namespace sarnik
{

/** Replaces the timeline's plugin states and returns true when the session is
    still the imported one; false, and the timeline untouched, otherwise. */
bool lunaPluginStates (const Project& project, ExportTimeline& timeline);

/** One record per effect with a known plugin, and one per unknown bus effect
    with a name, in table order. */
std::vector<PluginStateRecord> lunaEffectStates (const LunaSession& session);

/** Fills the record started for the effect's device with its chunk, or its omission. */
void lunaEffectState (const ProjectDevice& device, const LunaEffect& effect, PluginStateRecord& record);

} // namespace sarnik
