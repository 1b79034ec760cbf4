#pragma once

// The MPC's sequence files: Standard MIDI Files of format 1, read strictly and
// without interpretation, then summarised. The MPC stores its notes, audio
// regions and track headers as sequencer-specific meta events (7F, data
// starting 47 61 and a kind byte) whose numbers are seven-bit units, least
// significant first; the first track carries tempo, metre and the bar count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sarnik
{

struct SmfEvent
{
    /** Ticks from the start of the track. */
    std::uint32_t time = 0;
    /** 0x80..0xEF for channel messages (also under running status), 0xF0 or 0xF7, or 0xFF. */
    std::uint8_t status = 0;
    /** The meta type for 0xFF, else 0. */
    std::uint8_t metaType = 0;
    /** Channel data bytes, or the bytes after the length; they lie in the
        contents' copy of the file, so that an event costs no allocation. */
    std::span<const std::uint8_t> data;
};

/** Moved, never copied: the events view its file bytes. */
struct SmfContents
{
    SmfContents() = default;
    SmfContents (SmfContents&&) noexcept = default;
    SmfContents& operator= (SmfContents&&) noexcept = default;
    SmfContents (const SmfContents&) = delete;
    SmfContents& operator= (const SmfContents&) = delete;

    std::int32_t division = 0;
    std::vector<std::vector<SmfEvent>> tracks;
    /** The file's bytes, which the events' data view. */
    std::vector<std::uint8_t> bytes;
};

struct SmfReadResult
{
    /** Present exactly when the file was read. */
    std::optional<SmfContents> contents;
    /** "sequence file is corrupt: " and the reason; empty on success. */
    std::string error;
};

/** Format 1 with a division in pulses per quarter note, the track chunks one
    after another behind the header; nothing is read beyond `length`. */
SmfReadResult readStandardMidiFile (const void* bytes, std::size_t length);

struct MpcNote
{
    std::uint32_t time = 0;
    std::uint32_t length = 0;
    std::int32_t key = 0;
    std::int32_t velocity = 0;
};

struct MpcAudioEvent
{
    std::uint32_t time = 0;
    /** The sample's file name without folder and extension. */
    std::string sampleName;
    std::optional<std::uint32_t> lengthTicks;
    std::optional<std::int64_t> sampleStart;
    std::optional<std::int64_t> sampleEnd;
};

struct MpcSequenceTrack
{
    /** "midi_" and the track number, "audio_" and the audio track's name, or empty. */
    std::string id;
    std::string name;
    bool isAudio = false;
    /** The program the MIDI header names. */
    std::optional<std::string> displayName;
    std::vector<MpcNote> notes;
    std::vector<MpcAudioEvent> audioEvents;
};

struct MpcSequenceSummary
{
    std::int32_t division = 0;
    std::optional<double> tempo;
    std::optional<std::int32_t> numerator;
    std::optional<std::int32_t> denominator;
    std::optional<std::int32_t> lengthBars;
    bool tempoChanges = false;
    bool meterChanges = false;
    bool lengthUnknown = false;
    /** Only tracks with at least one note or audio event, in file order. */
    std::vector<MpcSequenceTrack> tracks;
    std::int64_t unreadNoteCount = 0;
    std::int64_t otherEventCount = 0;
    std::int64_t unreadAudioCount = 0;
    std::int64_t otherEventNoPressureCount = 0;
};

/** The data of a kind 0x16 event as an audio region at `time`; none when the
    layout does not hold. */
std::optional<MpcAudioEvent> readMpcAudioEvent (std::span<const std::uint8_t> data, std::uint32_t time);

MpcSequenceSummary summariseMpcSequence (const SmfContents& contents);

/** Bars times the metre in quarter notes, when all three are known. */
std::optional<double> mpcSequenceLengthBeats (const MpcSequenceSummary& summary);

/** A name as the file's bytes stand: kept when it is UTF-8, else read as Windows-1252. */
std::string mpcNameText (const std::uint8_t* bytes, std::size_t length);

} // namespace sarnik
