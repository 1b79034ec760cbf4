#pragma once

// The MIDI of a REAPER source block (MIDI or MIDIPOOL with a HASDATA line):
// notes with start and length in quarter notes, one curve per controller,
// channel pressure, key pressure and pitch bend, the source length, the pool
// id, and five counts of what is not taken over. Builds no document nodes.

#include "Core/Readers/Reaper/ReaperText.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sarnik
{

struct ReaperMidiNote
{
    /** Quarter notes from the start of the source. */
    double start = 0.0;
    double duration = 0.0;
    int channel = 0;
    int key = 0;
    int velocity = 0;
    std::optional<int> releaseVelocity;
};

struct ReaperCurvePoint
{
    /** Quarter notes. */
    double time = 0.0;
    /** The value as number text in 0..1. */
    std::string value;
    /** "hold", or "linear" after an ENV line of 1. */
    std::string interpolation;
};

struct ReaperMidiCurve
{
    /** "channelController", "polyPressure", "channelPressure" or "pitchBend". */
    std::string expression;
    int channel = 0;
    /** The controller number, the key for polyPressure, -1 otherwise. */
    int controller = -1;
    std::vector<ReaperCurvePoint> points;
    bool bent = false;
};

struct ReaperMidiSource
{
    std::int32_t ticksPerQuarter = 0;
    std::int32_t mutedNotes = 0;
    std::int32_t mutedEvents = 0;
    std::int32_t openNotes = 0;
    std::int32_t skippedEvents = 0;
    std::int32_t bentCurves = 0;
    /** Quarter notes: the time of the last event line. */
    double length = 0.0;
    /** In the order they were closed. */
    std::vector<ReaperMidiNote> notes;
    /** In the order of their first point. */
    std::vector<ReaperMidiCurve> curves;
    /** POOLEDEVTS token 0; empty without the line. */
    std::string poolId;
    /** Finds the curve of a new point: (expression index, channel, controller). */
    std::map<std::tuple<int, int, int>, std::size_t> curveIndex;
};

/** Appends a point (time, the value as number text, "hold") to the curve of
    (expression, channel, controller), made on first use, which becomes the
    current one; a value without a text counts as a skipped event. */
void addCurvePoint (ReaperMidiSource& midi, const std::string& expression, int channel, int controller, double time,
                    int value, bool pitchBend, std::size_t& current);

/** Reads the source block into a fresh record; false with a message
    ("line N: ...") when it cannot be read. */
bool readReaperMidi (const ReaperNode& source, ReaperMidiSource& midi, std::string& error);

/** The token as a byte in hexadecimal (strtol base 16, the whole token, 0 to
    255); "line N: MIDI byte is missing" or "... is invalid" and 0 otherwise. */
int readMidiByte (const ReaperNode& event, std::size_t index, std::string& error);

} // namespace sarnik
