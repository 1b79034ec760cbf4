#include "App/PluginOverview/LibraryPluginSummary.h"

#include "App/Content/Library/ProjectRows.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginIdentity.h"

#include <unordered_map>

namespace sarnik
{

std::string pluginIdentityKey (const ProjectDevice& device)
{
    if (isMeaningfulPluginId (device.pluginId))
        return device.pluginId;
    return device.format + ":" + pluginBundleName (device.name) + ":" + device.vendor;
}

std::set<std::int32_t> missingPluginGroups (const std::map<std::int32_t, std::vector<int>>& codesByGroup)
{
    std::set<std::int32_t> missing;
    for (const auto& [group, codes] : codesByGroup)
        if (!codes.empty() && std::all_of (codes.begin(), codes.end(), [] (int c) { return c == 2; }))
            missing.insert (group);
    return missing;
}

namespace
{
struct GroupFacts
{
    std::set<std::string> identities;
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
    std::vector<PluginKeyRow> keyRows;
    keyRows.reserve (devices.size() + (installed != nullptr ? installed->entries.size() : 0));
    for (const auto& row : devices)
    {
        const auto& d = row.device;
        keyRows.push_back ({d.pluginId, keyNameOf (d), d.name, d.format, d.vendor});
    }
    // Installed plugins join the groups they match and vote for names, but add no project.
    if (installed != nullptr)
        for (const auto& entry : installed->entries)
            keyRows.push_back ({entry.pluginId, entry.nameKey, installedDisplayName (entry), entry.format, entry.vendor});
    const auto groups = groupSamePlugins (keyRows);

    const bool scan = installed != nullptr && hasScan (*installed);
    std::vector<int> codes (devices.size(), 3);
    std::vector<std::vector<std::string>> files (devices.size());
    if (scan)
    {
        std::vector<ProjectDevice> plain;
        plain.reserve (devices.size());
        for (const auto& row : devices)
            plain.push_back (row.device);
        codes = matchDevicesToInstalled (plain, *installed, nullptr, &files);
        codes.resize (devices.size(), 3);
        files.resize (devices.size());
    }

    std::unordered_map<std::int64_t, bool> present;
    for (const auto& p : projects)
        present[p.id] = true;

    std::map<std::int32_t, GroupFacts> facts;
    std::map<std::int64_t, ProjectFacts> projectFacts;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& row = devices[i];
        const auto& d = row.device;
        const auto g = groups.groupOf[i];
        auto& group = facts[g];
        group.identities.insert (pluginIdentityKey (d));
        group.name = groups.groupNames[(std::size_t) g];
        group.nameKey = keyNameOf (d);
        group.vendor = d.vendor;
        group.formats.insert (d.format);
        if (d.format != "builtin" && present.count (row.projectId) != 0)
        {
            auto& project = projectFacts[row.projectId];
            project.codes[g].push_back (codes[i]);
            if (codes[i] == 3)
                project.unknown = true;
        }
    }

    LibraryPluginSummary summary;
    std::map<std::string, int> produced;
    for (auto& [g, group] : facts)
    {
        std::string joined;
        for (const auto& identity : group.identities)
            joined += identity + "|";
        const int before = produced[joined]++;
        group.key = before == 0 ? joined : joined + "#" + std::to_string (before + 1);
        summary.names[group.key] = group.name;
        summary.formats[group.key] = group.formats;
    }
    for (const auto& [projectId, project] : projectFacts)
        for (const auto& entry : project.codes)
            summary.groupProjects[facts[entry.first].key].insert (projectId);

    for (const auto& p : projects)
    {
        auto& info = summary.perProject[p.id];
        info.hasData = formatHasPluginData (juce::String::fromUTF8 (p.sourceFormat.c_str()))
                       && deviceData.count (p.id) != 0;
        const auto found = projectFacts.find (p.id);
        if (found == projectFacts.end())
        {
            info.complete = scan;
            continue;
        }
        info.count = (std::int32_t) found->second.codes.size();
        info.complete = scan && !found->second.unknown;
        if (!scan)
            continue;
        const auto missing = missingPluginGroups (found->second.codes);
        info.missingCount = (std::int32_t) missing.size();
        for (const auto g : missing)
        {
            info.missingNames.push_back (facts[g].name);
            info.missingKeys.emplace_back (facts[g].nameKey, facts[g].vendor);
        }
    }

    for (auto it = summary.groupProjects.begin(); it != summary.groupProjects.end();)
    {
        for (auto p = it->second.begin(); p != it->second.end();)
        {
            const auto info = summary.perProject.find (*p);
            p = info != summary.perProject.end() && info->second.hasData ? std::next (p) : it->second.erase (p);
        }
        it = it->second.empty() ? summary.groupProjects.erase (it) : std::next (it);
    }

    summary.deviceKeys.assign (devices.size(), {});
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        if (devices[i].device.format == "builtin")
            continue;
        const auto& key = facts[groups.groupOf[i]].key;
        if (const auto found = summary.groupProjects.find (key);
            found != summary.groupProjects.end() && found->second.count (devices[i].projectId) != 0)
            summary.deviceKeys[i] = key;
    }

    std::map<std::string, int> nameUses;
    for (const auto& entry : summary.groupProjects)
        ++nameUses[summary.names[entry.first]];
    for (const auto& [g, group] : facts)
        if (summary.groupProjects.count (group.key) != 0 && nameUses[group.name] > 1)
            summary.vendorForSameName[group.key] = group.vendor;

    if (installCodes != nullptr)
        *installCodes = codes;
    if (installedFiles != nullptr)
        *installedFiles = std::move (files);
    return summary;
}

} // namespace sarnik
