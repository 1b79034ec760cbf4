/*
 * Collects the projects that hold a plugin and writes them out as plain text.
 * readPluginProjectEntries runs the two queries, then hands their rows to pluginProjectEntries,
 * which groups the device rows by project, adds title and year, and sorts. pluginProjectListText
 * takes the finished entries and keeps their order. The grouping and text functions do not touch
 * the database, so they can be called with rows from elsewhere, provided the project rows are
 * sorted by id.
 */
#include "App/PluginLists/PluginProjectList.h"

#include "App/Content/Library/DawNames.h"
#include "App/FilterStudio/StudioDates.h"
#include "App/PluginOverview/PluginRowTexts.h"
#include "App/Shell/InterfaceNumbers.h"

#include <algorithm>
#include <map>
#include <set>

namespace sarnik
{

std::vector<PluginProjectEntry> pluginProjectEntries (const std::vector<TrackDeviceRow>& devices,
                                                      const std::vector<ProjectInfoRow>& projects)
{
    // The set merges repeats while rows arrive: a plugin found twice on a track "Bass", or on two
    // tracks of that name, gives one "Bass".
    struct Gathered
    {
        PluginProjectEntry entry;
        std::set<std::string> places;
    };
    // Keyed by project id, so entries leave the map in ascending id order; the stable sort below
    // keeps that order for ties.
    std::map<std::int64_t, Gathered> byProject;
    for (const auto& row : devices)
    {
        auto& gathered = byProject[row.projectId];
        // juce::File needs an absolute path. getChildFile resolves a relative one against the
        // working directory and takes an absolute one as it is. Path and format are set again by
        // each row, so the last row of a project decides.
        gathered.entry.path = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile (juce::String::fromUTF8 (row.projectPath.c_str()))
                                  .getFullPathName();
        gathered.entry.format = row.sourceFormat;
        // A track id wins over a channel. Only rows without a track id are described by their
        // channel, which may have no name.
        std::string place;
        if (row.trackId.has_value())
            place = row.trackName.empty() ? TRANS ("Unnamed track").toStdString() : row.trackName;
        else if (row.channel.empty())
            place = TRANS ("On a channel").toStdString();
        else
            place = TRANS ("On channel: NAME").replace ("NAME", juce::String::fromUTF8 (row.channel.c_str()))
                        .toStdString();
        gathered.places.insert (place);
    }

    std::vector<PluginProjectEntry> entries;
    for (auto& [id, gathered] : byProject)
    {
        auto& entry = gathered.entry;
        // The binary search relies on projects being in ascending id order; with another order,
        // existing projects would be missed and lose their titles.
        const auto found = std::lower_bound (projects.begin(), projects.end(), id,
                                             [] (const ProjectInfoRow& row, std::int64_t wanted) { return row.id < wanted; });
        // A project without a row still gets an entry, but only with path and format: title and
        // places stay empty and the year unknown, so it sorts after the dated ones.
        if (found != projects.end() && found->id == id)
        {
            entry.title = found->displayName;
            if (const auto date = projectDateOf ({id}, projects, true); date.known)
            {
                entry.year = (std::int32_t) date.year;
                entry.yearKnown = true;
            }
            for (const auto& place : gathered.places)
                entry.places.push_back (juce::String::fromUTF8 (place.c_str()));
        }
        entries.push_back (std::move (entry));
    }
    // For example, 2023 "b", 2024 "z", undated "a" and 2024 "C" come out as 2024 "C", 2024 "z",
    // 2023 "b", undated "a".
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const PluginProjectEntry& a, const PluginProjectEntry& b)
                      {
                          if (a.yearKnown != b.yearKnown)
                              return a.yearKnown;
                          if (a.yearKnown && a.year != b.year)
                              return a.year > b.year;
                          return a.title.compareIgnoreCase (b.title) < 0;
                      });
    return entries;
}

