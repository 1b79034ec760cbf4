#pragma once

// The size rule every plugin-state reader ends with: one plugin's settings
// stay within maxPluginStateBytes and a project's together within
// maxProjectStateBytes. A record past either keeps its identity for the report
// but loses its state and gets the size omission.

#include "Core/Export/PluginStateRecord.h"

#include <vector>

namespace sarnik
{

/** In list order: a state over the per-plugin limit, or one that would take the
    project's total past its limit, is dropped with "Plugin settings exceed the
    size limit". Records already omitted are left alone and count nothing. */
void applyPluginStateLimits (std::vector<PluginStateRecord>& records);

} // namespace sarnik
