#pragma once

// How many MIDI tracks of the projects being exported will get the export
// instrument: tracks that hold notes (also through inner clips) and have no
// instrument device of their own.

#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** The count of (project, track) pairs with a top clip holding notes, directly
    or through its inner clips, and no "instrument" device; -1 for no ids, an id
    of 0 or below, or a statement that does not prepare or gives no row. */
std::int32_t countUninstrumentedNoteTracks (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds);

} // namespace sarnik
