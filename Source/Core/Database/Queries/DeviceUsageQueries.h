#pragma once

// Reads over the stored devices for the plugin overview and the plugin sound
// list: which project and track each of a list of device rows belongs to, the
// distinct VST3 and CLAP instruments they name (each with the name and vendor
// most of its uses carry), and the uid of every project. Device ids are bound
// 500 at a time, however long the caller's list.

#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct TrackDeviceRow
{
    std::int64_t projectId = 0;
    /** Absent for a device of a free channel. */
    std::optional<std::int64_t> trackId;
    std::string trackName;
    std::string channel;
    std::string projectPath;
    std::string sourceFormat;
};

/** Device ids are bound at most this many per statement. */
inline constexpr std::size_t deviceIdBatchSize = 500;

/** Batch after batch, each ordered by project and device position; after a
    failure the rows read before it stay. */
juce::String queryTrackDevices (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                                std::vector<TrackDeviceRow>& rows);

/** The instruments of available, present projects that sit on a track and are
    VST3 or CLAP: one per format and plugin id (the name and vendor with the
    most uses, ties to the first in order), then those without a plugin id.
    Stays empty after a failure. */
juce::String queryPluginUsage (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                               std::vector<ExportInstrumentChoice>& choices);

juce::String queryProjectIdsAndUids (SarnikDatabase& db, std::map<std::int64_t, std::string>& uids);

} // namespace sarnik
