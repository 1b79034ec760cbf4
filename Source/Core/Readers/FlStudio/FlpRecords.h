#pragma once

// The texts and packed record lists inside FL events, with their sizes per FL
// Studio version: the text of a text event, the notes of event 0xE0 (20 bytes
// up to FL 8, 24 from FL 9), the curve points of 0xDF (12 bytes) and the
// playlist items of 0xE9 (28 to 88 bytes, and the size found in the data
// itself). Every decoder reads whole records only, inside the size it is given.

#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik
{

/** The text of a payload: 8-bit (the old versions) up to the first zero byte,
    read as Windows-1252; otherwise UTF-16LE up to a zero unit, a surrogate
    pair as one character. A control character (below 0x20) or a surrogate
    without its other half voids the whole text: the result is empty and `error` becomes "Bytes "
    and the payload's first bytes in hexadecimal; otherwise `error` is left as
    it was. */
std::string readFlText (const std::uint8_t* payload, std::size_t size, bool eightBit, std::string& error);

/** The first bytes (at most 24) as lowercase hexadecimal, two digits each. */
std::string flpHexText (const std::uint8_t* bytes, std::size_t size);

struct FlpNoteLayout
{
    /** 0 (no version), 20 or 24. */
    std::size_t recordSize = 0;
    std::size_t velocityOffset = 0;
    /** 0 when the records carry no release velocity. */
    std::size_t releaseOffset = 0;
};

FlpNoteLayout flpNoteLayout (const FlpVersion& version);
std::size_t flpNoteRecordSize (const FlpVersion& version);

/** 28, 32, 60, 80 or 88 by version; 0 without a version and for FL 26.0. */
std::size_t flpPlaylistItemSize (const FlpVersion& version);

/** The smallest size of 32 to 128 (steps of 4) that divides the payload and
    whose every item holds 0x5000 at its bytes 4-5; 0 when none does. */
std::size_t detectFlpPlaylistItemSize (const std::uint8_t* payload, std::size_t size);

/** Appends one note per whole record; a flags word other than 0x4000 and
    0x4008 is tallied by its decimal value and the note taken all the same. */
void readFlpNotes (const std::uint8_t* payload, std::size_t size, const FlpNoteLayout& layout, FlpPattern& pattern,
                   ReasonTally& noteFlags);

/** Appends one curve point per whole 12-byte record. */
void readFlpCurvePoints (const std::uint8_t* payload, std::size_t size, FlpPattern& pattern);

/** Appends the pattern and clip items of the whole items of that size; items
    of another form are tallied as "alte Form, Sockel " and their base. */
void readFlpPlaylistItems (const std::uint8_t* payload, std::size_t size, std::size_t itemSize, FlpProject& project,
                           ReasonTally& playlistItems);

} // namespace sarnik
