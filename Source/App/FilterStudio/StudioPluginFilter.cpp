/*
 * Turns the device references of the projects into one filter entry per plugin and carries a saved
 * choice over to entries built later. References and installed plugins are grouped in a single
 * pass, so both share one index space in the grouping. Facts are then gathered per group, texts
 * are made once a group is complete, and ids are formed last from the group's identity keys.
 * Because an id consists of those keys, a later call can take an old id apart and look for the
 * entry that now holds them.
 */
#include "App/FilterStudio/StudioPluginFilter.h"

#include "App/Content/Library/DawNames.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginDetailText.h"
#include "Core/Plugins/PluginIdentity.h"

namespace sarnik
{
namespace
{
// A "builtin" device fails this test, so it adds nothing to the format sets and is marked by
// isDawDevice instead.
bool isPluginFormat (const std::string& format)
{
    return format == "vst3" || format == "vst2" || format == "au" || format == "clap";
}
} // namespace

StudioPluginFilterEntries studioPluginFilterEntries (const std::vector<StudioDeviceRow>& devices,
                                                     const InstalledPluginList* installed,
                                                     const std::map<std::int64_t, std::string>& projectFormats)
{
    // Device rows go first and installed rows after them, because groupOf is later read with i for
    // a device and devices.size() + i for an installed entry. With three devices, installed entry
    // 1 is found at groupOf[4].
    std::vector<PluginKeyRow> rows;
    rows.reserve (devices.size() + (installed != nullptr ? installed->entries.size() : 0));
    for (const auto& row : devices)
    {
        const auto& d = row.device;
        // The second column is what installed rows fill with their nameKey: a builtin device gives
        // its plugin id there, any other the bundle name made from its name.
        rows.push_back ({d.pluginId, d.format == "builtin" ? d.pluginId : pluginBundleName (d.name), d.name, d.format,
                         d.vendor});
    }
    if (installed != nullptr)
        for (const auto& entry : installed->entries)
            rows.push_back ({entry.pluginId, entry.nameKey, entry.name, entry.format, entry.vendor});
    const auto grouping = groupSamePlugins (rows);

    std::vector<int> states;
    if (installed != nullptr)
    {
        std::vector<ProjectDevice> plain;
        plain.reserve (devices.size());
        for (const auto& row : devices)
            plain.push_back (row.device);
        states = matchDevicesToInstalled (plain, *installed);
    }
    // Without an installed list this gives every device state 3, so no project counts as missing
    // below, where only state 2 does.
    states.resize (devices.size(), 3);

    std::map<std::int32_t, StudioPluginFilterEntry> byGroup;
    std::map<std::int32_t, std::set<std::string>> keysOf;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto project = devices[i].projectId;
        const auto& d = devices[i].device;
        const auto group = grouping.groupOf[i];
        const auto state = states[i];
        // Several identities can fall into one group; both the id and the key set of the entry are
        // made from this collection.
        keysOf[group].insert (pluginIdentityKey (d));
        auto& entry = byGroup[group];
        auto& summary = entry.summary;
        summary.name = grouping.groupNames[(std::size_t) group];
        entry.name = juce::String::fromUTF8 (summary.name.data(), (int) summary.name.size());
        if (!d.vendor.empty())
            ++summary.vendorCounts[d.vendor];
        if (isPluginFormat (d.format))
            summary.formats.insert (d.format);
        if (d.format == "builtin")
            summary.isDawDevice = true;
        summary.installStates.push_back (state);
        if (d.role.has_value())
            summary.roles.insert (*d.role);
        entry.allProjects.insert (project);
        // A reference with no role, or with one not named here, counts in allProjects only.
        const auto role = d.role.value_or (std::string());
        if (role == "instrument")
            entry.instrumentProjects.insert (project);
        else if (role == "audioFX")
            entry.effectProjects.insert (project);
        else if (role == "noteFX")
            entry.midiEffectProjects.insert (project);
        // A plugin installed in another format is not missing.
        if (state == 2)
            entry.missingProjects.insert (project);
    }

    // Installed rows follow the device rows in the grouping.
    if (installed != nullptr)
        for (std::size_t i = 0; i < installed->entries.size(); ++i)
        {
            const auto& format = installed->entries[i].format;
            if (!isPluginFormat (format))
                continue;
            // Uses find because operator[] would create an entry: an installed plugin that no
            // device row refers to must not appear in the filter.
            if (auto found = byGroup.find (grouping.groupOf[devices.size() + i]); found != byGroup.end())
                found->second.summary.installedFormats.insert (format);
        }

