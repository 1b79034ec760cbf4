#pragma once

// The container of an FL Studio project (".flp"): a header chunk "FLhd" with
// the format, channel count and ticks per quarter note, then a data chunk
// "FLdt" that holds one long stream of events. An event is one id byte and a
// payload whose size the id decides: 1, 2 or 4 bytes by id range, or, from
// 0xC0 on, a length of seven bits per byte followed by that many bytes. The read is one bounded pass: every size is tested against
// the end of the data chunk before a byte is touched, payloads are referenced
// by offset and never copied, and a damaged container fails with a German text
// that names the byte and the event where it broke. Nothing here throws.

#include "Core/Formats/FlpEventCoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One event: its id, the value of a fixed-size payload, and where its payload lies. */
struct FlpEvent
{
    std::uint8_t id = 0;
    /** The little-endian payload for ids below 0xC0; 0 for texts and data. */
    std::uint32_t value = 0;
    /** The payload's first byte, counted from the start of the file bytes. */
    std::size_t offset = 0;
    std::size_t size = 0;
};

/** The version text of the first non-empty event 0xC7 and its dotted numbers;
    all four numbers are 0 when the text is not a plain dotted number. */
struct FlpVersion
{
    std::string text;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    std::uint32_t build = 0;
};

/** The parsed stream. The payloads stay in the caller's bytes (bytes + offset),
    which must outlive every use of the events. */
struct FlpEvents
{
    std::int32_t format = 0;
    std::uint16_t channelCount = 0;
    /** Ticks per quarter note of every position and length in the file. */
    std::uint16_t ppq = 0;
    FlpVersion version;
    std::vector<FlpEvent> events;
};

/** The events on success; otherwise no events and the reason. */
struct FlpReadResult
{
    std::optional<FlpEvents> events;
    std::string error;
};

/** The most events one file may hold. Real projects hold some hundred
    thousand; a file of the largest size read, made of two-byte events, would
    otherwise list a hundred million of them, some gigabytes. */
constexpr std::size_t flpMaxEvents = 16000000;

/** Reads the container. Bytes after the end of the data chunk are ignored;
    null bytes count as too short; a stream of more than maxEvents events fails. */
FlpReadResult readFlpEventStream (const void* bytes, std::size_t length, std::size_t maxEvents = flpMaxEvents);

/** The versions whose texts are 8-bit and whose channel name is event 0xC0:
    FL Studio 1 to 10 and 11.0 to 11.4; never a file without a version. */
bool isOldFlVersion (const FlpVersion& version);

/** The first event with the id, or null. */
const FlpEvent* findFlpEvent (const FlpEvents& events, std::uint8_t id);

/** The message followed by " (Byte B, Ereignis E)": the file offset of the
    failing event's id byte and the number of events read before it. */
std::string flpPositionSuffix (const std::string& message, std::size_t byteOffset, std::size_t eventIndex);

/** The version numbers of a version text; all 0 unless the whole text is
    digits and at most three dots, with a digit before the first dot. */
FlpVersion parseFlpVersion (std::string text);

} // namespace sarnik
