#pragma once

// The rows of sample_key_fits: whether one is current for a file's state, their
// replacement by key, and the clean-up of the rows without a samples row.

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

/** True when a row of the current version exists for the key at this size and
    modification time; false also when the query cannot be prepared. */
bool hasCurrentKeyFit (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                       std::int64_t sourceModified);

/** One prepared INSERT OR REPLACE of sample_key_fits at the current version,
    re-bound for every row. */
class KeyFitRowWriter
{
public:
    explicit KeyFitRowWriter (SarnikDatabase& connection);

    /** keyFits (the encoded keys) or the reason of a refusal; the other is
        null and stored as NULL. True when the row was written. */
    bool write (const std::string& sampleKey, std::int64_t sourceSize, std::int64_t sourceModified,
                const std::string* keyFits, const std::string* reason);

    /** The first failure, also of the statement's preparation; empty without one. */
    juce::String firstError() const { return rows.firstError; }

private:
    RowWriter rows;
};

/** Deletes the rows whose key no samples row holds; the error text. */
juce::String pruneKeyFits (SarnikDatabase& connection);

} // namespace sarnik
