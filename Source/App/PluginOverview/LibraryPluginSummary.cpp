/*
 * Sorts all device rows into groups of the same plugin and derives the counts per project and per
 * group from them. Devices and installed plugins are grouped together, and the group number then
 * indexes the facts collected in one pass over the devices. Install codes are found once per
 * distinct device and copied back to each row. From the facts come a text key per group, the count
 * and missing plugins per project, and last the projects per group. That last step needs the
 * projects' hasData flags, so it must follow the project loop.
 */
#include "App/PluginOverview/LibraryPluginSummary.h"

#include "App/Content/Library/ProjectRows.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginIdentity.h"

#include <unordered_map>

namespace sarnik
{

std::set<std::int32_t> missingPluginGroups (const std::map<std::int32_t, std::vector<int>>& codesByGroup)
{
    std::set<std::int32_t> missing;
    // One device that is not missing clears its group: codes 2, 2 make it missing, while 2, 0 or
    // 2, 3 do not. The test for empty is needed because all_of is true for an empty list.
    for (const auto& [group, codes] : codesByGroup)
        if (!codes.empty() && std::all_of (codes.begin(), codes.end(), [] (int c) { return c == 2; }))
            missing.insert (group);
    return missing;
}

namespace
{
struct GroupFacts
{
    bool used = false;
    std::set<std::string> identities;
    /** The last device of the group in row order, which gives its name key and vendor. */
    std::size_t lastDevice = 0;
    std::string name, nameKey, vendor;
    std::set<std::string> formats;
    std::string key;
};

struct ProjectFacts
{
    std::map<std::int32_t, std::vector<int>> codes;
    bool unknown = false;
};

std::string keyNameOf (const ProjectDevice& device)
{
    return device.format == "builtin" ? device.pluginId : pluginBundleName (device.name);
}
} // namespace

LibraryPluginSummary projectPluginSummary (const std::vector<PresentProject>& projects,
                                          const std::vector<PluginDeviceRow>& devices,
                                          const std::set<std::int64_t>& deviceData,
                                          const InstalledPluginList* installed, std::vector<int>* installCodes,
                                          std::vector<std::vector<std::string>>* installedFiles)
{
    // A device that names an installed plugin by its id is that plugin: it votes with the plugin's name.
    std::unordered_map<std::string, std::string> installedNames;
    // The zero character keeps format and id apart in the joined key. When several entries share
    // both, the first one gives the name.
    if (installed != nullptr)
        for (const auto& entry : installed->entries)
            if (isMeaningfulPluginId (entry.pluginId))
                installedNames.try_emplace (entry.format + '\0' + entry.pluginId, installedDisplayName (entry));
    // Device rows go in first and in order, so keyRows[i] and groupOf[i] belong to devices[i] in
    // the loops below. The installed rows must stay behind them.
    std::vector<PluginKeyRow> keyRows;
    keyRows.reserve (devices.size() + (installed != nullptr ? installed->entries.size() : 0));
    for (const auto& row : devices)
    {
        const auto& d = row.device;
        const auto name = installedNames.find (d.format + '\0' + d.pluginId);
        keyRows.push_back ({d.pluginId, keyNameOf (d), name != installedNames.end() ? name->second : d.name, d.format,
                            d.vendor});
    }
    // Installed plugins join the groups they match and vote for names, but add no project.
    if (installed != nullptr)
        for (const auto& entry : installed->entries)
            keyRows.push_back ({entry.pluginId, entry.nameKey, installedDisplayName (entry), entry.format, entry.vendor});
    const auto groups = groupSamePlugins (keyRows);

    const bool scan = installed != nullptr && hasScan (*installed);
    // Without a scan nothing is matched and every device keeps 3, unknown.
    std::vector<int> codes (devices.size(), 3);
    std::vector<std::vector<std::string>> files (devices.size());
    if (scan)
    {
        // The match answers alike for devices that agree in everything it reads, so each such
        // device goes once: a library repeats its plugins in project after project.
        std::unordered_map<std::string, std::size_t> distinctIndex;
        std::vector<std::size_t> distinctOf (devices.size());
        std::vector<ProjectDevice> distinct;
        for (std::size_t i = 0; i < devices.size(); ++i)
        {
            const auto& d = devices[i].device;
            std::string key = d.format;
            // The separator keeps different fields from joining to the same key: name "ab" with
            // vendor "c" differs from name "a" with vendor "bc".
            for (const auto* part : {&d.pluginId, &d.name, &d.vendor, &d.fileName})
                (key += '\0') += *part;
            // The index offered is the place the device will take in distinct if it is new. Rows
            // A, B, A give distinctOf 0, 1, 0 and two devices to match.
            const auto [found, added] = distinctIndex.try_emplace (std::move (key), distinct.size());
            if (added)
                distinct.push_back (d);
            distinctOf[i] = found->second;
        }
        std::vector<std::vector<std::string>> distinctFiles;
        auto distinctCodes = matchDevicesToInstalled (distinct, *installed, nullptr, &distinctFiles);
        // Fills up answers that are too short with unknown and no files, so the lookups below stay
        // in range.
        distinctCodes.resize (distinct.size(), 3);
        distinctFiles.resize (distinct.size());
        for (std::size_t i = 0; i < devices.size(); ++i)
        {
            codes[i] = distinctCodes[distinctOf[i]];
            files[i] = distinctFiles[distinctOf[i]];
        }
    }

    std::unordered_map<std::int64_t, bool> present;
    for (const auto& p : projects)
        present[p.id] = true;

    std::vector<GroupFacts> facts (groups.groupNames.size());
    std::map<std::int64_t, ProjectFacts> projectFacts;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& row = devices[i];
        const auto& d = row.device;
        const auto g = groups.groupOf[i];
        auto& group = facts[(std::size_t) g];
        // The key row's name key is the bundle name wherever the identity needs it.
        if (isMeaningfulPluginId (d.pluginId))
            group.identities.insert (d.pluginId);
        else
            group.identities.insert (d.format + ":" + (d.format == "builtin" ? pluginBundleName (d.name) : keyRows[i].nameKey)
                                     + ":" + d.vendor);
        // Built-in devices and rows of projects that are not present also feed the group's key and
        // names. Only the condition below keeps them out of the project counts.
        group.used = true;
        group.lastDevice = i;
        group.formats.insert (d.format);
        if (d.format != "builtin" && present.count (row.projectId) != 0)
        {
            auto& project = projectFacts[row.projectId];
            // Codes are collected per group, so a plugin used three times in a project gives three
            // codes but counts as one plugin.
            project.codes[g].push_back (codes[i]);
            if (codes[i] == 3)
                project.unknown = true;
        }
    }

