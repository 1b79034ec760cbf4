#pragma once

// The stored projects as a library update compares them with the files it
// finds: one row per project with its last read's file time, size, import
// time, calculation list and the user's removal, in one query.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

struct StoredProjectState
{
    juce::int64 id = 0;
    /** Empty when NULL. */
    juce::String uid;
    juce::File path;
    bool available = false;
    /** user_project_data.removed_at is set. */
    bool removed = false;
    /** Milliseconds since 1970 and bytes, as stored at the last read. */
    juce::int64 sourceModified = 0;
    juce::int64 sourceSize = 0;
    /** Milliseconds since 1970: the import time of the stored read (imported_at),
        no later than the moment the file was read; 0 when not known. */
    juce::int64 importedAt = 0;
    /** The project's calculations as name@version, comma-separated; empty without any. */
    juce::String calcList;
    juce::String sourceFormat;
};

/** Every stored project in the order of the query's rows. On failure the list
    is empty and `error` holds the connection's message; it is cleared first. */
std::vector<StoredProjectState> loadStoredProjectStates (SarnikDatabase& reader, juce::String& error);

} // namespace sarnik
