#pragma once

// One SONAR event list turned into a Clip element: the audio or MIDI path,
// the shift of a MIDI clip, its notes, and the flags and counts the
// conversion makes its findings from. Also the audio offset of a clip and the
// texts of a track's fader position and pan.

#include "Core/Formats/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

struct SonarClipResult
{
    /** An element without a name: no clip was made. */
    XmlNode clip;
    bool eventsRead = false;
    bool notMidi = false;
    bool groove = false;
    bool shiftNotTaken = false;
    bool beforeZero = false;
    std::uint64_t controllers = 0;
    std::uint64_t pitchBends = 0;
    std::uint64_t pressure = 0;
    std::uint64_t programChanges = 0;
    std::uint64_t notesOutside = 0;
    /** Notes whose key or velocity lies above 127, left out. */
    std::uint64_t invalidNotes = 0;
};

/** Never throws for bad data; `newerVersion` is true for versions above 21. */
SonarClipResult readSonarClip (const std::uint8_t* bytes, std::size_t length, double tickScale, bool singleBlock,
                               bool newerVersion);

/** Where the audio of a clip starts in its file, in seconds; versions 26 and 32 only. */
std::optional<double> readSonarAudioOffset (const std::uint8_t* bytes, std::size_t length, std::uint32_t version);

/** The linear volume text of a fader position from 0 to 1. */
std::optional<std::string> sonarFaderToLinear (double fader);

/** The normalized pan text of a pan from 0 to 1. */
std::optional<std::string> sonarPanText (double pan);

/** A name stored as bytes: cut at the first zero byte, kept when it is UTF-8,
    else read as Latin-1. */
std::string sonarNameText (const std::uint8_t* bytes, std::size_t length);

} // namespace sarnik
