#pragma once

// The stored projects as a library update compares them with the files it
// finds: each project with its last read's file time, size, checksum, import
// time, calculations and the user's removal, in one query.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
    juce::String sourceFormat;
    /** The checksum of the file's bytes at the last read; empty when NULL. */
    std::string sourceChecksum;
};

/** One calculation a stored project records. */
struct StoredCalc
{
    std::string_view name;
    /** The version when it is stored as an integer, as every store writes it. */
    std::optional<std::int64_t> version;
    /** The version's text when it is not stored as an integer. */
    std::string_view versionText;
};

/** Every stored project in the order of the query's rows, each project's
    calculations handed to `onCalc` with its state and that state's index while
    the query runs (the texts live only for the call). On failure the list is
    empty and `error` holds the connection's message; it is cleared first. */
std::vector<StoredProjectState> loadStoredProjectStates (
    SarnikDatabase& reader, juce::String& error,
    const std::function<void (std::size_t index, const StoredProjectState& state, const StoredCalc& calc)>& onCalc);

} // namespace sarnik
