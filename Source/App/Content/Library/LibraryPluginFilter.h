#pragma once

// The library's plugin filter: projects with plugin data, projects with
// missing plugins, or the projects that use one chosen plugin. The test of one
// project against the latest plugin count, the counts and plugin lines of the
// filter's popup and what a choice in it does. Message thread; the per-project
// facts are any record with hasData, complete, count and missingCount.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

struct LibraryPluginFilterState
{
    /** 0 no filter, 1 projects with plugins, 2 with missing plugins, 3 using one plugin. */
    std::int32_t filterMode = 0;
    /** The group key of the chosen plugin (mode 3). */
    std::string filterKey;
    /** The chosen plugin's label as the popup showed it. */
    juce::String filterLabel;
    /** The latest count had an installed list with a scan. */
    bool installStatesKnown = false;
};

/** One plugin line of the popup. */
struct PluginFilterChoice
{
    std::string key;
    /** The display name, with " - " and the vendor when another plugin has the same name. */
    juce::String label;
    /** Projects of the current list that use it; 0 stays in the list. */
    std::int32_t projects = 0;
    juce::String formatsText;
};

template <typename Info>
bool projectPassesPluginFilter (const LibraryPluginFilterState& filter, std::int64_t projectId,
                                const std::map<std::int64_t, Info>& perProject,
                                const std::map<std::string, std::set<std::int64_t>>& groupProjects)
{
    if (filter.filterMode == 0)
        return true;
    const auto info = perProject.find (projectId);
    const bool found = info != perProject.end();
    if (filter.filterMode == 3)
    {
        if (!found || !info->second.hasData || info->second.count == 0)
            return false;
        const auto group = groupProjects.find (filter.filterKey);
        return group != groupProjects.end() && group->second.count (projectId) > 0;
    }
    // Missing plugins are waited for: nothing is hidden until install states are known.
    if (filter.filterMode == 2 && !filter.installStatesKnown)
        return true;
    if (filter.filterMode == 1)
        return found && info->second.hasData && info->second.count > 0;
    return found && info->second.complete && info->second.missingCount > 0;
}

/** How many of the project ids (-1 for a row without a project) pass with the mode in place of the filter's. */
template <typename Info>
int countProjectsForPluginFilter (const std::vector<std::int64_t>& projectIds, std::int32_t mode,
                                  LibraryPluginFilterState filter, const std::map<std::int64_t, Info>& perProject,
                                  const std::map<std::string, std::set<std::int64_t>>& groupProjects)
{
    filter.filterMode = mode;
    return (int) std::count_if (projectIds.begin(), projectIds.end(), [&] (std::int64_t id)
                                { return projectPassesPluginFilter (filter, id, perProject, groupProjects); });
}

/** The popup's plugin lines for the listed project ids: one per key of groupProjects that
    has a name, most projects first, equal counts by label ignoring case. formatsText makes
    the text of a key's format set. */
std::vector<PluginFilterChoice>
    pluginFilterChoices (const std::vector<std::int64_t>& projectIds,
                         const std::map<std::string, std::set<std::int64_t>>& groupProjects,
                         const std::map<std::string, std::string>& names,
                         const std::map<std::string, std::set<std::string>>& formats,
                         const std::map<std::string, std::string>& vendorForSameName,
                         const std::function<juce::String (const std::set<std::string>&)>& formatsText);

/** 0 install states are known; 1 not yet, with no list or a list that has a scan; 2 a list without a scan. */
int pluginFilterScanNote (bool installStatesKnown, bool listLoaded, bool listHasScan);

/** The library bar's button mode: 1 for one plugin, 2 projects with plugins, 3 with missing, else 0. */
int pluginFilterButtonMode (std::int32_t filterMode);

/** The popup's highlight: "all", "missing", the chosen key, or empty for none. */
std::string pluginFilterQuery (const LibraryPluginFilterState& filter);

/** What a choice of the popup did. */
enum class PluginFilterChange
{
    ignored,
    switchedOff,
    set
};

/** Applies a choice ("all", "missing" or "group" with its key and label): "missing" while install
    states are unknown is ignored; the active choice again switches the filter off. */
PluginFilterChange choosePluginFilter (LibraryPluginFilterState& filter, const juce::String& choice,
                                       const std::string& key, const juce::String& label);

/** Mode 0, no key, no label. */
void clearPluginFilter (LibraryPluginFilterState& filter);

} // namespace sarnik
