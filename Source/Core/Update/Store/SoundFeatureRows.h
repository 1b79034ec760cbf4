#pragma once

// The stored sound features of sample files, one row per SampleKey that stays
// valid while the file keeps its size and modification time, with the project
// calculation "klang-merkmale" that says its samples were computed.
//
// The currency test (soundFeaturesCurrent) and the clean-up (pruneSoundFeatures)
// are in Core/Database/SampleSoundFeatureRows.h, the count of distinct note
// clips per project for the library's MIDI figures in
// Core/Database/Queries/NoteClipCounts.h. The currency test and the count read
// on the caller's connection; the write and the clean-up run inside writer
// jobs, whose transaction rolls back on the first error text.

#include "Core/Analysis/Sound/SoundFeatures.h"
#include "Core/Database/Queries/NoteClipCounts.h"
#include "Core/Database/SampleSoundFeatureRows.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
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

/** Replaces the rows of the records in order and, when asked, records
    "klang-merkmale" for the project; the first error text, empty on success. */
juce::String writeSoundFeatures (SarnikDatabase& connection, juce::int64 projectId,
                                 const std::vector<SampleFeatureRecord>& records, juce::int64 computedAt,
                                 bool writeCalc);

} // namespace sarnik
