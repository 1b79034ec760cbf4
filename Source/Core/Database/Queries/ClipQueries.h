#pragma once

// Reads about single clips that the filter studio needs while the user works:
// the stored used notes of the visible pattern tiles, one clip's used notes
// decoded for details, playback and MIDI export, the clips a user's clip
// reference names now, and the outer clips that play a sample or carry a note
// fingerprint. Plain functions on the caller's connection; each empties its
// output first and returns an error text, empty on success.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Model/UsedExpressions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::SarnikStudioQueries
{

struct UsedNotesRow
{
    std::int64_t clipId = 0;
    /** Empty when the clip has none stored. */
    std::vector<std::uint8_t> usedNotesPacket;
    std::optional<std::int64_t> usedTicks;
    /** Only for a time signature that does not change and divides evenly. */
    std::optional<std::int64_t> ticksPerBar;
    std::string usedNotesReason;
    /** The project has "klingende-noten" and "wie-benutzt" at their current versions. */
    bool soundingCurrent = false;
    bool usedCurrent = false;
};

struct ClipUsedNotes
{
    std::vector<std::uint8_t> usedNotesPacket;
    /** The sounding notes, and their used expressions when the clip has them stored. */
    std::optional<std::pair<std::vector<SoundingNote>, std::optional<UsedExpressions>>> decoded;
    std::optional<std::int64_t> usedTicks;
    std::string usedNotesReason;
    std::string tempo;
    std::string usedExpressionsReason;
    bool tempoAutomated = false;
    bool soundingCurrent = false;
    bool usedCurrent = false;
    std::string clipName;
    std::string trackName;
};

struct ClipPlacementRow
{
    std::int64_t clipId = 0;
    std::string contentHash;
    std::string placement;
    std::string sceneName;
};

struct ClipPlaceRow
{
    std::int64_t clipId = 0;
    std::int64_t projectId = 0;
    std::int64_t useOrdinal = 0;
    std::int64_t trackId = 0;
    std::string projectUid;
    std::string title;
    std::string trackName;
    std::string placement;
    std::string sceneName;
    std::string time;
    std::string timeUnit;
    std::string useKeyRaw;
    std::string contentHash;
    /** Arrangement clips in beats of a project whose time signature does not change. */
    std::optional<std::int64_t> barNumber;
};

/** Ids are asked for at most this many at a time. */
inline constexpr std::size_t clipIdBatchSize = 500;

/** One row per id that names a clip, batch after batch, in the database's
    order within a batch; an empty list runs nothing. */
juce::String queryClipUsedNotesSummary (SarnikDatabase& db, const std::vector<std::int64_t>& clipIds,
                                        std::vector<UsedNotesRow>& rows);

/** "Clip not found", "Used notes packet is unreadable: " or "Used expressions
    packet is unreadable: " with the decoder's message; a failed decoding keeps
    the packet, the used ticks and the two reasons. */
juce::String loadClipUsedNotes (SarnikDatabase& db, std::int64_t clipId, ClipUsedNotes& result);

juce::String queryClipPlacements (SarnikDatabase& db, const std::string& projectUid, const std::string& useKeyRaw,
                                  std::int64_t useOrdinal, std::vector<ClipPlacementRow>& rows);

/** The sample form when sampleKey is not empty, else the fingerprint form
    (with clipId > 0 that one clip, its hits counting its project's clips
    with the fingerprint). Present projects only, most hits first. */
juce::String queryClipsBySampleOrFingerprint (SarnikDatabase& db, const std::string& fingerprint, std::int64_t clipId,
                                              const std::string& sampleKey, std::vector<ClipPlaceRow>& rows);

juce::String queryClipsUsingSample (SarnikDatabase& db, const std::string& sampleKey, std::vector<ClipPlaceRow>& rows);

juce::String queryClipsWithFingerprint (SarnikDatabase& db, const std::string& fingerprint, std::int64_t clipId,
                                        std::vector<ClipPlaceRow>& rows);

/** One sampler or drum instrument that holds a sample, with its project and track. */
struct InstrumentPlaceRow
{
    std::int64_t projectId = 0;
    std::string projectUid;
    std::string device;
    std::string part;
    /** 0 when the instrument has no track in the library. */
    std::int64_t trackId = 0;
    std::optional<std::string> trackName;
};

/** The instruments holding the sample, in project id order and, within a project, in the
    instruments' stored order; projects the user removed are left out. The rows read before
    a failure stay. */
juce::String queryInstrumentPlaces (SarnikDatabase& db, const std::string& sampleKey,
                                    std::vector<InstrumentPlaceRow>& rows);

/** The statement text of queryClipsBySampleOrFingerprint. */
std::string clipPlaceSql (bool sampleForm, bool perClipCount);

} // namespace sarnik::SarnikStudioQueries
