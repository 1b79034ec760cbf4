#pragma once

// The scan for the VST2, VST3 and CLAP plugins installed on this computer. It
// walks the plugin folders that the platform layer names, takes plugin files
// by their extension without opening them, and reads only the description
// inside each VST3 bundle. It never fails as a whole: what cannot be read adds
// nothing. It holds no state between runs; call it on a background thread.

#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik
{

/** The folders to search, in order: the registry's, the folders of CLAP_PATH, then
    Windows' folders from the environment (or the usual folders of another system).
    May hold duplicates. */
std::vector<std::string> pluginSearchFolders (const platform::PluginFolderSystem& system);

/** The folders that the environment variable CLAP_PATH names, in its order: separated by
    ";" on Windows and by ":" elsewhere, empty parts left out. */
std::vector<std::string> clapPathFolders (const platform::PluginFolderSystem& system);

/** The plugin format of a child of a walked folder by its extension (any letter case):
    "vst2", "vst3", "clap", or empty for a child that is none. */
std::string pluginFileFormat (const juce::File& child, bool isFolder);

/** Scans the folders: each existing one once (by its lower-cased path), depth first,
    not into plugin bundles; the list has scanned set and its similar names indexed. */
InstalledPluginList scanInstalledPlugins (const std::vector<std::string>& folders);

/** Scans the folders of this computer. */
InstalledPluginList scanInstalledPlugins();

/** Gives the VST3 entries without id the class id that the table "vst3_vendors.tsv" in
    the data folder knows for their file ("vst3:" and the id). */
void fillVst3IdsFromTable (InstalledPluginList& list, const juce::File& dataFolder);

} // namespace sarnik
