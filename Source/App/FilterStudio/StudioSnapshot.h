#pragma once

// The filter studio's in-memory snapshot of the whole library: the rows read
// in one read transaction, and everything derive makes of them (the lookups,
// the pattern model, coverage counts and the one-shot or loop verdicts of the
// samples).
//
// Invariant after derive: every position stored in an index refers to the
// list it names in this StudioData; the lists are not reordered afterwards.

#include "App/Content/Library/SearchHits.h"
#include "App/FilterStudio/StudioModel.h"
#include "Core/Database/ProjectListQueries.h"
#include "Core/Database/Queries/StudioQueries.h"
#include "Core/Model/ProjectDevice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

/** One device of a project. */
struct StudioDeviceRow
{
    std::int64_t projectId = 0;
    ProjectDevice device;
};

struct StudioData
{
    using SimilarityRows = std::vector<SarnikStudioQueries::SimilarityRow>;
    using SoundFeatureRows = std::vector<SarnikStudioQueries::SoundFeatureRow>;

    // The snapshot rows.
    /** Moved into the model by derive. */
    std::vector<StudioClipRow> clips;
    std::vector<SarnikStudioQueries::ProjectCalcList> projectCalcs;
    std::vector<StudioDeviceRow> devices;
    std::vector<ProjectInfoRow> projects;
    /** The searchable items: clips, then instruments. */
    std::vector<SarnikStudioQueries::SearchItem> items;
    /** Moved into the search index by derive. */
    SarnikStudioQueries::SampleItems sampleItems;
    SarnikStudioQueries::ItemSampleKeys itemSampleKeys;
    SimilarityRows similarities;
    /** One row per sample key, by sample key. */
    std::vector<SarnikStudioQueries::StudioSampleRow> samples;
    SoundFeatureRows soundFeatures;

    // Made by derive.
    bool groupSameNotes = true;
    StudioModel model;
    /** Clip id to its position in the model's clips. */
    std::unordered_map<std::int64_t, std::size_t> clipIndex;
    std::map<std::int64_t, juce::String> projectNames;
    std::map<std::int64_t, std::string> projectApplications;
    std::map<std::int64_t, std::string> projectFormats;
    /** One source format per application name; empty when two formats other than "dawproject" claim it. */
    std::map<std::string, std::string> applicationFormats;
    /** Every item id, and the items by track, project and sample. */
    StudioSearchIndex searchIndex;
    std::unordered_map<std::int64_t, std::size_t> similarityIndex;
    /** A copy of the similarities that the probes may keep after the data is replaced. */
    std::shared_ptr<const SimilarityRows> sharedSimilarities;
    /** Sample key to the complement of its position in samples, so that a found position is never 0. */
    std::unordered_map<std::string, std::int64_t> sampleIndex;
    std::unordered_map<std::string, std::size_t> soundFeatureIndex;
    std::shared_ptr<const SoundFeatureRows> sharedSoundFeatures;
    std::int32_t projectsWithKnownTempo = 0;
    std::int32_t clipsWithKnownKeyFit = 0;

    /** Fills every derived field from the snapshot rows. */
    void derive (bool groupSameNotesOption);

    void mapProjects();
    void countCoverage();
    void classifySamples();
};

/** "Filter studio | phase NAME | ms N" with the whole milliseconds since last, which becomes now. */
void logStudioPhase (const char* name, double& lastMs);

/** Every project device row. A failed step reads "could not read project devices | " and the statement's error. */
juce::String readStudioDevices (SarnikDatabase& db, std::vector<StudioDeviceRow>& devices);

/** The sound features of the samples of present projects at the current version of
    their calculation; a row whose timbre does not decode is skipped. */
juce::String readStudioSoundFeatures (SarnikDatabase& db, StudioData::SoundFeatureRows& features);

/** Every read of the snapshot in its fixed order, the stale check asked before
    each but the first; a stale load ends with an empty error and the rest unread. */
juce::String readStudioSnapshotParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale);

/** The parts inside one read transaction, with the snapshot's timing line. */
juce::String readStudioSnapshot (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale);

} // namespace sarnik
