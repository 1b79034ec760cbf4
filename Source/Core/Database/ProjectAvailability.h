#pragma once

// The available flag of stored projects, which a library update clears for
// projects it no longer finds and sets again for those found once more.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** Sets the available flag of the projects in order through one statement; the
    first failure stops and is returned (the writer job then rolls every id back). */
juce::String setProjectAvailable (SarnikDatabase& connection, const std::vector<juce::int64>& ids, bool available);

} // namespace sarnik
