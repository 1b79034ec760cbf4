#pragma once

// A stored project's tempo and time-signature changes, in the order the import
// stored them. The values are passed on as stored; the tempo map builder
// judges them.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** Empties the list, then appends one row per stored change of the project in
    position order; NULL texts give absent values, NULL integers 0. Returns an
    error text, empty on success; after a failure the list holds the rows read
    before it. */
juce::String readTempoChanges (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows);

/** The tempo changes, and in `current` whether "tempo-verlauf" is recorded at
    its current calculation version. Every failing step returns its error text. */
juce::String readTempoChangesChecked (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows,
                                      bool& current);

} // namespace sarnik
