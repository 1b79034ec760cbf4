#pragma once

// Which projects the project table can preview: those with an arrangement
// clip that misses no sample.

#include "Core/Database/SarnikDatabase.h"

#include <set>

namespace sarnik
{

/** Empties the set, then adds the uid of every playable project. Returns the error
    text, empty on success; after a failure the set holds the uids read before it. */
juce::String readPlayableProjectUids (SarnikDatabase& db, std::set<juce::String>& uids);

} // namespace sarnik
