#pragma once

// The projects that use one plugin, for the plugin's project list: per project
// its shown name, source format, file, year and the tracks or channels that
// hold the plugin, read from the library on a connection of the caller (a
// background thread's own reader), newest projects first.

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

} // namespace sarnik
