#pragma once

// The plugin filter of the filter studio: one entry per plugin of the library
// (the same plugin under several formats or identities is one entry), keyed by
// the reference keys it is known under, and the projects that pass a choice of
// plugin, role and missing-only. Pure functions over the studio's device rows.

#include "App/FilterStudio/StudioSnapshot.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** Projects of a plugin ascending, each with whether the plugin is missing there. */
struct StudioPluginProjectList
{
    std::vector<std::int64_t> ids;
    std::vector<char> missing;
};

/** One plugin of the studio's plugin filter. */
struct StudioPluginFilterEntry
{
    std::set<std::int64_t> allProjects;
    /** Projects that use it with the role "instrument", "audioFX", "noteFX". */
    std::set<std::int64_t> instrumentProjects;
    std::set<std::int64_t> effectProjects;
    std::set<std::int64_t> midiEffectProjects;
    /** Projects with a reference to it that is missing here (not merely in another format). */
    std::set<std::int64_t> missingProjects;
    juce::String name;
    juce::String formatsText;
    juce::String detailText;
    /** The facts of its references: makers, install states, workstation device. */
    PluginFilterGroup summary;
    /** allProjects, instrumentProjects and effectProjects as flat lists, which the facet counts
        walk instead of the sets; made by studioPluginFilterEntries. */
    StudioPluginProjectList allList, instrumentList, effectList;
};

/** The entry's flat list for the role (1 instrument, 2 audio effect, else any) when it holds
    all the role's projects, else null. */
inline const StudioPluginProjectList* flatPluginProjects (const StudioPluginFilterEntry& entry, int role)
{
    const auto& set = role == 1 ? entry.instrumentProjects : role == 2 ? entry.effectProjects : entry.allProjects;
    const auto& list = role == 1 ? entry.instrumentList : role == 2 ? entry.effectList : entry.allList;
    return list.ids.size() == set.size() && list.missing.size() == set.size() ? &list : nullptr;
}

/** The entry's projects for the role (1 instrument, 2 audio effect, else any), from its flat
    list when that holds them all, else from the set. */
template <typename Each>
void forEachPluginProject (const StudioPluginFilterEntry& entry, int role, Each each)
{
    if (const auto* list = flatPluginProjects (entry, role))
    {
        for (std::size_t i = 0; i < list->ids.size(); ++i)
            each (list->ids[i], list->missing[i] != 0);
        return;
    }
    const auto& set = role == 1 ? entry.instrumentProjects : role == 2 ? entry.effectProjects : entry.allProjects;
    for (const auto project : set)
        each (project, entry.missingProjects.count (project) > 0);
}

struct StudioPluginFilterEntries
{
    /** By filter id: the entry's reference keys in byte order, each followed by "|",
        "#N" appended for the N-th plugin of the same id. */
    std::map<std::string, StudioPluginFilterEntry> entries;
    std::map<std::string, std::set<std::string>> keySets;
};

/** The entries of the device rows; the installed list (when given) joins references
    into plugins and tells which are missing. projectFormats (project id to source format
    key) names the workstations in the entries' descriptions. */
StudioPluginFilterEntries studioPluginFilterEntries (const std::vector<StudioDeviceRow>& devices,
                                                     const InstalledPluginList* installed,
                                                     const std::map<std::int64_t, std::string>& projectFormats);

/** The new id of an old choice: the same id when it is still there, else the one id
    that every key of the old id leads to; nothing for a numbered duplicate ("#2"),
    for keys that lead nowhere, to several ids or to different ids. */
std::optional<std::string> resolvePluginFilterSelection (const std::string& oldId,
                                                         const std::map<std::string, std::set<std::string>>& keySets);

/** Adds the entry's projects for the role (1 instrument, 2 audio effect, else any),
    with missingOnly only those where it is missing. */
void collectPluginFilterProjects (const StudioPluginFilterEntry& entry, int role, bool missingOnly,
                                  std::set<std::int64_t>& into);

} // namespace sarnik
