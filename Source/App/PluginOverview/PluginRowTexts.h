#pragma once

// The words and colours every view of the plugins tab shows for a row: what
// the plugin is, its install state, the other-format explanation, why an
// installed file could not be asked about itself, and the plugin categories
// with their display names.

#include "App/PluginOverview/PluginOverviewModel.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** What the row's plugin is, the one answer that the sheet, the lists and the type filter
    give: the kind the installed plugin declares itself, else how the projects use it (both
    ways where they do). */
struct PluginRowKinds
{
    bool instrument = false;
    bool effect = false;
    bool neither = false;
};

PluginRowKinds pluginRowKinds (const PluginOverviewRow& row);

/** The name of the row's first kind (instrument, effect, neither), translated; empty when none. */
juce::String pluginRowKindText (const PluginOverviewRow& row);

/** "Installed", "Installed as FORMATS", "Missing", "Partly installed" or "Unknown", translated. */
juce::String pluginInstallText (const PluginOverviewRow& row);

/** Why a row installed only in another format is not installed as used; empty for every other state. */
juce::String pluginInstallHint (const PluginOverviewRow& row);

/** Why the child asked about an installed file answered nothing, from the English words the
    plugin tables keep ("no answer within 10 s", "the file could not be loaded as a library",
    ...), in the interface language; words it does not know come as they are. */
juce::String pluginAnswerFailureText (const std::string& reason);

/** The ARGB colour of an install state: green, yellow for another format or partly, red, else grey. */
std::uint32_t pluginInstallColour (int status);

/** The categories in menu order as (key, is an instrument category); built once. */
const std::vector<std::pair<juce::String, bool>>& pluginCategories();

/** The translated name of a category key, compared exactly; empty for a key it does not know. */
juce::String pluginCategoryName (const juce::String& categoryKey);

} // namespace sarnik
