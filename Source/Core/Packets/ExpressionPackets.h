#pragma once

// The four packets that keep what the notes packet leaves out, each in the
// same frame as the notes packet (magic, version 1 as u16, little-endian
// integers, CRC-32 of everything before the last four bytes):
//
// - expressions packet "SRXP": the rel texts and note expressions of a notes
//   content, one entry per note of the content's notes packet;
// - curve packet "SRCP": the points of one curve as texts;
// - used-expressions packet "SRUE": rel and expressions of a clip's sounding
//   notes (one entry per note of its sounding-notes packet) and the clip's
//   sounding curves, each curve's points as a nested curve packet;
// - tempo packet "SRTC": a project's tempo changes, each its time, tempo,
//   kind, form and origin, then numerator and denominator (signed 32-bit);
//   kind, form and origin take the length byte 255 alone where they equal the
//   previous change's, and so are at most 254 bytes.
//
// Texts are one length byte (0..255) and their bytes; an optional text that is
// absent or empty is written with length 0 and reads back as absent. An
// expressions or used-expressions packet in which a note repeats the rel of the
// note before it is written as version 2, where such a rel is the length byte
// 255 alone (when no rel is 255 bytes long; else it stays version 1). Readers
// take both versions. All
// points of one packet together number at most 4,000,000.
//
// Every function returns an error text, empty on success, and leaves its
// output empty after a failure; none throws for bad input. Counts in the
// bytes never reserve more entries than the bytes can hold.

#include "Core/Model/SoundingCurve.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Model/UsedExpressions.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Most points in all that one expressions, curve or used-expressions packet holds. */
inline constexpr std::uint32_t expressionPacketPointLimit = 4000000;

/** What the expressions packet holds of one note; entry i belongs to note i
    of the content's notes packet. */
struct NoteExpressionsEntry
{
    std::optional<std::string> rel;
    std::vector<NoteExpression> expressions;
};

/** Packs rel and expressions of each note. When no note has a rel (present,
    even if empty) or an expression, succeeds with `out` empty: the content
    stores no expressions packet. */
std::string encodeExpressionsPacket (const std::vector<ProjectNote>& notes, std::vector<std::uint8_t>& out);

/** Reads an expressions packet whose note count must be `expectedNotes`, the
    count of the content's decoded notes packet. */
std::string decodeExpressionsPacket (const void* data, std::size_t length, std::size_t expectedNotes,
                                     std::vector<NoteExpressionsEntry>& out);

std::string encodeCurvePacket (const std::vector<TextPoint>& points, std::vector<std::uint8_t>& out);

std::string decodeCurvePacket (const void* data, std::size_t length, std::vector<TextPoint>& out);

/** Most changes one tempo packet holds. */
inline constexpr std::uint32_t tempoPacketChangeLimit = 4000000;

/** Packs tempo changes in order. Refuses (with `out` empty) a change the packet
    could not give back exactly, an empty time, kind or origin, or a present but
    empty tempo or form, and one the tempo changes table refuses: a kind other
    than "tempo" or "signature", a tempo without its tempo and a form of "jump"
    or "ramp", a signature without a numerator and denominator above 0. */
std::string encodeTempoPacket (const std::vector<TempoChangeRow>& changes, std::vector<std::uint8_t>& out);

/** Reads a tempo packet whose change count must be `expectedChanges`. */
std::string decodeTempoPacket (const void* data, std::size_t length, std::size_t expectedChanges,
                               std::vector<TempoChangeRow>& out);

/** Packs rel and expressions of the notes (their other fields go into the
    sounding-notes packet) and the curves. Always makes a complete packet. */
std::string encodeUsedExpressionsPacket (const UsedExpressions& used, std::vector<std::uint8_t>& out);

/** Reads a used-expressions packet whose note count must be `expectedNotes`,
    the number of sounding notes decoded from the same clip. The notes carry
    only rel and expressions. */
std::string decodeUsedExpressionsPacket (const void* data, std::size_t length, std::size_t expectedNotes,
                                         UsedExpressions& out);

/** Copies time, key, duration, channel and vel of each source note onto the
    target note of the same index, for the indexes both lists have; the target
    keeps its rel and expressions. Joins the two packets of a clip into its
    complete sounding notes. */
void mergeSoundingNoteFields (std::vector<SoundingNote>& target, const std::vector<SoundingNote>& source);

} // namespace sarnik
