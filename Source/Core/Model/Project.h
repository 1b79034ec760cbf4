#pragma once

// The in-memory model of one imported project, the type that every reader ends
// in and the import writer stores: plain data with no behaviour beyond
// construction, destruction and moving.
//
// Every text is a UTF-8 byte string. Numbers from the project file (tempo,
// times, lengths, volumes) stay the number text the reader wrote; booleans from
// the file are the texts "true" and "false". An absent optional text and an
// empty one are different states (stored as NULL against ''). Records refer to
// each other by the text ids of the project file, never by pointers; the one
// index key is the position of an outer clip in `clips`, shared by
// `clipAnalyses` and MissingSample::clipIndexes. List order is stored order.
//
// Invariants that every producer keeps; the import writer refuses a model that
// breaks one and stores nothing of it:
// - `path` and `sourceChecksum` are not empty.
// - A track's `parentId`, when present, names a track earlier in `tracks`.
// - Every outer clip's `track` names a track; every clip in a clip slot has a
//   `scene` that names a scene.
// - `clipAnalyses` has exactly one element per element of `clips`.
// - Every MissingSample::clipIndexes entry is below the number of outer clips.
// - Every SampleAnalysis path names a sample of the project.
// - An InstrumentSample's `track`, when present, names a track.
// - A known ClipAnalysis::usedExpressions has a known usedNotes with as many notes.

#include "Core/Model/AudioHeader.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Model/ClipAnalysis.h"
#include "Core/Model/Known.h"
#include "Core/Model/SampleAnalysis.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

using OptionalText = std::optional<std::string>;

struct ProjectTrack
{
    /** Unique within the project. */
    std::string id;
    /** The enclosing group track; absent for top-level tracks. */
    OptionalText parentId;
    OptionalText name;
    OptionalText color;
    OptionalText comment;
    OptionalText contentType;
    OptionalText loaded;
    /** "true" or "false"; any other text a reader leaves is stored as NULL. */
    OptionalText muted;
    /** Linear gain. */
    OptionalText volume;
    /** Normalised 0 to 1. */
    OptionalText pan;
    /** Id of the track or channel this track feeds. */
    OptionalText destination;
};

/** A mixer channel that belongs to no track. */
struct ProjectChannel
{
    std::string id;
    OptionalText name;
    OptionalText role;
    OptionalText color;
    /** "true" or "false", and also "1" or "0" as some readers copy it. */
    OptionalText muted;
    OptionalText volume;
    OptionalText pan;
    OptionalText destination;
};

struct ProjectScene
{
    std::string id;
    OptionalText name;
    OptionalText color;
    OptionalText comment;
};

struct ProjectMarker
{
    /** Position in beats. */
    std::string time;
    OptionalText name;
    OptionalText color;
    OptionalText comment;
};

enum class ClipPlacement : std::int32_t
{
    arrangement = 0,
    /** In a scene's clip slot. */
    scene = 1,
    /** Inside another clip. */
    inner = 2,
};

/** An automation point of a clip. */
struct ClipPoint
{
    std::string time;
    std::string value;
    OptionalText interpolation;
    OptionalText unit;
};

struct CurvePoint
{
    std::string time;
    std::string value;
    OptionalText interpolation;
};

/** An expression curve of a clip (MIDI controller, pitch bend, ...). */
struct ClipCurve
{
    /** The expression kind of the curve's target. */
    std::string expression;
    OptionalText channel;
    OptionalText controller;
    OptionalText key;
    OptionalText unit;
    std::vector<CurvePoint> points;
};

/** A per-note expression curve. */
struct NoteExpression
{
    std::string expression;
    OptionalText unit;
    std::vector<CurvePoint> points;
};

struct ContentNote
{
    std::string time;
    std::string duration;
    std::string key;
    OptionalText vel;
    OptionalText channel;
    /** Release velocity. */
    OptionalText rel;
    std::vector<NoteExpression> expressions;
};

struct WarpPoint
{
    /** Timeline position. */
    std::string time;
    /** Position inside the audio. */
    std::string contentTime;
};

/** What a clip content holds. The values are the ones a content has always
    carried; any other value is an unknown kind (hashed and stored as
    "unknown"). */
enum class ContentKind : std::int32_t
{
    notes = 0,
    audio = 1,
};

/** One notes or audio content of a clip; a new one is an empty notes content. */
struct ClipContent
{
    ContentKind kind = ContentKind::notes;
    OptionalText id;
    std::vector<ContentNote> notes;
    /** Audio: the sample file's path as the project names it. */
    std::string filePath;
    /** "true" when the file lies outside the project file, "false" when embedded. */
    OptionalText external;
    /** Audio: the file facts the project states, and its time-stretch algorithm. */
    OptionalText audioDuration;
    OptionalText audioChannels;
    OptionalText audioSampleRate;
    OptionalText audioAlgorithm;
    std::vector<WarpPoint> warps;
    OptionalText warpTimeUnit;
    OptionalText warpContentTimeUnit;
};

