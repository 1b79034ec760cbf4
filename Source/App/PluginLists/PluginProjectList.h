#pragma once

// The projects that use one plugin, for the plugin's project list: per project
// its shown name, source format, file, year and the tracks or channels that
// hold the plugin, read from the library on a connection of the caller (a
// background thread's own reader), newest projects first; and the list as the
// plain text that its dialog shows, copies and saves.

#include "App/PluginOverview/PluginOverviewModel.h"
#include "Core/Database/ProjectListQueries.h"
#include "Core/Database/Queries/DeviceUsageQueries.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct PluginProjectEntry
{
    /** Empty when the project's row was not found (removed meanwhile). */
    juce::String title;
    std::string format;
    /** The project file as an absolute path. */
    juce::String path;
    std::int32_t year = 0;
    bool yearKnown = false;
    /** Where the plugin sits: track names, "On channel: NAME" or "On a channel", once each
        in byte order. */
    std::vector<juce::String> places;
};

/** One entry per project of the device rows: dated ones first, newer years first, then by
    title ignoring case. */
std::vector<PluginProjectEntry> pluginProjectEntries (const std::vector<TrackDeviceRow>& devices,
                                                      const std::vector<ProjectInfoRow>& projects);

/** The entries of the devices, read in one transaction; the error text of the read that
    failed, or empty. rowsRead is the number of device rows read. */
juce::String readPluginProjectEntries (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                                       std::vector<PluginProjectEntry>& entries, std::size_t& rowsRead);

/** "Projects with NAME", translated. */
juce::String projectsWithTitle (const juce::String& name);

/** "1 project" or "COUNT projects", ", ", "1 track" or "COUNT tracks"; 0 takes the plural. */
juce::String countWithUnit (int projects, int tracks);

/** The category with the role in brackets, or whichever of the two is known; the role is
    "Instrument" before "Effect". */
juce::String pluginProjectTypeText (const PluginOverviewRow& row);

/** The plugin's lines, the date made, a line of dashes, then one block per entry: title, workstation
    and year, the path, and the tracks. No line end after the last block. */
juce::String pluginProjectListText (const PluginOverviewRow& row, const std::vector<PluginProjectEntry>& entries,
                                    juce::Time today = juce::Time::getCurrentTime());

} // namespace sarnik
