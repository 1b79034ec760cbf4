#pragma once

// The whole project list of the library, read page by page in one read
// transaction: the present projects, or the removed ones.

#include "Core/Database/ProjectListQueries.h"

#include <vector>

namespace sarnik
{
/** Every present (removed false) or removed project, ordered by path (byte-wise, as the
    database compares texts) then id, read in pages inside one read transaction. Returns the
    error text, empty on success; on any failure the list is left empty, so that a half-read
    list is never taken for the library. */
juce::String readProjectRecords (SarnikDatabase& reader, std::vector<ProjectRecord>& records, bool removed);

inline juce::String readPresentProjects (SarnikDatabase& reader, std::vector<ProjectRecord>& records)
{
    return readProjectRecords (reader, records, false);
}

inline juce::String readRemovedProjects (SarnikDatabase& reader, std::vector<ProjectRecord>& records)
{
    return readProjectRecords (reader, records, true);
}
} // namespace sarnik
