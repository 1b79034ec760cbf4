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
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

using StudioDeviceRow = SarnikStudioQueries::StudioDeviceRow;
class StudioFileColumns;

/** Ids and their positions in a list, held as one sorted array instead of a
    node per entry; it is looked up like the map it stands for. */
class IdPositions
{
public:
    using value_type = std::pair<std::int64_t, std::size_t>;
    using const_iterator = std::vector<value_type>::const_iterator;

    /** Positions of ids in list order; a repeated id keeps its last position. */
    void assign (std::vector<value_type> entries);
    void clear() { entries.clear(); }

    const_iterator begin() const noexcept { return entries.begin(); }
    const_iterator end() const noexcept { return entries.end(); }
    std::size_t size() const noexcept { return entries.size(); }
    bool empty() const noexcept { return entries.empty(); }

    const_iterator find (std::int64_t id) const noexcept;
    std::size_t count (std::int64_t id) const noexcept { return find (id) != end() ? 1 : 0; }
    /** The position of the id; throws std::out_of_range when it is not there. */
    std::size_t at (std::int64_t id) const;
    /** The position of the id, added at 0 when it is not there. */
    std::size_t& operator[] (std::int64_t id);

private:
    std::vector<value_type> entries;
};

/** What the one-shot or loop verdict needs of a sample's stored sound features:
    its key, whose features decode, and the audible span their envelope gives. */
struct SoundFeatureFact
{
    std::string sampleKey;
    std::optional<float> audible;
};

/** The decoded sound features of the library, read from the library file
    when the first similar-sound search asks for them and then kept: they are
    the largest part of the snapshot and only that search reads them. */
class StudioSoundFeatures
{
public:
    using Rows = std::vector<SarnikStudioQueries::SoundFeatureRow>;

    explicit StudioSoundFeatures (juce::File databaseFile);
    /** Holds rows read already. */
    explicit StudioSoundFeatures (Rows rows);

    /** The rows, read on first use on a connection of its own; null when the
        read was stopped or failed (it is tried again on the next call). Any
        thread; concurrent calls wait for one read. */
    const Rows* rows (const std::function<bool()>& stop) const;

private:
    juce::File file;
    mutable std::mutex lock;
    mutable std::optional<Rows> loaded;
};

struct StudioData
{
    using SimilarityRows = SarnikStudioQueries::SimilarityRows;
    using SoundFeatureRows = StudioSoundFeatures::Rows;

    /** What a load holds: everything, or, when the loader hands the snapshot
        over in two steps, the clip side first and then the rest. */
    enum class Part
    {
        whole,
        clips,
        later
    };
    Part part = Part::whole;

    // The snapshot rows.
    /** Moved into the model by derive. */
    std::vector<StudioClipRow> clips;
    std::vector<SarnikStudioQueries::ProjectCalcList> projectCalcs;
    std::vector<StudioDeviceRow> devices;
    std::vector<ProjectInfoRow> projects;
    /** The searchable items: clips, then instruments; freed by derive once indexed. */
    std::vector<SarnikStudioQueries::SearchItem> items;
    /** Moved into the search index by derive. */
    SarnikStudioQueries::SampleItems sampleItems;
    SarnikStudioQueries::ItemSampleKeys itemSampleKeys;
    /** Moved into sharedSimilarities by derive. */
    SimilarityRows similarities;
    /** One row per sample key, by sample key. */
    std::vector<SarnikStudioQueries::StudioSampleRow> samples;
    /** The samples whose sound features decode, in the order of the read. */
    std::vector<SoundFeatureFact> soundFeatures;
    /** Sample key to the stored reason why its sound features could not be computed. */
    std::unordered_map<std::string, std::string> soundFeatureReasons;

