#pragma once

// The rows the Music DNA extras are figured from: the arrangement clips, the
// markers, the clip labels and the track kinds of a list of projects. Each
// read is one statement over all of them, hands every row to the caller and
// returns an error text (empty on success).

#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{
/** "(1,2,3)": the ids as the list of an IN clause. */
std::string idListText (const std::vector<std::int64_t>& ids);

/** Each arrangement clip of the projects: its project id, its time and duration when their texts
    read as numbers, and its time unit. */
juce::String queryDnaClipSpans (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                const std::function<void (std::int64_t projectId, std::optional<double> time,
                                                          std::optional<double> duration,
                                                          const std::string& timeUnit)>& eachRow);

/** Each marker of the projects: its project id, its time when its text reads as a number, and its name. */
juce::String queryDnaMarkers (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                              const std::function<void (std::int64_t projectId, std::optional<double> time,
                                                        std::string name)>& eachRow);

/** Each distinct clip label per project. */
juce::String queryDnaClipLabels (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                 const std::function<void (std::int64_t projectId, std::string label)>& eachRow);

/** Each track of the projects with its stored content type. */
juce::String queryDnaTrackKinds (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                 const std::function<void (std::int64_t projectId, const std::string& contentType)>& eachRow);
} // namespace sarnik
