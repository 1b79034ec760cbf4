#pragma once

// The fields the Logic import reads out of sequence, event, track object and
// channel strip payloads, and the fader and pan conversions that the reader
// and the Logic writer share. Every reader stays inside its payload and
// answers an absent value instead of failing.

#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

struct LogicSong;

/** The sequence's name bytes as stored, or empty. */
std::string logicSequenceName (const LogicBytes& payload);
/** The sequence length in ticks, 0 when it does not fit. */
std::uint32_t logicSequenceLength (const LogicBytes& payload);
/** The sequence offset in ticks, within ±3,840,000. */
std::optional<std::int32_t> logicSequenceOffset (const LogicBytes& payload);
/** Byte 16 of a note event when it is 127 or less. */
std::optional<std::uint8_t> logicReleaseVelocity (const LogicBytes& event);
/** The track object's name when it is well-formed UTF-8, else empty. */
std::string logicObjectName (const LogicBytes& payload);
/** The channel-strip number counted from 0. */
std::optional<std::uint32_t> logicStripNumber (const LogicBytes& payload);
/** Kind 0x29, or 0xAB with bit 1 of the flag byte; the payload holds 120 bytes. */
bool isTrackStrip (const LogicBytes& payload);

struct LogicAutomationFlags
{
    bool volumeAutomated = false;
    bool otherAutomated = false;
};

LogicAutomationFlags logicAutomationFlags (const LogicSong& song);

/** Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF. */
bool isValidUtf8 (const std::string& text);

/** Linear gain of a fader value with 24 fraction bits; 90.0 is unity. */
double logicGainFromFader (std::uint32_t fader);
/** Pan 0 to 1 of a pan byte; 64 is the centre. */
double logicPanFromByte (std::uint8_t pan);

} // namespace sarnik
