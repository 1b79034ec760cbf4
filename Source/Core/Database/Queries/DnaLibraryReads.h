#pragma once

// The rows the Music DNA library is built from: the clips with their projects
// and analysed figures, the track counts, the projects with their analysis and
// user data, the import folders, the external sample keys and the devices,
// read inside one runReadTransaction. Each read returns an error text (empty on success); a read given a cancel
// test stops with an empty text once it answers true.

#include "Core/Database/ReadTransaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{
/** Each clip with its project id. */
juce::String queryDnaClipProjects (SarnikDatabase& db,
                                   const std::function<void (std::int64_t clipId, std::int64_t projectId)>& eachRow);

/** Each analysed clip's note count, or its used ticks; empty when stored as unknown. */
juce::String queryDnaClipNoteCounts (SarnikDatabase& db,
                                     const std::function<void (std::int64_t clipId, std::optional<std::int64_t>)>& eachRow);
juce::String queryDnaClipUsedTicks (SarnikDatabase& db,
                                    const std::function<void (std::int64_t clipId, std::optional<std::int64_t>)>& eachRow);

/** Per project, the tracks whose content type names notes or audio. */
juce::String queryDnaTrackCounts (SarnikDatabase& db,
                                  const std::function<void (std::int64_t projectId, std::int64_t count)>& eachRow);

/** A project not removed, with its analysis and the user's data as stored. */
struct DnaProjectRow
{
    std::int64_t id = 0;
    std::string uid, path, sourceFormat;
    std::int64_t sourceModified = 0;
    /** Empty when NULL; else the stored text read as a number. */
    std::optional<double> tempo;
    std::optional<std::string> songKey;
    std::optional<std::int64_t> dateInFile;
    std::optional<std::int32_t> userYear;
    bool dnaExcluded = false;
    bool favorite = false;
    std::string timeSignatureNumerator, timeSignatureDenominator;
    bool timeSignatureAutomated = false;
};

/** Each project not removed, ascending id. */
juce::String queryDnaProjectRows (SarnikDatabase& db, const std::function<void (DnaProjectRow&&)>& eachRow);

/** The earliest time an import folder was added; empty without folders. */
juce::String firstImportDate (SarnikDatabase& db, std::optional<std::int64_t>& date);
/** The import folders' paths, sorted. */
juce::String queryImportFolders (SarnikDatabase& db, std::vector<std::string>& folders);

/** The path of each external sample key of the projects ("ext:" dropped; empty for a key
    without one), one project after the other; stops when cancelled. */
juce::String queryDnaExternalSamplePaths (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                          const std::function<bool()>& cancelled,
                                          const std::function<void (std::int64_t projectId, std::string path)>& eachRow);

struct DnaDeviceRow
{
    std::int64_t projectId = 0;
    std::string role, pluginId, nameKey, name, format, vendor, sourceFormat;
};

/** The instrument and effect devices of every project in project and device order; stops when cancelled. */
juce::String queryDnaDevices (SarnikDatabase& db, std::vector<DnaDeviceRow>& devices,
                              const std::function<bool()>& cancelled);
} // namespace sarnik
