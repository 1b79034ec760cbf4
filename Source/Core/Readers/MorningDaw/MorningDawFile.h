#pragma once

// A MorningDAW project file (".mdproject", JSON) read into plain records: its
// songs with their tracks of note clips (from the pattern order and from the
// studio patterns that arrangement clips play), audio assets and clips,
// markers, mixer values and devices. Only a wrong header refuses the file;
// everything inside a song that fails its checks is left out and counted.

#include "Core/Formats/JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct MorningDawNote
{
    /** Rows, absolute in the song. */
    double position = 0.0;
    double length = 0.0;
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
};

struct MorningDawClip
{
    double start = 0.0;
    /** 0 for the timeline clip of the pattern order. */
    double length = 0.0;
    std::string name;
    std::optional<std::string> color;
    std::vector<MorningDawNote> notes;
};

struct MorningDawTrackMix
{
    std::optional<double> gain;
    std::optional<double> pan;
    std::optional<bool> mute;
    std::optional<bool> solo;
    std::optional<std::string> color;
    bool routedToTrack = false;
};

struct MorningDawTrack
{
    std::string name;
    std::vector<MorningDawClip> clips;
    std::int64_t slot = 0;
    MorningDawTrackMix mix;
};

struct MorningDawAudioAsset
{
    std::string path;
    std::string factory;
};

struct MorningDawAudioClip
{
    std::int64_t track = 0;
    std::int64_t asset = 0;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    double speed = 1.0;
    double gain = 1.0;
    double transpose = 0.0;
    double warpScale = 1.0;
    bool warped = false;
    bool muted = false;
    bool reversed = false;
    bool inverted = false;
    std::string name;
};

struct MorningDawMarker
{
    double start = 0.0;
    std::string name;
};

struct MorningDawDevice
{
    /** -1 for the master. */
    std::int64_t track = 0;
    std::string role;
    std::optional<std::int32_t> slot;
    std::string name;
    std::string format;
    std::string pluginId;
    std::string vendor;
    std::optional<bool> enabled;
    std::string state;
};

struct MorningDawSong
{
    std::string title;
    std::string author;
    std::string description;
    std::optional<double> bpm;
    double linesPerBeat = 4.0;
    std::vector<MorningDawTrack> tracks;
    std::vector<MorningDawAudioAsset> audioAssets;
    std::vector<MorningDawAudioClip> audioClips;
    std::vector<MorningDawMarker> markers;
    std::vector<MorningDawDevice> devices;
    std::int64_t unreadableParts = 0;
    std::int64_t invalidNotes = 0;
    /** Pattern plays left out once the song's note budget was spent. */
    std::int64_t playsOverBudget = 0;
};

struct MorningDawProject
{
    std::int64_t version = 0;
    std::int64_t activeSong = 0;
    std::vector<MorningDawSong> songs;
};

struct MorningDawParse
{
    std::optional<MorningDawProject> project;
    /** "Not a MorningDAW project" when the header is wrong; else empty. */
    std::string error;
};

MorningDawParse parseMorningDawProject (const void* bytes, std::size_t length);

MorningDawSong readMorningDawSong (const JsonValue& song);

/** "#rrggbb" of a 0xFFbbggrr integer member; counts an invalid one. */
std::optional<std::string> readMorningDawColor (const JsonValue& object, const char* key, std::int64_t& unreadable);

/** The text of a string member of at most `limit` bytes without control
    bytes (tab, line feed and carriage return allowed when asked); none for an
    absent member, and none with `invalid` set for one that fails. */
std::optional<std::string> morningDawMemberText (const JsonValue& object, const char* key, std::size_t limit,
                                                 bool allowLineBreaks, bool& invalid);

// The patterns of a song (readMorningDawSong's steps 4 to 6).

/** The note clips of the song by track slot. */
using MorningDawClipMap = std::map<std::int64_t, std::vector<MorningDawClip>>;

struct MorningDawArrangementClip
{
    std::int64_t track = 0;
    double start = 0.0;
    double length = 0.0;
    std::optional<std::int64_t> patternId;
    double patternOffset = 0.0;
    bool muted = false;
    std::string name;
};

/** The note entries counted against one song; past it the expansion stops. */
struct MorningDawSongState
{
    std::int64_t& unreadableParts;
    std::int64_t& invalidNotes;
    std::int64_t& playsOverBudget;
    std::int64_t notesLeft;
};

std::vector<MorningDawArrangementClip> readMorningDawArrangementClips (const JsonValue& song, std::int64_t& unreadable);
void readMorningDawPatternOrder (const JsonValue& song, const std::vector<MorningDawArrangementClip>& clips,
                                 MorningDawClipMap& map, MorningDawSongState& state);
void applyMorningDawStudioPatterns (const JsonValue& song, const std::vector<MorningDawArrangementClip>& clips,
                                    MorningDawClipMap& map, MorningDawSongState& state);

/** "note" for column 0, "note" + (column + 1) for the others. */
std::string morningDawNoteKey (int column);

} // namespace sarnik
