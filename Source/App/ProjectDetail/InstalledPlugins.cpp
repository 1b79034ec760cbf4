/*
 * Compares the plugins a project uses with those found on the computer and answers whether each is
 * installed, which files match, who made it and whether its stored settings can be read.
 * matchDevicesToInstalled does the main work: it indexes the installed entries by identity and by
 * name key, then tries identity, name and other formats for each device in that order. A doubtful
 * match gives "unknown" or no answer instead of a guess. The results are plain integers whose
 * meaning callers must share, and the numbers of one function do not fit another. The functions
 * keep no state between calls apart from constant tables.
 */
#include "App/ProjectDetail/InstalledPlugins.h"

#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginCatalogue.h"
#include "Core/Plugins/PluginIdentity.h"
#include "Core/Readers/Common/MissingSamples.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
// Identity decides alone when both sides have one, so equal names with different ids do not match
// and the vendor is not looked at. Otherwise the name keys must be equal and not empty, and the
// vendors may differ only in case. A vendor missing on either side does not prevent a match.
bool matches (const InstalledPlugin& plugin, const std::string& format, const std::string& pluginId,
              const std::string& name, const std::string& vendor)
{
    if (plugin.format != format)
        return false;
    // A scan knows no identity for VST2 and CLAP files: the name key stands in.
    if (! pluginId.empty() && ! plugin.pluginId.empty())
        return plugin.pluginId == pluginId;
    const auto key = pluginBundleName (name);
    const bool otherVendor = ! vendor.empty() && ! plugin.vendor.empty()
                             && ! juce::String::fromUTF8 (vendor.c_str()).equalsIgnoreCase (juce::String::fromUTF8 (plugin.vendor.c_str()));
    return ! key.empty() && plugin.nameKey == key && ! otherVendor;
}
} // namespace

bool hasScan (const InstalledPluginList& list) noexcept
{
    // A scan that found nothing is treated like no scan, so an empty list is not taken as proof
    // that plugins are missing.
    return list.scanned && ! list.entries.empty();
}

namespace
{
bool sameTextIgnoringCase (const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8 (a.c_str()).equalsIgnoreCase (juce::String::fromUTF8 (b.c_str()));
}

void addMatchedFile (std::vector<std::string>& files, const ProjectDevice& device, const InstalledPlugin& entry,
                     bool byIdentity)
{
    if (entry.path.empty())
        return;
    // Never a file of a maker other than the one the project names, unless the identity says it is
    // the plugin: a project may keep another text for its maker.
    if (! byIdentity && ! device.vendor.empty() && ! entry.vendor.empty()
        && ! sameTextIgnoringCase (device.vendor, entry.vendor))
        return;
    // Several matched entries may share one file, which is listed once per device.
    if (std::find (files.begin(), files.end(), entry.path) == files.end())
        files.push_back (entry.path);
}

bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}
} // namespace

// The name of the plugin file goes before the display name, which serves only when the file name
// gives no key. Grouping uses the display name instead, so the two keys of a device can differ.
std::string deviceNameKey (const ProjectDevice& device)
{
    auto key = pluginBundleName (fileNameOfPath (device.fileName));
    return key.empty() ? pluginBundleName (device.name) : key;
}

bool isWellFormedAuId (const std::string& pluginId)
{
    // The shape is "au:" and three parts of four characters, as in "au:aufx:dely:appl": 3 + 4 + 1
    // + 4 + 1 + 4 = 17, with colons at 2, 7 and 12. The count of 3 rules out further colons inside
    // a part. The length is tested first, so the indexes are valid.
    return pluginId.size() == 17 && startsWith (pluginId, "au:") && pluginId[7] == ':' && pluginId[12] == ':'
           && std::count (pluginId.begin(), pluginId.end(), ':') == 3;
}

