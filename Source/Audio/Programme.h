#pragma once

// The playable form of notes: time-ordered MIDI channel messages stamped in
// seconds, with the length of the material and counts of what cannot sound.
// A programme is built once and then only read, shared by reference count
// between the player that plays it, the audio thread and the mix thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

/** One timed MIDI channel message. */
struct ProgrammeEvent
{
    /** From the start of the programme; always finite. */
    double seconds = 0.0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    /** 0 for kinds with one data byte. */
    std::uint8_t data2 = 0;
};

struct ClipProgramme
{
    /** Sorted by seconds; equal times in the builder's class order. */
    std::vector<ProgrammeEvent> events;
    /** The latest note end, at least the loop length. */
    double length = 0.0;
    /** The span that repeats when looping; 0 without a clip length. */
    double loopLength = 0.0;
    std::uint32_t noteCount = 0;
    std::int32_t unreadableNotes = 0;
    std::int32_t notesWithoutVelocity = 0;
    std::int32_t joinedNotes = 0;
    std::int32_t silentCurveValues = 0;
    std::int32_t notesWithUnplayedExpressions = 0;
    /** Empty when playable: "too many notes", "no notes" or "no note can be played". */
    std::string message;
};

using ClipProgrammePtr = std::shared_ptr<const ClipProgramme>;

/** How a track's or clip's notes are voiced. */
struct TrackInstrument
{
    /** 0 keep the notes' channels, 1 drums on channel index 9, 2 one program on channel index 0. */
    std::int32_t kind = 0;
    std::int32_t program = 0;
    /** A guess with the meanings of kind, used only while kind is 0. */
    std::int32_t autoKind = 0;
    std::int32_t autoProgram = 0;
};

/** The C major chord of the settings pages' sound check: one second on channel index 0. */
std::shared_ptr<ClipProgramme> makeSoundCheckProgramme();

/** The largest time at which a programme still sends something: one day. */
inline constexpr double longestProgrammeSeconds = 86400.0;

} // namespace sarnik
