#pragma once

// The plugin column's text of one project row: how many plugins the project
// uses, which are missing and which installed plugins have a similar name.

#include "App/PluginOverview/LibraryPluginSummary.h"
#include "App/ProjectDetail/PluginDetailText.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** One or more lines joined by "\n"; similar names only with an installed list. */
juce::String projectPluginCountText (const ProjectPluginInfo& info, const juce::String& sourceFormat,
                                     const InstalledPluginList* installed);

/** The first `limit` missing names joined by ", ", and ", + COUNT" for the others. */
juce::String missingNamesText (const ProjectPluginInfo& info, int limit);

} // namespace sarnik