// Returns one state per device in the given order: 0 installed, 1 installed in another format, 2
// missing, 3 cannot tell, 4 built-in device. Both output lists are optional. Reasons explain state
// 3: 1 no scan, 2 format not given, 3 possibly inside a shell file, 0 nothing more to say.
std::vector<int> matchDevicesToInstalled (const std::vector<ProjectDevice>& devices, const InstalledPluginList& list,
                                          std::vector<int>* reasons, std::vector<std::vector<std::string>>* matchedFiles)
{
    const auto count = devices.size();
    // Every slot is answered anew: what a caller's list held before never stands for a device.
    if (reasons != nullptr)
        reasons->assign (count, 0);
    if (matchedFiles != nullptr)
        matchedFiles->assign (count, {});

    // The same plugin in any format is one group, so that another format's file can stand in.
    std::vector<PluginKeyRow> keyRows;
    for (const auto& device : devices)
        keyRows.push_back ({device.pluginId, device.format == "builtin" ? device.pluginId : pluginBundleName (device.name),
                            device.name, device.format, device.vendor});
    const auto groups = groupSamePlugins (keyRows).groupOf;

    std::vector<std::string> keys;
    // For each name key, the formats and groups in which the project uses it. The installed
    // entries are checked against this below to see which group they could stand in for.
    std::map<std::string, std::set<std::pair<std::string, std::int32_t>>> formatsAndGroupsByKey;
    for (std::size_t i = 0; i < count; ++i)
    {
        keys.push_back (deviceNameKey (devices[i]));
        formatsAndGroupsByKey[keys.back()].insert ({devices[i].format, groups[i]});
    }

    // These indexes point into list.entries, so the list must not change while this function runs.
    std::map<std::string, std::vector<const InstalledPlugin*>> byVst3Id, byClapId, byAuId, byNameKey;
    std::map<std::pair<std::string, std::string>, std::vector<const InstalledPlugin*>> byFormatKey;
    std::set<std::string> waveShellFormats;
    std::map<std::string, std::set<std::string>> vendorsByKey;
    std::map<std::int32_t, std::vector<const InstalledPlugin*>> otherFormatEntries;
    for (const auto& entry : list.entries)
    {
        if (entry.format == "vst3" && startsWith (entry.pluginId, "vst3:"))
            byVst3Id[entry.pluginId].push_back (&entry);
        if (entry.format == "clap" && startsWith (entry.pluginId, "clap:"))
            byClapId[entry.pluginId].push_back (&entry);
        if (entry.format == "au" && ! entry.pluginId.empty())
            byAuId[entry.pluginId].push_back (&entry);
        // A shell file's own name is no plugin name, so only its format is remembered and it stays
        // out of the name indexes. The identity indexes are filled before this skip and still
        // contain it.
        if (startsWith (entry.nameKey, "waveshell"))
        {
            waveShellFormats.insert (entry.format);
            continue;
        }
        byFormatKey[{entry.format, entry.nameKey}].push_back (&entry);
        byNameKey[entry.nameKey].push_back (&entry);
        if (entry.nameKey.empty())
            continue;
        // The set is created even when the entry has no vendor, so finding a key later means that
        // such a plugin is installed, and the size tells how many makers claim the name. Spellings
        // that differ in case count as two.
        auto& vendors = vendorsByKey[entry.nameKey];
        if (! entry.vendor.empty())
            vendors.insert (entry.vendor);
        const auto used = formatsAndGroupsByKey.find (entry.nameKey);
        if (used == formatsAndGroupsByKey.end())
            continue;
        // Collects the groups that use this name in a format other than the entry's. For a VST3
        // entry, uses as VST2 in group 0 and VST3 in group 0 give {0}, so it may stand in for
        // group 0. VST2 in group 0 and AU in group 5 give {0, 5}, and it stands in for neither.
        std::set<std::int32_t> elsewhere;
        for (const auto& [format, group] : used->second)
            if (format != entry.format)
                elsewhere.insert (group);
        // A name that several plugins of the project share tells nothing.
        if (elsewhere.size() == 1)
            otherFormatEntries[*elsewhere.begin()].push_back (&entry);
    }

    // Missing is the starting value, and a device that no branch below settles keeps it.
    std::vector<int> states (count, 2);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& device = devices[i];
        const auto& format = device.format;
        auto setReason = [&] (int reason)
        {
            if (reasons != nullptr)
                (*reasons)[i] = reason;
        };
        auto addFiles = [&] (const std::vector<const InstalledPlugin*>& entries, bool byIdentity)
        {
            if (matchedFiles != nullptr)
                for (const auto* entry : entries)
                    addMatchedFile ((*matchedFiles)[i], device, *entry, byIdentity);
        };
        // Comes before the scan check, so a built-in device gets 4 even when nothing was scanned.
        if (format == "builtin")
        {
            states[i] = 4;
            continue;
        }
        const std::vector<const InstalledPlugin*>* byId = nullptr;
        // The id's prefix is enough when the project leaves the format open.
        if ((format == "vst3" || format == "unknown") && startsWith (device.pluginId, "vst3:"))
            if (const auto found = byVst3Id.find (device.pluginId); found != byVst3Id.end())
                byId = &found->second;
        // A CLAP file may hold several plugins, each known by its descriptor's id whatever the file is called.
        if (format == "clap" && startsWith (device.pluginId, "clap:"))
            if (const auto found = byClapId.find (device.pluginId); found != byClapId.end())
                byId = &found->second;
        if (! list.scanned)
        {
            states[i] = 3;
            setReason (1);
            continue;
        }
        // Audio Units are compared by id only, so without a read AU list or a complete id there is
        // no basis for calling one missing.
        if (format == "au" && (! list.auListRead || ! isWellFormedAuId (device.pluginId)))
        {
            states[i] = 3;
            continue;
        }
        const auto& key = keys[i];
        if (format != "au" && format != "vst2" && format != "vst3" && format != "clap")
        {
            // Covers an open or unlisted format, which is never called missing here. It counts as
            // installed by its VST3 id, or by a name that at most one maker uses in the scanned
            // list. Files found by name go through the maker check in addMatchedFile.
            const auto vendors = vendorsByKey.find (key);
            if (byId != nullptr)
            {
                states[i] = 0;
                addFiles (*byId, true);
            }
            else if (format == "unknown" && startsWith (device.pluginId, "vst3:") && ! key.empty()
                     && vendors != vendorsByKey.end() && vendors->second.size() <= 1)
            {
                states[i] = 0;
                addFiles (byNameKey[key], false);
            }
            else
            {
                states[i] = 3;
                setReason (format == "unknown" ? 2 : 0);
            }
            continue;
        }

        // By identity where both sides have one, else by name key without another maker.
        std::vector<const InstalledPlugin*> same;
        // A match by identity lets addMatchedFile accept a file whose maker is written differently
        // in the project.
        const bool sameByIdentity = format == "au" || byId != nullptr;
        if (format == "au")
        {
            if (const auto found = byAuId.find (device.pluginId); found != byAuId.end())
                same = found->second;
        }
        else if (byId != nullptr)
            same = *byId;
        else if (const auto found = byFormatKey.find ({format, key}); ! key.empty() && found != byFormatKey.end())
            for (const auto* entry : found->second)
                if (matches (*entry, format, device.pluginId, key, device.vendor))
                    same.push_back (entry);

        std::vector<const InstalledPlugin*> other;
        if (const auto found = otherFormatEntries.find (groups[i]); found != otherFormatEntries.end())
            for (const auto* entry : found->second)
                if (entry->format != format)
                    other.push_back (entry);

        if (! same.empty())
        {
            states[i] = 0;
            addFiles (same, sameByIdentity);
        }
        else if (! other.empty())
        {
            states[i] = 1;
            addFiles (other, false);
        }
        else if (waveShellFormats.count (format) != 0)
        {
            states[i] = 3;
            setReason (3);
        }
    }
    return states;
}

