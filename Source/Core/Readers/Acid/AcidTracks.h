#pragma once

// One ACID track into clips: its header (name, mute, the track file of the
// long form), its media list, its events of 112 and 144 bytes, audio clips
// with their references for the audio search, and MIDI clips whose notes come
// from the pool. Nothing fails; what cannot be taken over is counted.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Acid/AcidMidi.h"
#include "Core/Readers/Acid/AcidTempo.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

struct AcidMediaEntry
{
    /** 2 an audio file, 4 MIDI data; others cannot be used. */
    std::int32_t kind = 0;
    std::string text;
    std::optional<bool> timeFlag;
};

/** A track's media list in the order its walk gives it. A media list nested
    in another is walked inside its parent and again on its own, so the list
    can be far longer than the chunks it comes from; entries are found by
    counting through the lists and decoded when asked for. */
class AcidMediaList
{
public:
    AcidMediaList (const AcidProject& project, std::uint64_t track);

    std::uint64_t size() const { return total; }

    /** The entry at the index; none past the end. */
    std::optional<AcidMediaEntry> at (std::uint64_t index);

private:
    std::uint64_t countOf (std::uint64_t list);
    const std::vector<std::uint64_t>& before (std::uint64_t list);
    AcidMediaEntry entryAt (std::uint64_t parent, std::size_t child);

    const AcidProject& project;
    std::vector<std::uint64_t> roots;
    /** Entries before each root. */
    std::vector<std::uint64_t> rootsBefore;
    std::uint64_t total = 0;
    std::unordered_map<std::uint64_t, std::uint64_t> counts;
    /** Per list: the entries before each of its children. */
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> childBefore;
    std::unordered_map<std::uint64_t, AcidMediaEntry> decoded;
};

/** The flag of a time flag list (bit 0 of byte 8 of its first 32-byte record); none for any other chunk. */
std::optional<bool> readAcidTimeFlag (const AcidProject& project, std::uint64_t chunk);

AcidMediaList readAcidMediaList (const AcidProject& project, std::uint64_t track);

/** A Clip with time (the text) and duration in beats. */
XmlNode makeAcidClip (std::string timeText, double durationBeats);

/** The pooled MIDI data by name, each data chunk converted once for all the
    events that name it. */
class AcidMidiPool
{
public:
    explicit AcidMidiPool (const AcidProject& project);

    /** The one data chunk of that name; none when none or several carry it. */
    std::optional<std::uint64_t> find (const std::string& name) const;

    /** The converted data of the chunk, made on first ask. */
    const AcidMidiResult& converted (std::uint64_t chunk, const std::string& name);

private:
    const AcidProject& project;
    /** Name to (first chunk, how many). */
    std::map<std::string, std::pair<std::uint64_t, std::size_t>> byName;
    std::unordered_map<std::uint64_t, AcidMidiResult> done;
};

/** The notes and clips one conversion may make; the first one passed ends it. */
struct AcidPartLimits
{
    std::size_t notes = 0;
    std::size_t clips = 0;
    std::size_t notesMade = 0;
    std::size_t clipsMade = 0;
    /** "Zu viele Noten: mehr als N" or "Zu viele Clips: mehr als N" once passed. */
    std::string failure;
};

struct AcidAudioReference
{
    /** The Clips lanes made before this track: the index of this track's lane. */
    std::uint64_t laneIndex = 0;
    std::uint64_t clipIndex = 0;
    /** The path as stored. */
    std::string source;
    /** Seconds into the file. */
    double start = 0;
};

struct AcidTrackResult
{
    std::vector<XmlNode> clips;
    std::vector<AcidAudioReference> audioReferences;
    bool hasAudio = false;
    bool hasNotes = false;
    bool muted = false;
    std::string name;
    std::uint64_t clipsUnreadable = 0;
    std::uint64_t headerUnreadable = 0;
    std::uint64_t clipsWithoutSource = 0;
    std::uint64_t midiClipsWithoutNotes = 0;
    std::uint64_t notesUnreadable = 0;
    std::uint64_t eventsNotRead = 0;
    std::uint64_t pitchNotTakenOver = 0;
};

/** The track list chunk into its clips; stops early once the limits are passed. */
AcidTrackResult convertAcidTrack (const AcidProject& project, std::uint64_t track, std::uint64_t laneIndex,
                                  const AcidTempoMap& tempo, AcidMidiPool& pool, AcidPartLimits& limits);

} // namespace sarnik
