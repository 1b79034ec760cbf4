#pragma once

// The key from sound of sample files: one row of sample_key_fits per SampleKey,
// valid for one calculation version and one state of the file (size and
// modification time), apart from the sound features so that a new version of
// one does not invalidate the other. The project calculation
// "tonart-klang-passt" says that a project's samples were computed.
//
// hasCurrentKeyFit reads on the scan thread's connection; storeKeyFit and
// pruneKeyFits run inside writer jobs; readSoundKeyColumns on any thread that
// reads the two columns.

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Model/ListOutcome.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace sarnik
{

/** The keys that fit one sample file's sound at one state of the file. */
struct KeyFitRecord
{
    std::string sampleKey;
    std::int64_t sourceSize = 0;
    /** Milliseconds since 1970. */
    std::int64_t sourceModified = 0;
    /** Best first; a refusal is stored with its reason. */
    ListOutcome<Key> keys;
};

/** True when a row of the current version exists for the key at this size and
    modification time; false also when the query cannot be prepared. */
bool hasCurrentKeyFit (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                       std::int64_t sourceModified);

/** Replaces the rows of the records in order and, when asked, records
    "tonart-klang-passt" for the project; the first error text, empty on success. */
juce::String storeKeyFit (SarnikDatabase& connection, juce::int64 projectId, const std::vector<KeyFitRecord>& records,
                          juce::int64 computedAt, bool writeCalc);

/** Deletes the rows whose key no samples row holds; the error text. */
juce::String pruneKeyFits (SarnikDatabase& connection);

/** The key outcome of the key_fits column at index column and the reason
    column after it: the parsed keys (an empty text is the known empty list),
    the stored reason, "nicht gerechnet" when both are NULL, or "fehler" for
    a text that names no keys. */
ListOutcome<Key> readSoundKeyColumns (sqlite3_stmt* row, int column);

} // namespace sarnik
