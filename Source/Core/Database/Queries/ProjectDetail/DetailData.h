#pragma once

// What one detail load reads of a project: its header row, calculation list,
// markers, tracks, arrangement clips, samples, clip facts, scenes and scene
// clips, devices and the counts of the tab captions. Texts are UTF-8 exactly
// as stored; an absent optional is how a NULL column arrives, and a plain text
// gets the empty text for NULL. Values the analysis did not compute arrive as
// unknown values carrying their stored reason; the model above turns reasons
// into display texts.

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Model/Known.h"
#include "Core/Model/ListOutcome.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Model/SoundingCurve.h"
#include "Core/Model/SoundingNote.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The reason of every value whose analysis row is missing. */
inline constexpr const char* noAnalysisRowReason = "keine Analysezeile";
/** The reason of notes not read for playing. */
inline constexpr const char* notLoadedReason = "nicht geladen";

/** A start and end fraction of a sample's length, 0 <= start < end <= 1. */
using PlayRange = std::pair<double, double>;

/** Sounding notes as one detail load decodes them: read once and shared by
    every record and row that shows or plays them, never changed once made. */
using SharedNotes = std::shared_ptr<const std::vector<SoundingNote>>;

/** Sounding notes that were worked out, or the reason why they could not be. */
struct NotesOutcome
{
    static NotesOutcome of (std::vector<SoundingNote> notes, std::int32_t extra)
    {
        return of (std::make_shared<const std::vector<SoundingNote>> (std::move (notes)), extra);
    }

    static NotesOutcome of (SharedNotes notes, std::int32_t extra)
    {
        NotesOutcome result;
        result.ok = true;
        result.notes = std::move (notes);
        result.extra = extra;
        return result;
    }

    static NotesOutcome failed (std::string why)
    {
        NotesOutcome result;
        result.reason = std::move (why);
        return result;
    }

    /** The notes; empty when failed. */
    const std::vector<SoundingNote>& items() const noexcept
    {
        static const std::vector<SoundingNote> none;
        return notes != nullptr ? *notes : none;
    }

    bool ok = false;
    SharedNotes notes;
    std::int32_t extra = 0;
    std::string reason;
};

struct ProjectCalc
{
    std::string name;
    std::int32_t version = 0;
};

/** The table of calculations has the name and the list holds it at that version. */
bool calcRecorded (const std::vector<ProjectCalc>& calcs, const std::string& name);

struct DetailMarker
{
    std::int64_t position = 0;
    std::string time;
    OptionalText name;
    OptionalText color;
    OptionalText comment;
};

struct TabCounts
{
    std::int64_t arrangementClipCount = 0;
    std::int64_t sceneCount = 0;
    std::int64_t sampleCount = 0;
    std::int64_t sceneClipCount = 0;
    std::int64_t missingSampleCount = 0;
    /** Missing samples that no present sample of the project stands at. */
    std::int64_t unresolvedMissingCount = 0;
};

struct DetailTrack
{
    std::int64_t id = 0;
    std::optional<std::int64_t> parentTrackId;
    std::int64_t position = 0;
    std::string dawId;
    OptionalText name;
    OptionalText color;
    std::optional<bool> muted;
};

/** The used notes of a clip with the expressions of each note and the clip's
    curves; a failed one carries only its reason. */
struct ExpressionNotes
{
    bool ok = false;
    /** The used notes with their expressions; shares the used notes' list when they have none. */
    SharedNotes notes;
    std::vector<SoundingCurve> curves;
    std::int32_t extra = 0;
    std::string reason = noAnalysisRowReason;

    static ExpressionNotes failed (std::string why)
    {
        ExpressionNotes result;
        result.reason = std::move (why);
        return result;
    }

    const std::vector<SoundingNote>& items() const noexcept
    {
        static const std::vector<SoundingNote> none;
        return notes != nullptr ? *notes : none;
    }
};

/** A clip placed in the arrangement, with its stored analysis and the one
    sample that sounds below it. */
struct ArrangementClipDetail
{
    std::int64_t id = 0;
    std::int64_t trackId = 0;
    std::int64_t arrangementIndex = 0;
    OptionalText name;
    OptionalText color;
    OptionalText time;
    OptionalText timeUnit;
    KnownCount usedTicks = KnownCount::unknown (noAnalysisRowReason);
    KnownCount noteCount = KnownCount::unknown (noAnalysisRowReason);
    NotesOutcome usedNotes = NotesOutcome::failed (noAnalysisRowReason);
    ExpressionNotes usedExpressions;
    KnownInt pitchLow = KnownInt::unknown (noAnalysisRowReason);
    KnownInt pitchHigh = KnownInt::unknown (noAnalysisRowReason);
    KnownText key = KnownText::unknown (noAnalysisRowReason);
    /** 0 when no sample or several sound below the clip. */
    std::int64_t sampleId = 0;
    /** "kein Audio-Inhalt", "mehrere Audio-Samples in inneren Clips" or empty. */
    std::string noSampleReason;
    bool disabled = false;
    bool usesMissingSample = false;
    std::optional<PlayRange> playRange;

    /** One sample sounds below the clip, or it names a sample file that is
        missing: such a clip keeps no audio contents and so no sample id. */
    bool holdsAudio() const { return sampleId != 0 || usesMissingSample; }
};

