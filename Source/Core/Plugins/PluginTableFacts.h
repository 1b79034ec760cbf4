#pragma once

// What the plugin tables of the data folder ("vst3_vendors.tsv" and
// "clap_descriptors.tsv") tell about an installed plugin file beyond its
// maker: whether the plugin is an effect, and the type it declares (a VST3
// class's sub-categories, a CLAP plugin's features) as a catalogue kind. The
// tables are read, never refreshed, here.

#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The catalogue kind that a plugin's declared words name (VST3 sub-categories such as
    "Fx", "Reverb", "Dynamics"; CLAP features such as "audio-effect", "compressor"), in
    the order given, the most specific first; empty when none names one. */
std::string declaredPluginKind (const std::vector<std::string>& words);

/** True when the tables know the installed file as an effect: the VST3 kind job said
    "effect", or the CLAP plugin of the id ("clap:" and the id; any plugin of the file
    when the id is empty or unknown there) is no instrument. False when they do not
    know, or know it as anything else. */
bool tablesKnowEffect (const juce::File& dataFolder, const std::string& format, const std::string& pluginId,
                       const juce::File& pluginFile);

/** Gives the VST3 and CLAP entries the kind their plugin declares and whether it is an
    instrument or an effect, as the tables hold it (a bundle's own description first). */
void fillDeclaredKindsFromTables (InstalledPluginList& list, const juce::File& dataFolder);

} // namespace sarnik
