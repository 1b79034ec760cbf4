#pragma once

// What the program knows about the plugins installed on this computer: one
// entry per plugin file, and per plugin class inside a VST3 bundle, the folders
// the scan walked, and an index of similar names. The scan builds it; whoever
// holds a copy asks it whether a plugin is installed, which file it is, and
// which installed plugins have a similar name. A plain value: copies go to
// other threads by value; only indexSimilarNames changes a list.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** What a VST3 bundle's description says; every entry of one bundle carries a copy. */
struct Vst3BundleInfo
{
    std::string vendor;
    /** The "vst3:" ids of the bundle's audio classes, in file order. */
    std::vector<std::string> classIds;
    /** The same ids with their instrument kind (0 not known, 1 instrument, 2 not an instrument). */
    std::vector<std::pair<std::string, std::int32_t>> classes;
};

struct InstalledPlugin
{
    /** "vst2", "vst3" or "clap"; "au" for Audio Unit entries. */
    std::string format;
    /** Empty when the file tells none (VST2 and CLAP files, bundles without readable classes). */
    std::string pluginId;
    /** The name key of the file name. */
    std::string nameKey;
    /** The file name with its extension; for Audio Units "maker: name". */
    std::string name;
    std::string vendor;
    Vst3BundleInfo bundleInfo;
    /** Full path of the plugin file or bundle folder. */
    std::string path;
    /** 0 not known, 1 instrument, 2 not an instrument. */
    std::int32_t instrumentKind = 0;
    /** The catalogue kind the plugin declares of itself; empty when not known. */
    std::string declaredKind;
    /** "instrument" or "effect" as the plugin itself answered, "other" when it declares itself
        neither; empty when not known. */
    std::string declaredRole;
    /** Why the child asked about the file, as it is now, answered nothing, in the English words
        the plugin tables keep; empty when it answered or was not asked. */
    std::string answerFailure;
};

/** What an installed plugin is by its own word: the one answer every view gives of its kind. */
enum class PluginKind
{
    unknown,
    instrument,
    effect,
    /** It declares itself neither instrument nor effect (a note detector, an analyser). */
    neither,
};

/** The kind the entry declares (its role, else its instrument kind: a plugin that is no
    instrument and says no more is an effect); unknown when it tells nothing. */
PluginKind installedPluginKind (const InstalledPlugin& entry);

/** One installed plugin under a loose name key. */
struct SimilarInstalledName
{
    std::string nameKey;
    std::string displayName;
    std::string vendor;
};

struct InstalledPluginList
{
    std::vector<InstalledPlugin> entries;
    /** Loose name key to the installed plugins under it; built by indexSimilarNames. */
    std::map<std::string, std::vector<SimilarInstalledName>> similarNames;
    /** The root folders the scan walked, in scan order. */
    std::vector<std::string> searchedFolders;
    bool auListRead = false;
    /** The list is the result of a scan; a default list is not. */
    bool scanned = false;

    /** The installed entry of a plugin reference (format, id, name, vendor): by id
        first, then by name key where one side has no id and every candidate is the
        same plugin. Entries that are no instrument never answer; an Audio Unit
        reference answers only by id and only with an instrument. Null when none. */
    const InstalledPlugin* find (const std::string& format, const std::string& pluginId, const std::string& name,
                                 const std::string& vendor) const;

    /** find among the entries whose file still exists: a copy deleted since the scan
        gives way to another copy of the same plugin. */
    const InstalledPlugin* findExisting (const std::string& format, const std::string& pluginId,
                                         const std::string& name, const std::string& vendor) const;

    /** find among the entries that are no instrument: the installed effect (or plugin that is
        neither) a reference names; null when none. */
    const InstalledPlugin* findNoInstrument (const std::string& format, const std::string& pluginId,
                                             const std::string& name, const std::string& vendor) const;

    /** The kind of the installed plugin a reference names: the entry that find gives, else the one
        findNoInstrument gives; unknown when neither names one or it tells nothing. */
    PluginKind kindOf (const std::string& format, const std::string& pluginId, const std::string& name,
                       const std::string& vendor) const;

    template <typename Reference>
    PluginKind kindOf (const Reference& reference) const
    {
        return kindOf (reference.format, reference.pluginId, reference.name, reference.vendor);
    }

    /** find for anything with format, pluginId, name and vendor members. */
    template <typename Reference>
    const InstalledPlugin* find (const Reference& reference) const
    {
        return find (reference.format, reference.pluginId, reference.name, reference.vendor);
    }

    template <typename Reference>
    bool isInstalled (const Reference& reference) const
    {
        return find (reference) != nullptr;
    }

    /** The found entry's file; when that file is gone since the scan, the file of another
        copy of the plugin that is still there; an empty file when none. */
    template <typename Reference>
    juce::File fileOf (const Reference& reference) const
    {
        const auto* entry = find (reference);
        if (entry != nullptr && ! existsOnDisk (*entry))
            if (const auto* other = findExisting (reference.format, reference.pluginId, reference.name, reference.vendor))
                entry = other;
        return entry != nullptr && juce::File::isAbsolutePath (entry->path) ? juce::File (entry->path) : juce::File();
    }

    /** The entry's file or bundle folder exists. */
    static bool existsOnDisk (const InstalledPlugin& entry);

    /** Whether the entry can serve as an instrument: what the Audio Units of its name
        say, else its own kind, else the plugin kind job's text ("instrument", "midi"
        or "effect"), else the role the plugin declares; a kind not known is none. */
    bool isInstrument (const InstalledPlugin& entry, const std::string& kindText) const;

    /** The kind that the Audio Unit entries of the entry's name agree on; 0 when none
        matches or they disagree. */
    std::int32_t auKindByName (const InstalledPlugin& entry) const;

    /** Rebuilds similarNames from the entries. */
    void indexSimilarNames();
};

/** Copies of the entries that may be instruments (kind not 2), by name ignoring case, ties by bytes. */
std::vector<InstalledPlugin> usableInstalledPlugins (const InstalledPluginList& list);

/** The display names of installed plugins whose loose name key equals the name's but whose
    name key differs (and whose vendor, when both are known, is the same), sorted, once each. */
std::vector<std::string> similarInstalledNames (const InstalledPluginList& list, const std::string& name,
                                                const std::string& vendor);

/** The entry's name without a "maker: " prefix and without its bundle extension. */
std::string installedDisplayName (const InstalledPlugin& entry);

} // namespace sarnik
