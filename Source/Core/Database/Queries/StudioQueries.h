#pragma once

// Rows the filter studio reads from the library for its snapshot, and the
// reads that give them. The studio's loader runs them one after the other on
// its own read-only connection inside one read transaction; each read is one
// statement per table over the whole library, joined in memory by id.
//
// Throughout, an outer clip is a clip not placed "inner", and a present
// project is one the user has not removed. A calculation is current for a
// project when the project recorded it at the version calcVersions gives now.
// Every read empties its outputs first, returns an error text (empty on
// success) and keeps the rows read before a failure.

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Sound/SoundFeatures.h"
#include "Core/Analysis/Sound/SoundSimilarity.h"
#include "Core/Database/Queries/SharedText.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Model/ClipFeatures.h"
#include "Core/Model/ListOutcome.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Model/ValueOrigin.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnik::SarnikStudioQueries
{

/** One stored type label of a clip or sample: a studio type key and the key
    of what it was found from ("clip_name", "file_name", ...). */
struct StudioTypeTag
{
    std::string key;
    std::string source;

    bool operator== (const StudioTypeTag&) const = default;
};

/** One outer clip of a present project with its analysis values. A library
    holds many clips of few distinct texts, so the texts and lists are shared
    between the rows of one read. */
struct StudioClipRow
{
    std::int64_t id = 0;
    std::int64_t projectId = 0;
    SharedText name;
    SharedText trackName;
    /** "notes" when a contents row has no sample, "audio" when all of at
        least one do, "" without contents. */
    SharedText contentKind;
    SharedText applicationName;
    /** One entry per contents row that names a sample. */
    Shared<std::vector<std::int64_t>> sampleIds;
    std::optional<std::int64_t> usedTicks;
    std::optional<std::int32_t> pitchLow;
    std::optional<std::int32_t> pitchHigh;
    std::optional<SharedText> key;
    std::optional<SharedText> fingerprint;
    SharedText keyReason;
    /** Bit k: the major key on pitch class k; bit 12 + k: the minor one. */
    std::optional<std::int64_t> keyFits;
    std::optional<std::int64_t> noteCount;
    SharedText timeSigNum;
    SharedText timeSigDen;
    SharedText tempo;
    bool timeSigAutomated = false;
    bool tempoAutomated = false;
    /** The stored enable text is exactly "false" or "0". */
    bool disabled = false;
    Shared<std::vector<StudioTypeTag>> labels;
};

/** The calculations one present project recorded, with their versions. */
struct ProjectCalcList
{
    std::int64_t projectId = 0;
    std::vector<CalcVersion> calcs;
};

/** The stored similarity features of one outer clip of a present project. */
struct SimilarityRow
{
    std::int64_t clipId = 0;
    /** Melody, rhythm and chord sequences; empty unless known. */
    ClipFeatures features;
    /** True when the clip has stored features. */
    bool known = false;
    /** Set by the studio for clips whose key reason says they are unsuitable (drums):
        only their rhythm is compared. */
    bool unsuitable = false;
    std::string reason;
};

/** The similarity rows of a snapshot held as columns: the sequences of all
    rows lie end to end in three arrays, so a million rows make a few large
    allocations instead of three small ones each. Rows keep their order. */
class SimilarityRows
{
public:
    SimilarityRows() = default;
    SimilarityRows (const std::vector<SimilarityRow>& rows);

    void push_back (const SimilarityRow& row);
    /** Appends a row whose sequences are given apart. */
    void add (std::int64_t clipId, bool known, const std::vector<std::int8_t>& melody,
              const std::vector<float>& rhythm, const std::vector<std::int8_t>& chord, SharedText reason);
    void clear();
    /** Gives back what the growth of the arrays left unused. */
    void shrinkToFit();

    std::size_t size() const noexcept { return ids.size(); }
    bool empty() const noexcept { return ids.empty(); }

    /** A copy of row i with its sequences. */
    SimilarityRow operator[] (std::size_t i) const;
    std::int64_t clipId (std::size_t i) const noexcept { return ids[i]; }
    bool known (std::size_t i) const noexcept { return (flags[i] & knownFlag) != 0; }
    bool unsuitable (std::size_t i) const noexcept { return (flags[i] & unsuitableFlag) != 0; }
    void setUnsuitable (std::size_t i, bool on) noexcept;
    const std::string& reason (std::size_t i) const noexcept { return reasons[i]; }
    /** The sequences of row i into features, whose storage is reused. */
    void featuresOf (std::size_t i, ClipFeatures& features) const;

private:
    static constexpr std::uint8_t knownFlag = 1, unsuitableFlag = 2;
    std::vector<std::int64_t> ids;
    std::vector<std::uint8_t> flags;
    std::vector<SharedText> reasons;
    /** Where the sequences of each row end in the arrays below. */
    std::vector<std::uint32_t> melodyEnds, rhythmEnds, chordEnds;
    std::vector<std::int8_t> melodies, chords;
    std::vector<float> rhythms;
};

/** Added to an instrument_samples id to give its search item id, so that
    instrument items never meet clip ids. */
inline constexpr std::int64_t instrumentItemOffset = std::int64_t (1) << 48;

/** A searchable item: an outer clip (its id) or an instrument use of a sample. */
struct SearchItem
{
    std::int64_t itemId = 0;
    std::int64_t projectId = 0;
    /** 0 for an instrument without a track. */
    std::int64_t trackId = 0;
};

using SampleItems = std::unordered_map<std::int64_t, std::vector<std::int64_t>>;
using ItemSampleKeys = std::unordered_map<std::int64_t, std::vector<std::string>>;

/** One sample key that an outer clip or an instrument of a present project
    plays, with the facts of the first samples row of the key. Texts that many
    rows hold alike (projects, folders, reasons, labels) are shared. */
struct StudioSampleRow
{
    /** The smallest samples id among the key's uses, and its project. */
    std::int64_t id = 0;
    std::int64_t projectId = 0;
    /** Distinct outer clips, distinct projects and instrument uses of the key. */
    std::int64_t clipCount = 0;
    std::int64_t projectCount = 0;
    std::int64_t instrumentCount = 0;
    std::string sampleKey;
    SharedText projectUid;
    /** The project file, or the archive that holds the sample. */
    SharedText containerPath;
    /** The stored path, or its part inside the archive. */
    std::string path;
    /** Empty for a sample inside an archive. */
    SharedText external;
    std::string fileName;
    std::vector<std::int64_t> projectIds;
    std::optional<double> headerDuration;
    std::optional<double> tempoFromName;
    std::optional<ValueOrigin> headerOrigin;
    std::optional<ValueOrigin> tempoOrigin;
    std::optional<ValueOrigin> keyOrigin;
    std::optional<SharedText> keyFromName;
    /** Why the value beside is missing; empty when it is there. */
    SharedText headerReason;
    SharedText tempoReason;
    SharedText keyReason;
    ListOutcome<Key> soundKeyFits = ListOutcome<Key>::failed ("nicht gerechnet");
    Shared<std::vector<StudioTypeTag>> labels;
    /** The project recorded "sample-typ" at its current version. */
    bool sampleTypeCurrent = false;
    /** The one-shot or loop verdict and what decided it; the studio fills them. */
    SharedText shotKind;
    SharedText shotSource;
};

/** The decoded sound features of one sample key, as the similar-sound search reads them. */
using SoundFeatureRow = sarnik::SoundFeatureRow;

/** The part of a stored sample path after its archive path and one separator;
    the whole path when it does not begin so. */
std::string pathInsideArchive (const std::string& path, const std::string& archive);

/** Every outer clip of every present project in clip id order, with its
    contents kind, sample ids and labels; and the calculations of every
    present project in project id order. A failure after the main read leaves
    the clips read so far (their kinds empty). */
juce::String queryStudioClips (SarnikDatabase& db, std::vector<StudioClipRow>& clips,
                               std::vector<ProjectCalcList>& projectCalcs);

/** One row per outer clip of a present project whose "aehnlichkeit-c" is
    current, in clip id order; a clip without stored features has known false. */
juce::String queryClipSimilarities (SarnikDatabase& db, SimilarityRows& rows);

/** The common table expressions climb and inner_outer: each inner clip that
    holds a sample with its first ancestor that is not inner. The reads that
    use them append their own select. */
const char* innerOuterSql();

/** The outer clips in id order, then the instrument uses, of present
    projects; and per sample id the items that play it, an inner clip's
    content counting for its outer clip. */
juce::String queryStudioSampleLinks (SarnikDatabase& db, std::vector<SearchItem>& items, SampleItems& sampleItems);

/** One row per sample key played by an outer clip or an instrument of a
    present project, by sample key. Rows read stay when the label read fails. */
juce::String queryStudioSamples (SarnikDatabase& db, std::vector<StudioSampleRow>& rows);

/** Per item of sampleItems, the keys of the samples it plays (a key twice when
    two of its samples rows share it). */
juce::String querySampleKeys (SarnikDatabase& db, const SampleItems& sampleItems, ItemSampleKeys& itemSampleKeys);

/** One device of a project. */
struct StudioDeviceRow
{
    std::int64_t projectId = 0;
    ProjectDevice device;
};

/** Every project device row. A failed step reads "could not read project devices | " and the statement's error. */
juce::String queryStudioDevices (SarnikDatabase& db, std::vector<StudioDeviceRow>& devices);

/** Hands each stored sound feature row of the samples of present projects at the current version
    of their calculation whose timbre decodes to eachRow, by sample key, as the key and its
    record; the key's text holds only during the call. The stop function (may be empty) is asked
    every few hundred rows; once it answers true the walk ends with the error "stopped". */
juce::String walkStudioSoundFeatures (SarnikDatabase& db, const std::function<bool()>& stop,
                                      const std::function<void (std::string_view, const SoundFeatureRecord&)>& eachRow);

/** The stored reasons of the samples of present projects whose sound features at the current
    version of their calculation could not be computed. */
juce::String queryStudioSoundFeatureReasons (SarnikDatabase& db, std::unordered_map<std::string, std::string>& reasons);

} // namespace sarnik::SarnikStudioQueries