    LibraryPluginSummary summary;
    std::map<std::string, int> produced;
    for (std::size_t g = 0; g < facts.size(); ++g)
    {
        auto& group = facts[g];
        // A group made of installed plugins alone has no device, and its lastDevice of 0 would
        // point at a foreign row.
        if (!group.used)
            continue;
        group.name = groups.groupNames[g];
        group.nameKey = keyRows[group.lastDevice].nameKey;
        group.vendor = devices[group.lastDevice].device.vendor;
        std::string joined;
        for (const auto& identity : group.identities)
            joined += identity + "|";
        // Two groups can have the same identities, and the key must still be unique. The first
        // keeps the plain text, the second gets "#2" and the third "#3". The identities come from
        // a sorted set, so the order of the rows does not change the text.
        const int before = produced[joined]++;
        group.key = before == 0 ? joined : joined + "#" + std::to_string (before + 1);
        summary.names[group.key] = group.name;
        summary.formats[group.key] = group.formats;
    }
    for (const auto& p : projects)
    {
        // Creates the entry even for a project without any device.
        auto& info = summary.perProject[p.id];
        info.hasData = formatHasPluginData (juce::String::fromUTF8 (p.sourceFormat.c_str()))
                       && deviceData.count (p.id) != 0;
        const auto found = projectFacts.find (p.id);
        if (found == projectFacts.end())
        {
            // With no counted plugin there is nothing unknown, so a scan alone makes the answer
            // complete.
            info.complete = scan;
            continue;
        }
        info.count = (std::int32_t) found->second.codes.size();
        // A single unknown device makes the project incomplete, yet the sure cases still count.
        // One group with code 2 and one with code 3 give count 2, missingCount 1 and complete
        // false.
        info.complete = scan && !found->second.unknown;
        if (!scan)
            continue;
        const auto missing = missingPluginGroups (found->second.codes);
        info.missingCount = (std::int32_t) missing.size();
        // Both lists grow in the same step, which keeps their entries paired.
        for (const auto g : missing)
        {
            const auto& group = facts[(std::size_t) g];
            info.missingNames.push_back (group.name);
            info.missingKeys.emplace_back (group.nameKey, group.vendor);
        }
    }

    // Only projects with plugin data count for a group; projects come in ascending order.
    std::unordered_map<std::int64_t, bool> withData;
    for (const auto& [id, info] : summary.perProject)
        withData[id] = info.hasData;
    const auto hasData = [&withData] (std::int64_t id)
    {
        const auto found = withData.find (id);
        // A project that is not present has no entry and counts as one without data.
        return found != withData.end() && found->second;
    };
    // The facts are ordered by project id and hold each group once per project. Every list is
    // therefore ascending and free of duplicates, which lets the insert below use the end of the
    // set as its hint.
    std::vector<std::vector<std::int64_t>> projectsOfGroup (facts.size());
    for (const auto& [projectId, project] : projectFacts)
        if (hasData (projectId))
            for (const auto& entry : project.codes)
                projectsOfGroup[(std::size_t) entry.first].push_back (projectId);
    for (std::size_t g = 0; g < facts.size(); ++g)
        if (!projectsOfGroup[g].empty())
        {
            auto& set = summary.groupProjects[facts[g].key];
            for (const auto id : projectsOfGroup[g])
                set.insert (set.end(), id);
        }

    // A device has the key when its group counts its project, which is when the project is present with data.
    summary.deviceKeys.assign (devices.size(), {});
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].device.format != "builtin" && hasData (devices[i].projectId))
            summary.deviceKeys[i] = facts[(std::size_t) groups.groupOf[i]].key;

    // Counts names only among groups that have projects. If two such groups are both called
    // "Echo", each gets its vendor entry, while a name used once gets none.
    std::map<std::string, int> nameUses;
    for (const auto& entry : summary.groupProjects)
        ++nameUses[summary.names[entry.first]];
    for (const auto& group : facts)
        if (group.used && summary.groupProjects.count (group.key) != 0 && nameUses[group.name] > 1)
            summary.vendorForSameName[group.key] = group.vendor;

    if (installCodes != nullptr)
        *installCodes = codes;
    if (installedFiles != nullptr)
        *installedFiles = std::move (files);
    return summary;
}

} // namespace sarnik