struct SampleTrackUse
{
    std::int64_t trackId = 0;
    OptionalText trackName;
};

/** One sample placed in an instrument (a row of instrument_samples). */
struct InstrumentSampleUse
{
    std::string device;
    std::string part;
    std::optional<std::int32_t> keyLow;
    std::optional<std::int32_t> keyHigh;
    OptionalText trackName;
    /** 0 when the instrument is on no imported track. */
    std::int64_t trackId = 0;
    std::int64_t position = 0;
};

/** A sample of the project, or an entry for a missing sample (id 0). */
struct DetailSample
{
    std::int64_t id = 0;
    std::string fileName;
    std::string path;
    std::string external;
    std::string sampleKey;
    std::string archive;
    KnownNumber length = KnownNumber::unknown ("no audio content for this sample");
    KnownNumber tempo = KnownNumber::unknown (noAnalysisRowReason);
    KnownText key = KnownText::unknown (noAnalysisRowReason);
    ListOutcome<Key> keyFits = ListOutcome<Key>::failed (notComputedReason);
    std::int64_t useCount = 0;
    std::vector<SampleTrackUse> trackUses;
    std::vector<InstrumentSampleUse> instrumentUses;
    bool missing = false;
    /** Set with `missing` when the file was not on disk as the project view opened. */
    bool missingOnDisk = false;
    std::string sampleFolder;
    std::string folderMatch;
    std::optional<std::int32_t> folderMatches;
    std::string lookupPath;
    std::string lookupSize;
    std::string lookupScope;
    std::int64_t choiceId = 0;
    std::string choiceRule;
    bool hasChoice = false;
    bool noLookupScope = false;
};

/** An outer clip that holds notes, one per distinct note fingerprint. */
struct ClipFact
{
    std::int64_t id = 0;
    std::int64_t trackId = 0;
    std::int64_t trackPosition = 0;
    std::string trackDawId;
    OptionalText name;
    OptionalText trackName;
    OptionalText time;
    OptionalText timeUnit;
    KnownCount usedTicks = KnownCount::unknown (noAnalysisRowReason);
    KnownCount noteCount = KnownCount::unknown (noAnalysisRowReason);
    NotesOutcome usedNotes = NotesOutcome::failed (noAnalysisRowReason);
    ExpressionNotes usedExpressions;
    KnownText key = KnownText::unknown (noAnalysisRowReason);
    KnownText fingerprint = KnownText::unknown (noAnalysisRowReason);
    /** Later clips with the same fingerprint folded into this one. */
    std::int64_t duplicateCount = 0;
    SharedNotes shownNotes;
    std::string shownNotesReason = notLoadedReason;
    /** The clip's raw notes when they had to be read for playing. */
    ListOutcome<ProjectNote> playbackNotes = ListOutcome<ProjectNote>::failed (notLoadedReason);
};

struct DetailScene
{
    std::int64_t id = 0;
    std::int64_t position = 0;
    OptionalText name;
};

/** A clip placed in a scene. */
struct SceneClipDetail
{
    std::int64_t sceneId = 0;
    std::int64_t trackId = 0;
    std::int64_t trackPosition = 0;
    bool trackMuted = false;
    OptionalText enable;
    std::string trackDawId;
    OptionalText trackName;
    OptionalText trackColor;
    OptionalText clipName;
    OptionalText clipColor;
    std::int64_t clipId = 0;
    KnownCount usedTicks = KnownCount::unknown (noAnalysisRowReason);
    NotesOutcome usedNotes = NotesOutcome::failed (noAnalysisRowReason);
    std::optional<ExpressionNotes> usedExpressions;
    std::int64_t sampleId = 0;
    std::string noSampleReason;
    bool usesMissingSample = false;
    std::optional<PlayRange> playRange;
    ListOutcome<ProjectNote> playbackNotes = ListOutcome<ProjectNote>::failed (notLoadedReason);

    /** As for an arrangement clip: a sample, or a missing sample file. */
    bool holdsAudio() const { return sampleId != 0 || usesMissingSample; }
};

struct DetailDevice
{
    ProjectDevice device;
    juce::String trackName;
    bool hasTrack = false;
    std::int64_t trackId = 0;
};

struct ProjectDetailData
{
    std::string path;
    std::string sourceFormat;
    std::string applicationName;
    std::string applicationVersion;
    OptionalText title;
    OptionalText tempo;
    OptionalText timeSigNumerator;
    OptionalText timeSigDenominator;
    bool tempoAutomated = false;
    bool timeSigAutomated = false;
    std::string importFindings = "[]";
    KnownText songKey = KnownText::unknown (notComputedReason);
    std::optional<std::int32_t> barOffset;
    std::vector<ProjectCalc> calcs;
    std::vector<DetailTrack> tracks;
    std::vector<ArrangementClipDetail> arrangementClips;
    std::vector<DetailSample> samples;
    std::vector<ClipFact> clipFacts;
    std::vector<DetailScene> scenes;
    std::vector<SceneClipDetail> sceneClips;
    std::vector<DetailMarker> markers;
    std::vector<DetailDevice> devices;
    TabCounts tabCounts;
};

} // namespace sarnik