/** One clip with everything below it. Outer clips live in Project::clips;
    inner clips in their parent's `innerClips`, with an empty `track` and no
    analysis record of their own. */
struct Clip
{
    ClipPlacement placement = ClipPlacement::arrangement;
    /** Id of the clip's track; empty for inner clips. */
    std::string track;
    /** Clip-slot clips: the scene and the slot. */
    OptionalText scene;
    OptionalText slot;
    /** JSON array text of the parts of the subtree the import left out;
        absent when nothing was left out. */
    OptionalText unsupported;
    OptionalText name;
    OptionalText color;
    OptionalText comment;
    /** Start on the timeline, in `timeUnit`. */
    OptionalText time;
    /** Length, in `timeUnit`. */
    OptionalText duration;
    /** Play and loop range inside the content, in `contentTimeUnit`. */
    OptionalText playStart;
    OptionalText playStop;
    OptionalText loopStart;
    OptionalText loopEnd;
    /** "beats" or "seconds". */
    OptionalText timeUnit;
    OptionalText contentTimeUnit;
    OptionalText fadeTimeUnit;
    OptionalText fadeInTime;
    OptionalText fadeOutTime;
    /** "true" or "false". */
    OptionalText enable;
    std::vector<ClipPoint> points;
    std::vector<ClipCurve> curves;
    std::vector<ClipContent> contents;
    /** In document order. */
    std::vector<Clip> innerClips;
};

/** A tempo or time-signature point. */
struct TempoChangeRow
{
    OptionalText time;
    /** "tempo" or "signature". */
    OptionalText kind;
    /** Beats per minute, for "tempo". */
    OptionalText tempo;
    /** "jump" or "ramp", for "tempo". */
    OptionalText form;
    /** For "signature"; 0 otherwise. */
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    /** The source format that produced the point; it decides how ramps are read. */
    std::string origin;
};

/** A part of the project that the import could not take over. */
struct NotCapturedRow
{
    std::string element;
    OptionalText id;
    OptionalText sceneId;
    OptionalText trackId;
    /** The left-out entry or the reason. */
    std::string hint;
};

/** A sample file that an instrument of the project uses. */
struct InstrumentSample
{
    /** As the project names it. */
    std::string path;
    /** "true" for a file of its own, "false" for a sample inside the project file. */
    OptionalText external = std::string ("true");
    /** The file that holds an embedded sample. */
    OptionalText container;
    /** Id of the instrument's track. */
    OptionalText track;
    std::string device;
    std::string part;
    /** MIDI key range that plays the sample. */
    std::optional<std::int32_t> keyLow;
    std::optional<std::int32_t> keyHigh;
};

/** How one sample reference of the file was resolved. */
struct SampleRefRow
{
    /** For example "gefunden_bestaetigt" or "gefunden_weicht_ab". */
    std::string state;
    OptionalText originalPath;
    std::string resolvedPath;
    std::string evidence;
    OptionalText originalSize;
    OptionalText searchSize;
    OptionalText originalCrc;
    OptionalText searchCrc;
    OptionalText lastModified;
    std::string projectRoot;
};

/** A sample that could not be found, with the outer clips that use it. */
struct MissingSample
{
    std::string fileName;
    std::string expectedPath;
    /** Indexes into Project::clips. */
    std::vector<std::uint64_t> clipIndexes;
    /** How many candidate files the sample folders offered. */
    std::optional<std::int32_t> folderMatches;
    /** The reference as the file resolver labels it. Empty path and size mark
        a sample that the project names under two lookup keys; an empty scope
        marks an absolute reference, any other ties the lookup to the project. */
    std::string lookupPath;
    std::string lookupSize;
    std::string lookupScope;
    /** The user's choice that named a file which is gone. */
    std::optional<std::int64_t> choiceId;
};

/** A sample file the file resolver found in the sample folders. */
struct LocatedFile
{
    std::string path;
    /** The sample-folder root it was found in. */
    std::string sampleFolder;
    /** "name_groesse", "name" or "pfadende". */
    std::string matchMethod;
};

/** A file of the user's sample choices that the resolver used and that exists. */
struct ChosenFile
{
    std::string path;
    std::int64_t choiceId = 0;
};

/** The date a project file carries, or why it has none. */
struct DateInFile
{
    /** Stored as "gespeichert". */
    static constexpr std::int32_t savedKind = 1;
    /** Stored as "angelegt". */
    static constexpr std::int32_t createdKind = 0;

