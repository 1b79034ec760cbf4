#pragma once

// The words the plugins tab shows for a row: its install state and the
// display name of its kind.

#include "App/PluginOverview/PluginOverviewModel.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** "Installed", "Installed as FORMATS", "Missing", "Partly installed" or "Unknown", translated. */
juce::String pluginInstallText (const PluginOverviewRow& row);

/** The translated name of a kind key of the plugin catalogue; empty for a key it does not know. */
juce::String pluginCategoryName (const juce::String& categoryKey);

} // namespace sarnik