// Tries the sources from surest to weakest and returns the maker with the number of its source: 0
// project, 1 built-in device, 2 installed plugin with the same id, 3 installed AU with the same
// name, 4 catalogue.
DeviceMakerAnswer deviceMaker (const ProjectDevice& device, const InstalledPluginList& list)
{
    if (! device.vendor.empty())
        return {device.vendor, 0};
    const auto& id = device.pluginId;
    if (device.format == "builtin")
    {
        // Must come before the table, where the "builtin:ableton:" prefix would match these ids as
        // well and name Ableton.
        if (startsWith (id, "builtin:ableton:max:"))
            return {};
        static const std::pair<const char*, const char*> makers[] = {
            {"builtin:ableton:", "Ableton"},   {"builtin:cubase:", "Steinberg"},   {"builtin:apple:", "Apple"},
            {"builtin:bitwig:", "Bitwig"},     {"builtin:fl:", "Image-Line"},      {"builtin:studioone:", "PreSonus"},
            {"builtin:tracktion:", "Tracktion"}};
        for (const auto& [prefix, maker] : makers)
            if (startsWith (id, prefix))
                return {maker, 1};
        return {};
    }
    if (! id.empty())
        for (const auto& entry : list.entries)
        {
            if (device.format == "au" && entry.format == "au" && entry.pluginId == id && ! entry.vendor.empty())
                return {entry.vendor, 2};
            const auto& ids = entry.bundleInfo.classIds;
            // The first bundle listing this class id settles the answer. If it names no vendor,
            // the result is empty and the weaker name lookup is not tried.
            if (device.format == "vst3" && entry.format == "vst3" && std::find (ids.begin(), ids.end(), id) != ids.end())
                return entry.bundleInfo.vendor.empty() ? DeviceMakerAnswer {} : DeviceMakerAnswer {entry.bundleInfo.vendor, 2};
        }
    const auto key = pluginBundleName (device.name);
    if (key.empty())
        return {};
    std::set<std::string> auVendors;
    bool anyAu = false;
    for (const auto& entry : list.entries)
        if (entry.format == "au" && entry.nameKey == key)
        {
            // One AU of this name without a vendor leaves the maker open, so the others are not
            // trusted either.
            if (entry.vendor.empty())
                return {};
            anyAu = true;
            auVendors.insert (entry.vendor);
        }
    // Two different vendors under one name give no answer, and the catalogue is not asked once any
    // AU had the name.
    if (anyAu)
        return auVendors.size() == 1 ? DeviceMakerAnswer {*auVendors.begin(), 3} : DeviceMakerAnswer {};
    if (const auto* known = builtinPluginInfo (key))
        return {known->vendor, 4};
    return {};
}