    // Made by derive.
    bool groupSameNotes = true;
    StudioModel model;
    /** Clip id to its position in the model's clips. */
    IdPositions clipIndex;
    std::map<std::int64_t, juce::String> projectNames;
    std::map<std::int64_t, std::string> projectApplications;
    std::map<std::int64_t, std::string> projectFormats;
    /** One source format per application name; empty when two formats other than "dawproject" claim it. */
    std::map<std::string, std::string> applicationFormats;
    /** Every item id, and the items by track, project and sample. */
    StudioSearchIndex searchIndex;
    /** Clip id to its position in sharedSimilarities. */
    IdPositions similarityIndex;
    /** The similarities, moved here by derive: the probes may keep them after the data is replaced. */
    std::shared_ptr<const SimilarityRows> sharedSimilarities;
    /** Sample key to the complement of its position in samples, so that a found position is never 0. */
    std::unordered_map<std::string, std::int64_t> sampleIndex;
    /** Sample key to its position among the sound features. */
    std::unordered_map<std::string, std::size_t> soundFeatureIndex;
    /** The sound features in full, for the similar-sound probe, which may keep them as the similarities. */
    std::shared_ptr<const StudioSoundFeatures> sharedSoundFeatures;
    std::int32_t projectsWithKnownTempo = 0;
    std::int32_t clipsWithKnownKeyFit = 0;
    /** The samples' facts the file pass tests, made once both sides of the snapshot are here. */
    std::shared_ptr<const StudioFileColumns> fileColumns;

    /** Fills every derived field from the snapshot rows. */
    void derive (bool groupSameNotesOption);
    /** The derived fields of the clip side: project maps, clip index, model and coverage. */
    void deriveClips (bool groupSameNotesOption);
    /** The derived fields of the rest; unsuitable are the clips, by id, whose melody does not count. */
    void deriveLater (const std::vector<std::int64_t>& unsuitable);
    /** The ids of the model's clips whose key reason says they are unsuitable, in id order. */
    std::vector<std::int64_t> unsuitableClips() const;
    /** True unless the rest of a snapshot handed over in two steps has not arrived yet. */
    bool complete() const { return part == Part::whole; }
    /** Takes the derived rest of the same load into this clip side, which becomes whole. */
    void takeLater (StudioData&& later);

    void mapProjects();
    void countCoverage();
    void classifySamples();
};

/** "Filter studio | phase NAME | ms N" with the whole milliseconds since last, which becomes now. */
void logStudioPhase (const char* name, double& lastMs);

/** The sound features of the samples of present projects at the current version of
    their calculation, by sample key; a row whose timbre does not decode is skipped.
    The stop function (may be empty) is asked every few hundred rows; once it answers
    true the read ends with the error "stopped". */
juce::String readStudioSoundFeatures (SarnikDatabase& db, StudioData::SoundFeatureRows& features,
                                      const std::function<bool()>& stop = {});

/** The same rows as readStudioSoundFeatures, of which only the facts are kept. */
juce::String readStudioSoundFeatureFacts (SarnikDatabase& db, std::vector<SoundFeatureFact>& facts);

/** True for a sample that is a file of its own; the library stores "true" for it and "false"
    for one held inside its project file. */
bool isPlainSampleFile (const SarnikStudioQueries::StudioSampleRow& row);

/** Every read of the snapshot in its fixed order, the stale check asked before
    each but the first; a stale load ends with an empty error and the rest unread. */
juce::String readStudioSnapshotParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale);

/** The reads of the clip side (clips, plugins, project names); then the rest. */
juce::String readStudioClipParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale,
                                  double& lastMs);
juce::String readStudioLaterParts (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale,
                                   double& lastMs);

/** BEGIN, the reads, COMMIT (once more when it fails) and the snapshot's timing
    line; the reads' error, else the COMMIT's. */
juce::String readInOneTransaction (SarnikDatabase& db, const std::function<juce::String()>& reads);

/** The parts inside one read transaction, with the snapshot's timing line. */
juce::String readStudioSnapshot (SarnikDatabase& db, StudioData& data, const std::function<bool()>& stale);

} // namespace sarnik
