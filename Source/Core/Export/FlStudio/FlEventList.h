#pragma once

// The editable event list on which every part of the FL Studio writer works,
// its strict parser and its writer, and the small event operations they share.
// A variable-size event keeps the length bytes it was read with, so that a
// list parsed and written back gives the same bytes; an event whose payload a
// writer replaces loses them and is encoded afresh.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

using FlBytes = std::vector<std::uint8_t>;

struct FlEventEntry
{
    std::uint8_t id = 0;
    FlBytes payload;
    /** The length bytes as read, for ids from 0xC0 on; empty once a writer replaced the payload. */
    FlBytes lengthPrefix;
};

using FlEventList = std::vector<FlEventEntry>;

struct FlParseResult
{
    FlEventList events;
    /** Empty on success. */
    std::string error;
};

/** Parses template bytes: the data chunk must end exactly at the end of the bytes. */
FlParseResult FlpEventStreamParser (const FlBytes& bytes);

/** The file of the list, with the header of base and the channel count set;
    empty when base holds no header. */
FlBytes writeFlEventStream (const FlBytes& base, const FlEventList& events, std::uint32_t channelCount);

/** Round(ppq x beats), halves away from zero; none for a value that is not
    finite, negative, or beyond 32 bits, or a ppq below 1. Inline: every note
    converts its start and length. */
inline std::optional<std::uint32_t> beatsToFlTicks (double beats, std::int32_t ppq)
{
    if (! std::isfinite (beats) || beats < 0.0 || ppq < 1)
        return std::nullopt;
    // From 4294967295.5 on the result needs 33 bits.
    const auto exact = (double)ppq * beats;
    if (! (exact < 4294967295.5))
        return std::nullopt;
    // Signed: exact is in [0, 2^32) here, and the signed conversion is one instruction.
    auto ticks = (std::int64_t)exact;
    if (exact - (double)ticks >= 0.5)
        ++ticks;
    return (std::uint32_t)ticks;
}

/** An event of a fixed-size id with the value cut to the id's width. */
FlEventEntry makeFlValueEvent (std::uint8_t id, std::uint32_t value);
FlEventEntry makeFlDataEvent (std::uint8_t id, FlBytes payload);

/** The text as UTF-16LE with a terminating zero unit; bytes that form no
    UTF-8 sequence stand for themselves. */
void appendUtf16Text (FlBytes& out, std::string_view text);
FlBytes flUtf16Text (std::string_view text);

/** A copy of a channel block numbered and named for a new channel. */
FlEventList copyFlChannelBlock (const FlEventList& block, std::int32_t channelNumber, std::string_view name);

/** Overwrites the first payload bytes (at most four) with the value, little-endian. */
void setFlEventValue (FlEventEntry& event, std::uint32_t value);

/** Days since 1899-12-30 into every 0xED event of at least 16 bytes. */
void setFlCreationTime (FlEventList& events, double days);

/** Names the playlist tracks behind the first 0xE9 event and flags the grouped ones. */
void writeFlPlaylistTrackNames (FlEventList& events, const std::vector<std::string>& names,
                                const std::vector<bool>& grouped);

/** "#RRGGBB" as FL's colour value (red + green x 256 + blue x 65536). */
bool parseFlColourText (std::string_view text, std::uint32_t& value);

void appendF64LE (FlBytes& out, double value);
void appendF32LE (FlBytes& out, float value);
void appendU16LE (FlBytes& out, std::uint16_t value);

/** Round halves away from zero. */
double roundFlHalfAway (double value);

} // namespace sarnik
