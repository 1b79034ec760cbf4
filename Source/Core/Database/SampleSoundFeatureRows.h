#pragma once

// The rows of sample_sound_features: whether one is current for a file's
// state, their replacement by key, and the clean-up of the rows without a
// samples row.

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

/** True when a row of the current version exists for the key at this size and
    modification time; false also when the query cannot be prepared. */
bool soundFeaturesCurrent (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                           std::int64_t sourceModified);

/** One prepared INSERT OR REPLACE of sample_sound_features at the current
    version, re-bound for every row. */
class SoundFeatureRowWriter
{
public:
    explicit SoundFeatureRowWriter (SarnikDatabase& connection);

    /** The timbre and image texts of computed features (a null image is stored
        as NULL), or the reason of a refusal with both texts null. True when the
        row was written. */
    bool write (const std::string& sampleKey, std::int64_t sourceSize, std::int64_t sourceModified,
                const std::string* timbre, const std::string* image, const std::string* reason);

    /** The first failure, also of the statement's preparation; empty without one. */
    juce::String firstError() const { return rows.firstError; }

private:
    RowWriter rows;
};

/** Deletes the rows whose key no samples row holds; the error text. */
juce::String pruneSoundFeatures (SarnikDatabase& connection);

} // namespace sarnik
