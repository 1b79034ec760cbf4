#pragma once

// The stored projects as a library update compares them with the files it
// finds: each project with its last read's file time, size, checksum, import
// time, calculations and the user's removal. The calculations are read as the
// library keeps them, in sets that many projects share, so that a library of
// many projects hands over each set once.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

/** One calculation of a stored calculation set. */
struct StoredCalc
{
    std::string name;
    /** The version when it is stored as an integer, as every store writes it. */
    std::optional<std::int64_t> version;
    /** The version's text when it is not stored as an integer. */
    std::string versionText;
};

/** What the library holds of its projects for a read, as one state of the library. */
struct StoredProjectStates
{
    /** Every stored project in the order of the query's rows. */
    std::vector<StoredProjectState> projects;
    /** The stored calculation sets by their id: most projects of a library share a few. */
    std::unordered_map<juce::int64, std::vector<StoredCalc>> calcSets;
    /** The sets each project records: its index in projects and a set id, in the
        order of the projects. */
    std::vector<std::pair<std::size_t, juce::int64>> projectSets;
};

/** The stored projects with their calculation sets, read in one statement. On
    failure everything is empty and `error` holds the connection's message; it is
    cleared first. */
StoredProjectStates loadStoredProjectStates (SarnikDatabase& reader, juce::String& error);

} // namespace sarnik
