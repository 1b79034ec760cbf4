#pragma once

// The plugin column of the project list from the library's stored devices: per
// project the number of its plugin devices and, once the installed plugins are
// known, how many of them are not installed. Projects of formats that store no
// plugins stay "not known".

#include "App/Content/Library/ProjectRows.h"
#include "Core/Database/Queries/ProjectPluginDevices.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <map>

namespace sarnik
{

/** One count per project of `formats` (project id to its source format) whose format holds
    plugin data; a project without stored plugin devices counts 0. Missing plugins are told
    only with an installed list. */
std::map<std::int64_t, ProjectPluginCount>
    projectPluginCounts (const std::map<std::int64_t, std::vector<StoredPluginDevice>>& devices,
                         const std::map<std::int64_t, juce::String>& formats, const InstalledPluginList* installed);

} // namespace sarnik
