/*
 * Counts, for one role of device, how many songs use each plugin or DAW device, looking at a
 * song's representative project only. The songs are first marked as readable or not and given a
 * period; then the device rows are grouped under common names, counted once per song and split
 * into plugins and DAW devices. The leader and the runners-up are picked from the sorted groups.
 * Representatives are indexes into the project list, so songs and projects have to belong to the
 * same load.
 */
#include "App/MusicDna/DnaGoTo.h"

#include "App/Content/Library/DawNames.h"
#include "App/Content/Library/ProjectRows.h"
#include "App/MusicDna/DnaStatistics.h"
#include "App/ProjectDetail/PluginGroups.h"

#include <algorithm>
#include <map>
#include <set>

namespace sarnik
{

namespace
{
bool carriesPluginData (const std::string& format)
{
    return formatHasPluginData (juce::String::fromUTF8 (format.c_str()));
}

} // namespace

// Moves the entries out and leaves the map empty. They arrive in key order and the sort is stable,
// so entries with equal song counts stay in ascending order of their keys.
DnaGoToGroup goToGroup (const std::string& name, std::map<std::string, DnaGoToEntry>& entries)
{
    DnaGoToGroup group;
    group.name = name;
    for (auto& [key, entry] : entries)
        group.entries.push_back (std::move (entry));
    entries.clear();
    std::stable_sort (group.entries.begin(), group.entries.end(),
                      [] (const DnaGoToEntry& a, const DnaGoToEntry& b) { return a.songs > b.songs; });
    return group;
}

DnaGoToFigure goToFigure (const std::string& role, const std::string& title, const std::vector<DnaDeviceRow>& devices,
                          const std::vector<DnaProject>& projects, const std::vector<DnaSong>& songs,
                          const std::optional<std::int64_t>& firstImportDate, const std::vector<DnaPeriod>& periods)
{
    DnaGoToFigure figure;
    figure.title = title;

    std::unordered_set<std::int64_t> readable;
    std::unordered_map<std::int64_t, int> periodOf;
    for (const auto& song : songs)
    {
        const auto& representative = projects[song.representative];
        if (carriesPluginData (representative.sourceFormat))
        {
            ++figure.readableSongs;
            readable.insert (representative.id);
        }
        const auto year = songYear (song, projects, firstImportDate);
        // A song of kind 3 gets -1 and is later left out of the period counts but not of the
        // total. The counts in perPeriod can therefore add up to less than songs.
        periodOf[representative.id] = year.kind == 3 ? -1 : periodIndexOfYear (year.year, periods);
    }

    // Covers all projects, not just the representatives, and points into the project list, which
    // must not change while the map is in use.
    std::unordered_map<std::int64_t, const std::string*> formatOf;
    for (const auto& project : projects)
        formatOf[project.id] = &project.sourceFormat;

    // Both lists grow together, so index i means the same device row in kept, in keyRows and in
    // groupOf. Rows of all projects with plugin data go into the grouping, whatever songs the
    // filter kept, so the group names do not shift with the filter.
    std::vector<const DnaDeviceRow*> kept;
    std::vector<PluginKeyRow> keyRows;
    for (const auto& row : devices)
    {
        if (row.role != role)
            continue;
        const auto found = formatOf.find (row.projectId);
        if (found == formatOf.end() || ! carriesPluginData (*found->second))
            continue;
        kept.push_back (&row);
        keyRows.push_back ({row.pluginId, row.nameKey, row.name, row.format, row.vendor});
    }
    const auto grouped = groupSamePlugins (keyRows);

    std::map<std::string, DnaGoToEntry> plugins, dawDevices;
    std::set<std::pair<std::int64_t, std::string>> counted;
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const auto& row = *kept[i];
        if (readable.count (row.projectId) == 0)
            continue;
        const bool builtin = row.format == "builtin";
        const auto& name = grouped.groupNames[(std::size_t) grouped.groupOf[i]];
        // The source format is part of a DAW device's key, which keeps devices of the same name in
        // two DAWs apart. Plugins have no such prefix and are counted together across DAWs.
        const auto key = builtin ? row.sourceFormat + ":" + name : name;
        // A project with three instances of one plugin adds 1 to its songs, not 3.
        if (! counted.insert ({row.projectId, key}).second)
            continue;
        auto& entry = (builtin ? dawDevices : plugins)[key];
        entry.text = builtin ? name + " (" + dawDisplayName (juce::String::fromUTF8 (row.sourceFormat.c_str())).toStdString() + ")"
                             : name;
        // Sized on the first song counted, before any period index is used on it.
        if (entry.perPeriod.empty())
            entry.perPeriod.assign (periods.size(), 0);
        ++entry.songs;
        if (const auto p = periodOf.find (row.projectId); p != periodOf.end() && p->second >= 0)
            ++entry.perPeriod[(std::size_t) p->second];
    }

    if (! plugins.empty())
        figure.groups.push_back (goToGroup ("Third-party plugins", plugins));
    if (! dawDevices.empty())
        figure.groups.push_back (goToGroup ("DAW devices", dawDevices));
    // Without any device the value stays "-" and the top count 0, while readableSongs is already
    // filled in.
    if (figure.groups.empty())
        return figure;

    // Points into figure.groups, so no group may be added after this. Only a higher count replaces
    // the leader: with 5 songs for a plugin and 5 for a DAW device, the plugin leads because its
    // group comes first.
    const DnaGoToEntry* top = nullptr;
    for (const auto& group : figure.groups)
        for (const auto& entry : group.entries)
            if (top == nullptr || entry.songs > top->songs)
                top = &entry;
    figure.value = top->text;
    figure.topCount = top->songs;
    for (const auto& group : figure.groups)
        for (const auto& entry : group.entries)
            if (&entry != top && figure.runnersUp.size() < 2)
                figure.runnersUp.push_back (entry.text);
    return figure;
}

DnaGoToFigures goToFigures (const std::vector<DnaDeviceRow>& devices, const std::vector<DnaProject>& projects,
                            const std::vector<DnaSong>& songs, const std::optional<std::int64_t>& firstImportDate,
                            const std::vector<DnaPeriod>& periods)
{
    // Counted here once, since the number does not depend on the role. It is the complement of
    // each figure's readableSongs over the same songs.
    DnaGoToFigures result;
    for (const auto& song : songs)
        if (! carriesPluginData (projects[song.representative].sourceFormat))
            ++result.songsWithoutReadablePlugins;
    result.figures.push_back (goToFigure ("instrument", "Go-to instruments", devices, projects, songs, firstImportDate, periods));
    result.figures.push_back (goToFigure ("audioFX", "Go-to effects", devices, projects, songs, firstImportDate, periods));
    return result;
}

} // namespace sarnik