juce::String readPluginProjectEntries (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                                       std::vector<PluginProjectEntry>& entries, std::size_t& rowsRead)
{
    // Cleared before the reads, so after an error the caller holds no entries and a count of 0,
    // not the results of an earlier call.
    entries.clear();
    rowsRead = 0;
    std::vector<TrackDeviceRow> devices;
    std::vector<ProjectInfoRow> projects;
    juce::String error;
    // Both queries share one transaction because the second looks up the project ids found by the
    // first. Returning false from the callback reports a failed query, whose text is kept in
    // error.
    const bool committed = db.transaction ([&]
    {
        error = queryTrackDevices (db, deviceIds, devices);
        if (error.isNotEmpty())
            return false;
        // A set, as many device rows can belong to one project.
        std::set<std::int64_t> ids;
        for (const auto& row : devices)
            ids.insert (row.projectId);
        error = queryProjectRow (db, ids, projects);
        return error.isEmpty();
    });
    // Reached when both queries succeeded but the transaction itself did not. The fixed text makes
    // sure that the result is not empty, which would mean success.
    if (error.isEmpty() && !committed)
        error = db.lastError().isNotEmpty() ? db.lastError() : juce::String ("transaction failed");
    if (error.isNotEmpty())
        return error;
    rowsRead = devices.size();
    entries = pluginProjectEntries (devices, projects);
    return {};
}

juce::String projectsWithTitle (const juce::String& name)
{
    return TRANS ("Projects with NAME").replace ("NAME", name);
}

juce::String countWithUnit (int projects, int tracks)
{
    // The singular has its own translated text, so 1 and 3 give "1 project, 3 tracks".
    const auto projectText =
        projects == 1 ? TRANS ("1 project") : interfaceCountedText (TRANS ("COUNT projects"), projects);
    const auto trackText = tracks == 1 ? TRANS ("1 track") : interfaceCountedText (TRANS ("COUNT tracks"), tracks);
    return projectText + ", " + trackText;
}

juce::String pluginProjectTypeText (const PluginOverviewRow& row)
{
    const auto role = pluginRowKindText (row);
    const auto category = pluginCategoryName (row.category);
    // With neither known the result is empty, and the callers then leave out the whole "Type"
    // line.
    if (role.isNotEmpty() && category.isNotEmpty())
        return category + " (" + role + ")";
    return category.isNotEmpty() ? category : role;
}

juce::String pluginProjectListText (const PluginOverviewRow& row, const std::vector<PluginProjectEntry>& entries,
                                    juce::Time today)
{
    // Takes the untranslated label and translates it here, so callers pass the English key.
    const auto line = [] (juce::String& out, const char* label, const juce::String& value)
    { out << TRANS (label) << ": " << value << "\n"; };
    juce::String text;
    line (text, "Plugin", row.name);
    if (row.vendor.isNotEmpty())
        line (text, "Maker", row.vendor);
    if (const auto type = pluginProjectTypeText (row); type.isNotEmpty())
        line (text, "Type", type);
    juce::StringArray formats;
    for (const auto& format : row.formats)
        formats.add (format);
    line (text, "Formats in projects", formats.joinIntoString (", "));
    line (text, "Status on this computer", pluginInstallText (row));
    if (!row.installedFiles.empty())
    {
        text << TRANS ("Plugin files") << ":";
        for (const auto& file : row.installedFiles)
            text << "\n  " << juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (file.c_str()))
                                  .getFullPathName();
        text << "\n";
    }
    text << TRANS ("Projects") << ": " << juce::String (row.projects) << "    " << TRANS ("Tracks") << ": "
         << juce::String (row.tracks) << "\n";
    line (text, "Created", InterfaceDates().date (today.toMilliseconds()));
    text << juce::String::repeatedString ("-", 40) << "\n\n";

    // Blocks are joined instead of each ending in a blank line, which keeps the text free of a
    // trailing line end. An empty list leaves just the head.
    juce::StringArray blocks;
    for (const auto& entry : entries)
    {
        juce::String block;
        block << entry.title << "\t" << dawDisplayName (juce::String::fromUTF8 (entry.format.c_str()));
        if (entry.yearKnown)
            block << "\t" << juce::String (entry.year);
        block << "\n  " << entry.path;
        if (!entry.places.empty())
        {
            juce::StringArray places;
            for (const auto& place : entry.places)
                places.add (place);
            block << "\n  " << TRANS ("Tracks:") << " " << places.joinIntoString (", ");
        }
        blocks.add (block);
    }
    return text + blocks.joinIntoString ("\n\n");
}

} // namespace sarnik