    for (auto& [group, entry] : byGroup)
    {
        auto& summary = entry.summary;
        for (const auto project : entry.allProjects)
            if (const auto format = projectFormats.find (project); format != projectFormats.end())
                summary.dawNames.insert (dawDisplayName (juce::String::fromUTF8 (format->second.data(),
                                                                                 (int) format->second.size()))
                                             .toStdString());
        entry.formatsText = pluginFormatsText (summary.formats);
        // Names of similar installed plugins are looked up only when the group as a whole sums up
        // as missing, and before pluginDetailText, which reads the summary.
        if (installed != nullptr && pluginInstallSummary (summary) == 2)
        {
            const auto maker = summary.vendorCounts.empty() ? std::string()
                                                            : pluginMainVendor (summary.vendorCounts).toStdString();
            summary.similarNames = similarInstalledNames (*installed, pluginBundleName (summary.name), maker);
        }
        entry.detailText = pluginDetailText (summary);
    }

    StudioPluginFilterEntries out;
    std::map<std::string, int> idsMade;
    for (auto& [group, entry] : byGroup)
    {
        // The set yields its keys in byte order, so the same keys give the same id whatever the
        // order of the rows. Two groups with the keys a and b both start as "a|b|"; the first
        // keeps that, the second finds a count of 1 and becomes "a|b|#2".
        std::string id;
        for (const auto& key : keysOf[group])
            id += key + "|";
        if (const int before = idsMade[id]++; before > 0)
            id += "#" + std::to_string (before + 1);
        // A named reference: clang 14 cannot capture a structured binding.
        const auto& missing = entry.missingProjects;
        // Both vectors run in parallel and keep the ascending order of the set. They must be
        // filled completely, since flatPluginProjects compares their sizes with the set and
        // otherwise falls back to it.
        const auto flat = [&missing] (const std::set<std::int64_t>& projects, StudioPluginProjectList& list)
        {
            list.ids.assign (projects.begin(), projects.end());
            list.missing.reserve (list.ids.size());
            for (const auto project : list.ids)
                list.missing.push_back (missing.count (project) > 0 ? 1 : 0);
        };
        flat (entry.allProjects, entry.allList);
        flat (entry.instrumentProjects, entry.instrumentList);
        flat (entry.effectProjects, entry.effectList);
        // The moves come last: the id was read from the key set, and the lambda reads the entry
        // through a reference.
        out.keySets[id] = std::move (keysOf[group]);
        out.entries[id] = std::move (entry);
    }
    return out;
}

std::optional<std::string> resolvePluginFilterSelection (const std::string& oldId,
                                                         const std::map<std::string, std::set<std::string>>& keySets)
{
    if (keySets.count (oldId) > 0)
        return oldId;
    // The number only tells the order in which equal ids were met, so it can't identify a plugin
    // in a new grouping. "a|b|#2" ends here, while "a#x|" goes on because its tail "x|" is not all
    // digits.
    if (const auto hash = oldId.rfind ('#'); hash != std::string::npos)
    {
        const auto tail = oldId.substr (hash + 1);
        if (!tail.empty() && tail.find_first_not_of ("0123456789") == std::string::npos)
            return std::nullopt;
    }
    std::optional<std::string> agreed;
    std::size_t start = 0;
    // Splits at "|"; the bar that ends an id leaves an empty last piece, which is skipped. The old
    // id "a|b|" moves to "a|b|c|" when that entry holds both keys, but gives nothing when a is now
    // in "a|c|" and b in "b|".
    while (start <= oldId.size())
    {
        auto end = oldId.find ('|', start);
        if (end == std::string::npos)
            end = oldId.size();
        const auto key = oldId.substr (start, end - start);
        start = end + 1;
        if (key.empty())
            continue;
        const std::string* holder = nullptr;
        for (const auto& [id, keys] : keySets)
        {
            if (keys.count (key) == 0)
                continue;
            // A key held by two entries can't decide between them, so the whole choice is given
            // up.
            if (holder != nullptr)
                return std::nullopt;
            holder = &id;
        }
        if (holder == nullptr || (agreed.has_value() && *agreed != *holder))
            return std::nullopt;
        agreed = *holder;
    }
    return agreed;
}

// Missing is recorded per project and not per role, so a project passes missingOnly when any of
// its references to the plugin is missing. Nothing is cleared in the target set, so calls for
// several entries add up to their union.
void collectPluginFilterProjects (const StudioPluginFilterEntry& entry, int role, bool missingOnly,
                                  std::set<std::int64_t>& into)
{
    const auto& source = role == 1 ? entry.instrumentProjects : role == 2 ? entry.effectProjects : entry.allProjects;
    for (const auto project : source)
        if (!missingOnly || entry.missingProjects.count (project) > 0)
            into.insert (project);
}

} // namespace sarnik
