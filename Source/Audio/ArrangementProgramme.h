#pragma once

// The playable form of a whole arrangement or one scene: one timed event list
// per track, the pieces of audio files placed on the timeline in seconds, and
// counts of what cannot play. buildArrangementProgramme reads the request
// only; the result is immutable and shared by the engine, the player and the
// audio mix.

#include "Audio/ClipProgrammeBuilder.h"
#include "Core/Model/ArrangementAudioRow.h"
#include "Core/Model/Project.h"
#include "Core/Model/SoundingCurve.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct ArrangementClip
{
    /** 0 for an audio clip from the audio clip query. */
    std::int64_t clipId = 0;
    /** Loop length of a scene clip, ticks; 0 when none. */
    std::int64_t loopTicks = 0;
    std::string name;
    std::optional<std::string> time;
    /** "beats" or "seconds". */
    std::optional<std::string> timeUnit;
    /** Relative to the clip start. */
    std::vector<sarnik::SoundingNote> notes;
    std::vector<sarnik::SoundingCurve> curves;
    /** "false" or "0" mute the clip. */
    std::optional<std::string> enable;
    bool isAudio = false;
    sarnik::Clip audioClip;
    /** Decimal index of the clip's audio row; empty when the row has no sample. */
    std::string audioKey;
};

struct ArrangementTrack
{
    std::string key;
    std::string name;
    TrackInstrument instrument;
    std::vector<ArrangementClip> clips;
    bool included = true;
};

struct ArrangementRequest
{
    std::vector<ArrangementTrack> tracks;
    std::string tempoText;
    bool tempoVaries = false;
    std::vector<sarnik::TempoChangeRow> tempoChanges;
    bool tempoMapValid = false;
    /** Hands over the audio clips to play; runs on the preparation thread, so the
        caller's library is read there and not on the message thread. Empty when
        the request plays no stored audio. */
    std::function<juce::String (std::vector<sarnik::ArrangementAudioRow>& rows)> audioClips;
    /** 0 plays the arrangement. */
    std::int64_t sceneId = 0;
    /** In the order of tracks. */
    std::vector<std::int64_t> trackIds;
    bool startAtFirstSound = false;

    /** Repeats every scene clip to fill a loop of L ticks. */
    void repeatSceneClips (std::int64_t loopTicks, double tempo);
};

struct ArrangementCounts
{
    std::int32_t positionUnreadable = 0;
    std::int32_t notesUnknown = 0;
    std::int32_t audioDuringTempoChanges = 0;
    std::int32_t audioStretchedTooFar = 0;
    std::int32_t audioGuessedPosition = 0;
    std::int32_t audioSegmentsUnknown = 0;
    std::int32_t audioTimingUnknown = 0;
    /** Clips that stay silent, each counted once whatever went wrong inside it. */
    std::int32_t silentClips = 0;
};

struct ProgrammeTrack
{
    std::string key;
    std::string name;
    ClipProgramme programme;
    ArrangementCounts counts;
};

struct ProgrammeAudioSection
{
    std::uint32_t trackIndex = 0;
    double start = 0.0;
    double end = 0.0;
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    std::string audioKey;
    bool repitch = false;
};

struct ArrangementProgramme
{
    std::vector<ProgrammeTrack> tracks;
    std::vector<ProgrammeAudioSection> audioSections;
    ArrangementCounts counts;
    bool tempoDefaulted = false;
    bool memoryBudgetExceeded = false;
};

using ArrangementProgrammePtr = std::shared_ptr<const ArrangementProgramme>;

/** The most events an arrangement programme takes. */
inline constexpr std::int64_t maxArrangementEvents = 16777216;

/** A raised cancel flag stops the build between tracks; the result is then incomplete. */
ArrangementProgramme buildArrangementProgramme (const ArrangementRequest& request,
                                                const std::atomic<bool>* cancel = nullptr);

// Drum names and clip positions.
std::optional<std::int32_t> drumKeyFromName (const std::string& name);
std::optional<std::int64_t> clipStartTicks (const ArrangementClip& clip, const std::string& tempoText,
                                            const sarnik::TempoMap* tempoMap);
bool contentInBeats (const sarnik::Clip& clip);
std::optional<double> clipAverageTempo (const sarnik::Clip& clip, double startBeats, const sarnik::TempoMap& map);
struct PlacementSegment
{
    double start = 0.0, end = 0.0, sourceStart = 0.0, sourceEnd = 0.0;
    std::int32_t kind = 0;
};
void splitSegmentOverTempoMap (std::vector<ProgrammeAudioSection>& sections, const ProgrammeAudioSection& templ,
                               const PlacementSegment& segment, bool inBeats, double startBeats, double tempo,
                               const sarnik::TempoMap& map);

/** Places one audio clip's sections and raises the counters of the track and the programme. */
void addAudioClipSections (ArrangementProgramme& programme, std::uint32_t trackIndex, const ArrangementClip& clip,
                           std::int64_t startTicks, const std::string& tempoText, bool tempoVaries,
                           const sarnik::TempoMap* tempoMap, ArrangementCounts& trackCounts);

// Summaries and the scene loop.
std::vector<std::int64_t> trackInstrumentSummaries (const ArrangementProgramme& programme);
std::optional<std::int64_t> sceneLoopTicks (const std::vector<std::int64_t>& lengths);
std::optional<double> clipLoopFraction (double positionTicks, std::int64_t commonLength, std::int64_t clipLength);

} // namespace sarnik
