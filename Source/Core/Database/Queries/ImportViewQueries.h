#pragma once

// The two queries of the import views: the projects per source format the
// import dialog shows, and the projects a sample-folder search reads again.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <map>

namespace sarnik
{

/** Projects per source format, and whether the query ran to its end. */
struct DawCounts
{
    std::map<juce::String, int> counts;
    bool ok = false;
};

/** Projects not removed by the user, per source format. Logs "Import | DAW
    counts not readable | " and gives ok false on failure. */
DawCounts queryDawCounts (SarnikDatabase& reader);

/** The available projects, not removed, that a sample-folder search should read
    again, ordered by path; withMissing adds those with missing or unfound
    samples. Returns the error text (the list is then empty). */
juce::String queryAvailableProjectPaths (SarnikDatabase& reader, bool withMissing, juce::StringArray& paths);

} // namespace sarnik