// Returns 0 when the settings can be read, 1 when they cannot and 2 when nothing can be said.
int pluginStateReadability (const std::string& sourceFormat, const ProjectDevice& device)
{
    if (device.format == "builtin")
        return 2;
    std::string format = device.format;
    if (format == "unknown")
    {
        // These three have 1 in each column of the table, so the answer holds without knowing the
        // plugin format.
        if (sourceFormat == "mixcraft" || sourceFormat == "protools" || sourceFormat == "mpc")
            return 1;
        if (sourceFormat != "cubase" && sourceFormat != "nuendo")
            return 2;
        // An id with neither prefix leaves the format empty, which selects no column and ends in
        // 2.
        format = startsWith (device.pluginId, "vst2:") ? "vst2" : startsWith (device.pluginId, "vst3:") ? "vst3" : "";
    }
    // The columns are VST2, VST3, AU and CLAP. For "acid" and a VST3 plugin, column 1 of {2, 1, 2,
    // 2} gives 1.
    static const std::map<std::string, std::array<int, 4>> table = {
        {"ableton", {0, 0, 0, 2}},   {"bitwig", {0, 0, 2, 0}},    {"dawproject", {0, 0, 0, 0}}, {"reaper", {0, 0, 0, 0}},
        {"flstudio", {2, 0, 0, 0}},  {"cubase", {0, 0, 2, 2}},    {"nuendo", {0, 0, 2, 2}},     {"studioone", {1, 0, 0, 0}},
        {"logic", {2, 2, 0, 2}},     {"garageband", {2, 2, 0, 2}}, {"renoise", {1, 0, 0, 2}},   {"reason", {2, 0, 2, 2}},
        {"maschine", {2, 0, 2, 2}},  {"tracktion", {0, 2, 0, 2}}, {"sonar", {1, 2, 2, 2}},      {"audition", {2, 0, 0, 2}},
        {"acid", {2, 1, 2, 2}},      {"mixcraft", {1, 1, 1, 1}},  {"protools", {1, 1, 1, 1}},   {"mpc", {1, 1, 1, 1}}};
    const int column = format == "vst2" ? 0 : format == "vst3" ? 1 : format == "au" ? 2 : format == "clap" ? 3 : -1;
    const auto row = table.find (sourceFormat);
    return column < 0 || row == table.end() ? 2 : row->second[(std::size_t) column];
}

juce::File fileOf (const InstalledPluginList& list, const std::string& format, const std::string& pluginId,
                   const std::string& name, const std::string& vendor)
{
    // The first matching entry decides. If its path is not absolute, the result is an empty File
    // and later entries are not tried.
    for (const auto& plugin : list.entries)
        if (matches (plugin, format, pluginId, name, vendor))
            return juce::File::isAbsolutePath (plugin.path) ? juce::File (plugin.path) : juce::File();
    return {};
}

bool formatCarriesPluginStates (const std::string& sourceFormat) noexcept
{
    // Exact, lower-case names. This list is separate from the readability table, which also has
    // rows for logic, garageband, acid and mpc, so a new format has to be considered in both.
    static const char* const formats[] = {"dawproject", "bitwig",    "ableton", "reaper",  "studioone", "flstudio",
                                          "cubase",     "nuendo",    "tracktion", "renoise", "mixcraft", "maschine",
                                          "sonar",      "audition",  "reason",  "protools"};
    for (const auto* format : formats)
        if (sourceFormat == format)
            return true;
    return false;
}

// Returns 2 for a built-in device, 0 for a VST2, VST3 or CLAP plugin in a project format that
// carries states, and 1 for everything else, Audio Units included. These numbers differ in meaning
// from those of pluginStateReadability.
int pluginStateKind (const std::string& sourceFormat, const ProjectDevice& device)
{
    if (device.format == "builtin")
        return 2;
    std::string format = device.format;
    // Cubase and Nuendo leave some formats open; the identity's prefix tells them.
    if (format == "unknown" && (sourceFormat == "cubase" || sourceFormat == "nuendo"))
        format = device.pluginId.rfind ("vst3:", 0) == 0 ? "vst3" : device.pluginId.rfind ("vst2:", 0) == 0 ? "vst2" : "";
    if (! formatCarriesPluginStates (sourceFormat) || (format != "vst3" && format != "clap" && format != "vst2"))
        return 1;
    return 0;
}

} // namespace sarnik