    /** Not known, kind saved, origin 0. */
    static DateInFile unknown (std::string reason)
    {
        DateInFile result;
        result.reason = std::move (reason);
        return result;
    }

    bool known = false;
    /** Seconds since 1970-01-01 UTC. */
    std::int64_t seconds = 0;
    std::int32_t kind = savedKind;
    std::int32_t origin = 0;
    std::string reason;
};

struct Project
{
    Project() = default;
    ~Project() = default;

    Project (Project&&) noexcept = default;
    Project& operator= (Project&&) noexcept = default;

    /** The one way to copy a model: every field and list of the source
        replaces this one's. Implicit copies are not allowed, as the model is
        large and meant to be moved between the stages of an import. */
    void assign (const Project& source) { *this = source; }
    void assign (Project&& source) noexcept { *this = std::move (source); }

    /** Fills the three header facts of every sampleAnalyses entry through the
        reader, which gets the sample's path and a fresh header and returns an
        error text (empty when it filled the header); an error, or a rate above
        2147483647, leaves the facts unknown with that reason. Then records
        the calculation audioHeaderCalc at its current version once. */
    void readSampleHeaders (const std::function<std::string (const std::string&, AudioHeader&)>& reader);

    /** Full path of the project file or package. */
    std::string path;
    /** The project file is present. */
    bool available = true;
    /** Format key such as "dawproject", "cubase", "reaper". */
    std::string sourceFormat;
    std::string sourceChecksum;
    /** Set only by the project loader. */
    std::int32_t deviceCount = 0;

    // Scene layout of a loaded model, set only by the project loader and never
    // stored: no arrangement, scenes laid out from the start; a laid-out scene
    // clip got its length from its last note; scenes laid out after the
    // arrangement; scene clips left out because the arrangement has no known end.
    bool scenesWithoutArrangement = false;
    bool sceneLengthsFromNotes = false;
    bool scenesAfterArrangement = false;
    bool scenesLeftOut = false;

    /** Milliseconds since 1970-01-01 UTC. */
    std::int64_t sourceModified = 0;
    /** Bytes. */
    std::int64_t sourceSize = 0;
    OptionalText creator;
    OptionalText schemaBuild;
    OptionalText converterVersion;
    /** The application that wrote the project, and its version text. */
    OptionalText applicationName;
    OptionalText applicationVersion;
    OptionalText title;
    OptionalText artist;
    OptionalText genre;
    OptionalText comment;
    /** Starting tempo in beats per minute. */
    OptionalText tempo;
    OptionalText timeSigNum;
    OptionalText timeSigDen;
    bool tempoAutomated = false;
    bool timeSigAutomated = false;
    /** JSON array of {"code","detail","count"} records. */
    std::string importFindings = "[]";
    /** Parents before children. */
    std::vector<ProjectTrack> tracks;
    std::vector<ProjectChannel> channels;
    /** In scene-list order. */
    std::vector<ProjectScene> scenes;
    /** The outer clips: arrangement and clip-slot clips. */
    std::vector<Clip> clips;
    std::vector<ProjectMarker> markers;
    std::vector<TempoChangeRow> tempoChanges;
    /** `tempoChanges` is the project's complete tempo map. */
    bool tempoMapComplete = false;
    std::vector<NotCapturedRow> notCaptured;
    /** Element i describes element i of `clips`. */
    std::vector<ClipAnalysis> clipAnalyses;
    KnownText songKey = KnownText::unknown (notComputedReason);
    KnownText declaredKey = KnownText::unknown ("Format liefert keine Projekttonart");
    DateInFile dateInFile = DateInFile::unknown ("Format traegt kein Datum");
    /** Whole bars. */
    KnownInt barOffset = KnownInt::unknown ("Format liefert keinen Taktversatz");
    /** Keyed by sample path. */
    std::vector<SampleAnalysis> sampleAnalyses;
    std::vector<SampleRefRow> sampleRefs;
    std::vector<MissingSample> missingSamples;
    std::vector<InstrumentSample> instrumentSamples;
    std::vector<ProjectDevice> devices;
    /** Each found path once. */
    std::vector<LocatedFile> locatedFiles;
    /** Each once. */
    std::vector<ChosenFile> chosenFiles;
    /** The calculations carried out on the model, with their versions. */
    std::vector<CalcVersion> calcs;

private:
    Project (const Project&) = default;
    Project& operator= (const Project&) = default;
};

using ProjectNote = ContentNote;
using TextNote = ContentNote;
using TextPoint = CurvePoint;
using ContentWarp = WarpPoint;

} // namespace sarnik
