#pragma once

// The parsed Digital Performer project: note tracks with their notes, audio
// tracks with their placed soundbites, tempo, meter, markers, mixer channels
// and plugins, and the counters of what could not be read. Times, starts and
// durations are ticks, 480 to the quarter note, from the start of the song;
// packed numbers keep fractions of a tick.
//
// Invariants: an audio event's audioTrack is below the size of
// audioTrackNames and its soundbite below the size of soundbites; the
// sequence of a channel or plugin is below the size of sequences; a channel's
// destination and a plugin's channel are below the size of channels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct DpNote
{
    double start = 0.0;
    /** Positive and finite. */
    double duration = 0.0;
    std::uint8_t key = 0;
    /** Classic layout 0..127, version-12 layout 1..127. */
    std::uint8_t velocity = 0;
};

struct DpSequence
{
    /** Classic: the chunk list's id; version 12: the sequence's own index. */
    std::uint32_t id = 0;
    std::string name;
    /** Sorted by start; equal starts keep their file order. */
    std::vector<DpNote> notes;
};

struct DpAudioEvent
{
    std::uint64_t audioTrack = 0;
    std::uint64_t soundbite = 0;
    double start = 0.0;
    /** First sample frame of the soundbite in its audio file. */
    std::uint64_t offset = 0;
    /** Sample frames, positive. */
    std::uint64_t length = 0;
    std::uint32_t sampleRate = 0;
};

struct DpSoundbite
{
    std::string name;
    /** The audio file's name. */
    std::string fileName;
    /** Raw bytes of the audio file entry's sub-records 18 and 19; empty when absent. */
    std::string fileText18;
    std::string fileText19;
};

struct DpTempoPoint
{
    double time = 0.0;
    double bpm = 0.0;
};

struct DpMeterPoint
{
    /** Version-12 files: the stored 16-bit value. */
    double time = 0.0;
    std::uint32_t numerator = 4;
    /** 1, 2, 4, 8, 16 or 32. */
    std::uint32_t denominator = 4;
};

struct DpMarker
{
    double time = 0.0;
    std::string name;
};

struct DpChannel
{
    std::string name;
    /** Linear gain. */
    double volume = 1.0;
    /** 0 (left) to 1 (right); meaningful only when hasPan. */
    double pan = 0.5;
    bool hasPan = false;
    bool isMaster = false;
    bool hasBusSlot = false;
    /** The note track this channel plays. */
    std::optional<std::size_t> sequence;
    /** 0 no output entry, 1 output to a master channel, 2 output to a bus. */
    std::int32_t outputKind = 0;
    /** The channel that receives this channel's output. */
    std::optional<std::size_t> destination;
};

struct DpPlugin
{
    std::optional<std::size_t> channel;
    /** Set only when channel is not. */
    std::optional<std::size_t> sequence;
    std::string name;
    /** "unknown", "vst2", "builtin", "vst3" or "au". */
    std::string format = "unknown";
    /** Empty when unknown. */
    std::string pluginId;
    std::uint32_t slot = 0;
    /** Where the plugin's stored state lies in the file; both 0 when none. */
    std::uint64_t stateOffset = 0;
    std::uint64_t stateLength = 0;
    std::optional<bool> enabled;
};

struct DigitalPerformerProject
{
    std::uint8_t versionByte = 0;
    /** Note tracks that have at least one note, in file order. */
    std::vector<DpSequence> sequences;
    /** The tracks from the conductor track on, which are the audio tracks. */
    std::vector<std::string> audioTrackNames;
    std::vector<DpAudioEvent> audioEvents;
    std::vector<DpSoundbite> soundbites;
    std::uint64_t unreadableAudioSections = 0;
    std::uint64_t unreadableSoundbites = 0;
    std::uint64_t unreadableSections = 0;
    std::uint64_t unreadablePlugins = 0;
    std::uint64_t notesWithoutDuration = 0;
    /** Strictly increasing in time, the first at 0. */
    std::vector<DpTempoPoint> tempoMap;
    /** Strictly increasing in time, the first always {0, 4, 4}. */
    std::vector<DpMeterPoint> meterMap;
    /** Strictly increasing in time. */
    std::vector<DpMarker> markers;
    /** Version-12 layout only. */
    std::vector<DpChannel> channels;
    std::vector<DpPlugin> plugins;
};

/** The parser's answer: the project, or the reason why the bytes are none. */
struct DigitalPerformerParse
{
    std::optional<DigitalPerformerProject> project;
    /** "Not a Digital Performer project" or "Digital Performer file is too short"; empty with a project. */
    std::string error;
};

/** Parses the whole file. Only a wrong signature and a file shorter than 12
    bytes fail; everything else that cannot be read is skipped and counted. */
DigitalPerformerParse parseDigitalPerformerFile (const void* bytes, std::size_t length);

} // namespace sarnik
