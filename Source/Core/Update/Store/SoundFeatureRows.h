#pragma once

// The stored sound features of sample files, one row per SampleKey that stays
// valid while the file keeps its size and modification time, with the project
// calculation "klang-merkmale" that says its samples were computed; the
// clean-up of rows no sample names any more; and the count of distinct note
// clips per project for the library's MIDI figures.
//
// The currency test and the count read on the caller's connection; the write
// and the clean-up run inside writer jobs, whose transaction rolls back on the
// first error text.

#include "Core/Analysis/Sound/SoundFeatures.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

/** The features of one sample file as computed at one state of the file. */
struct SampleFeatureRecord
{
    std::string sampleKey;
    std::int64_t sourceSize = 0;
    /** Milliseconds since 1970. */
    std::int64_t sourceModified = 0;
    /** A refusal is stored with its reason, so it is not computed again. */
    SoundFeaturesOutcome outcome;
};

/** True when a row of the current version exists for the key at this size and
    modification time; false also when the query cannot be prepared. */
bool soundFeaturesCurrent (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                           std::int64_t sourceModified);

/** Replaces the rows of the records in order and, when asked, records
    "klang-merkmale" for the project; the first error text, empty on success. */
juce::String writeSoundFeatures (SarnikDatabase& connection, juce::int64 projectId,
                                 const std::vector<SampleFeatureRecord>& records, juce::int64 computedAt,
                                 bool writeCalc);

/** Deletes the rows whose key no samples row holds; the error text. */
juce::String pruneSoundFeatures (SarnikDatabase& connection);

/** Distinct outer note clips per project id (clips without notes left out;
    with current fingerprints, clips of one fingerprint count once). The map
    is cleared first; the connection's error text, empty on success. */
juce::String queryNoteClipCounts (SarnikDatabase& connection, std::map<juce::int64, juce::int64>& counts);

} // namespace sarnik
