#pragma once

// What the plugin tables of the data folder ("vst3_vendors.tsv" and
// "clap_descriptors.tsv") tell about an installed plugin file beyond its
// maker: whether the plugin is an effect, and the type it declares (a VST3
// class's sub-categories, a CLAP plugin's features) as a catalogue kind. The
// tables are read, never refreshed, here.

#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The catalogue kind that a plugin's declared words name (VST3 sub-categories such as
    "Fx", "Reverb", "Dynamics"; CLAP features such as "audio-effect", "compressor"), in
    the order given, the most specific first; empty when none names one. */
std::string declaredPluginKind (const std::vector<std::string>& words);

/** What the tables know of an installed file that is no instrument: "effect" when the VST3
    kind job said so or the CLAP plugin of the id ("clap:" and the id; any plugin of the file
    when the id is empty or unknown there) declares itself an effect, "other" when that CLAP
    plugin declares itself neither instrument nor effect. Empty when they do not know, or know
    it as an instrument. */
std::string tablesKnownNonInstrument (const juce::File& dataFolder, const std::string& format,
                                      const std::string& pluginId, const juce::File& pluginFile);

/** "instrument" when a VST3 class's sub-categories ("Instrument|Synth") name it one,
    "effect" when they name "Fx" and no instrument, else empty. */
std::string vst3CategoryRole (const std::string& categories);

/** Gives the VST3 and CLAP entries the kind their plugin declares and whether it is an
    instrument or an effect, as the tables hold it (a bundle's own description first,
    then the kind job's answer, then the class's sub-categories), and why a file's child
    answered nothing. A VST3 entry whose bundle told no kind takes the one found so. */
void fillDeclaredKindsFromTables (InstalledPluginList& list, const juce::File& dataFolder);

/** Describes the installed CLAP files that "clap_descriptors.tsv" does not know as they
    are now, each in a child of the program (once per file until it changes), and
    waits for them; returns at once when the calling thread or its pool job is asked
    to end. */
void describeInstalledClapFiles (const InstalledPluginList& list, const juce::File& dataFolder,
                                 const juce::File& jobProgram);

/** Asks, each in a child of the program (once per file until it changes), the installed VST3
    bundles whose description tells no kind for their maker, class id, kind and sub-categories,
    and describes the CLAP files the table does not know, so that the scan knows every
    plugin's kind from its first run; both formats and several files side by side. Keeps the
    answers in "vst3_vendors.tsv" and "clap_descriptors.tsv" and waits; returns at once when
    the calling thread or its pool job is asked to end. */
void learnInstalledPluginFacts (const InstalledPluginList& list, const juce::File& dataFolder,
                                const juce::File& jobProgram);

/** The names of the plugins the tables know of files as they are now, by plugin id ("clap:"
    and a descriptor's id with its name, "vst3:" and a bundle's class id with the bundle's
    name): a reference by id is that plugin, called so. */
std::map<std::string, std::string> installedNamesById (const juce::File& dataFolder);

/** The scan of the folders with everything the tables know or a child learns of each
    plugin: class ids, CLAP descriptors, kinds and roles (what the plugin overview shows). */
InstalledPluginList scanAndDescribeInstalledPlugins (const std::vector<std::string>& folders,
                                                     const juce::File& dataFolder, const juce::File& jobProgram);

/** Replaces each CLAP entry without an id by one entry per plugin its file holds, as
    the table describes them: "clap:" and the descriptor's id, its name (and name key),
    vendor and kind. A file the table does not know keeps its entry by file name. */
void fillClapEntriesFromTable (InstalledPluginList& list, const juce::File& dataFolder);

} // namespace sarnik
