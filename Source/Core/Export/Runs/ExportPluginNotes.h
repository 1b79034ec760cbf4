#pragma once

// What the report says about the plugins of an export beyond the counts: built-in
// devices of the source that cannot be written, settings that are missing or
// unreadable. Until the plugin inventory reads those facts, there is nothing to say.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/Project.h"

namespace sarnik
{

/** One omission per plugin fact worth a report line; none yet. */
ExportOmissions exportPluginNotes (const Project& project, const ExportTimeline& timeline);

} // namespace sarnik
