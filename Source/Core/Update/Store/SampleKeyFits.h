#pragma once

// The key from sound of sample files: one row of sample_key_fits per SampleKey,
// valid for one calculation version and one state of the file (size and
// modification time), apart from the sound features so that a new version of
// one does not invalidate the other. The project calculation
// "tonart-klang-passt" says that a project's samples were computed.
//
// hasCurrentKeyFit (Core/Database/KeyFitRows.h) reads on the scan thread's
// connection; storeKeyFit and pruneKeyFits run inside writer jobs. The columns
// are read back with readSoundKeyColumns (Core/Database/Queries/SoundKeyColumns.h).

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Database/KeyFitRows.h"
#include "Core/Database/Queries/SoundKeyColumns.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/ListOutcome.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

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

/** Replaces the rows of the records in order and, when asked, records
    "tonart-klang-passt" for the project; the first error text, empty on success. */
juce::String storeKeyFit (SarnikDatabase& connection, juce::int64 projectId, const std::vector<KeyFitRecord>& records,
                          juce::int64 computedAt, bool writeCalc);

} // namespace sarnik
