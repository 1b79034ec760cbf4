#pragma once

// The tables of one LUNA session as the table reader takes them from the
// session database and the package's audio descriptors: plain values in table
// order, with the links between the tables already followed (uids and names
// in place of the database's own keys).

#include "Core/Model/ImportFindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct LunaTrack
{
    std::string uid;
    std::string name;
    /** The uid of the playlist that names the track; empty when none does. */
    std::string playlistUid;
    std::int64_t trackType = 0;
    std::int64_t ord = 0;
};

struct LunaClip
{
    std::string uid;
    std::string playlistUid;
    std::string name;
    std::string sourceUid;
    /** Ticks, 9.6e10 to the beat. */
    std::int64_t start = 0;
    std::int64_t stop = 0;
    std::int64_t clipType = 0;
    /** Nanoseconds into the source. */
    std::int64_t sourceStart = 0;
    std::int64_t sourceStop = 0;
    std::int64_t midiSourceStart = 0;
    std::int64_t mute = 0;
};

/** One enabled MIDI event of a known clip. */
struct LunaMidiEvent
{
    std::string clipUid;
    std::int64_t tick = 0;
    /** Status byte in bits 16 to 23, note in 8 to 15, velocity in 0 to 7. */
    std::int64_t midiData = 0;
    std::int64_t rowid = 0;
};

struct LunaTempoPoint
{
    std::int64_t tick = 0;
    /** Nanoseconds from the session start. */
    std::int64_t time = 0;
    /** Beats per minute as the database writes them. */
    std::string tempo;
};

struct LunaTimeSignature
{
    std::int64_t tick = 0;
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
};

struct LunaMarker
{
    std::int64_t location = 0;
    std::string name;
};

struct LunaEffect
{
    /** The uid of the effect's track; empty for an effect on no track. */
    std::string trackUid;
    std::string pluginId;
    std::string pluginName;
    std::int64_t type = 0;
    std::optional<std::int64_t> enabled;
    std::optional<std::int64_t> pluginPower;
    /** The plugin's saved state; empty when there is none or it was not read. */
    std::vector<std::uint8_t> chunk;
    /** Why the chunk was not read: "Plugin settings exceed 32 MB" or
        "Plugin settings are not readable"; empty otherwise. */
    std::string chunkError;
    /** The name and type of the effect's bus; empty and -1 when it is on none. */
    std::string busName;
    std::int64_t busType = -1;
};

/** The main output of a track and its controls' values by control type. */
struct LunaOutput
{
    std::string trackUid;
    /** Volume in decibels. */
    std::optional<std::string> control0;
    std::optional<std::string> control2;
    std::optional<std::string> control3;
};

/** One "*.json" file of the package's "audio" folder. */
struct LunaAudioDescriptor
{
    /** The file name without its extension. */
    std::string stem;
    std::string name;
    std::string format;
    std::int64_t sampleRate = 0;
    std::int64_t bytesPerSample = 0;
    std::int64_t length = 0;
};

struct LunaSession
{
    /** The tables were read; when false, `error` says why. */
    bool read = false;
    std::string error;
    /** The effects could not be read; the session is read without them. */
    bool effectsUnreadable = false;

    std::vector<LunaTrack> tracks;
    std::vector<LunaClip> clips;
    std::vector<LunaMidiEvent> midi;
    std::vector<LunaTempoPoint> tempoMap;
    std::vector<LunaTimeSignature> timeSignatures;
    std::vector<LunaMarker> markers;
    std::vector<LunaEffect> effects;
    std::vector<LunaOutput> outputs;
    std::vector<LunaAudioDescriptor> audioDescriptors;
    /** No table holds it; stays empty. */
    std::string version;

    /** What the table reading passed over. */
    std::vector<ImportFinding> findings;
};

} // namespace sarnik
