#pragma once

// The notes packet: the stored binary form of one list of notes (the notes of a
// notes content, and a clip's sounding notes). Every writer and reader of
// stored notes meets here, so the layout is fixed byte for byte:
//
//   "SRNP" | version 1 (u16) | note count N (u32) | N note records | CRC-32 (u32)
//
// all integers little-endian; a note record is the five text fields time,
// duration, key, vel, channel, each one length byte (0..255) and its bytes. A
// length of 0 in vel or channel means absent. The checksum covers every byte
// before it. Texts pass through unparsed.
//
// Every function reports failure only as its returned error text (empty on
// success) and leaves its output empty then; none throws for bad input.

#include "Core/Model/SoundingNote.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Most notes a notes packet holds. */
inline constexpr std::uint32_t notesPacketNoteLimit = 4000000;

/** Most sounding notes that encodeSoundingNotes packs. */
inline constexpr std::size_t soundingNotesPacketLimit = 200000;

/** The CRC-32 of IEEE 802.3 and zlib over the bytes; the checksum of every
    packet kind. Null data with length 0 gives 0. */
std::uint32_t packetCrc32 (const void* data, std::size_t length);

/** The CRC-32 of two byte runs one after the other, from the first's CRC-32 and the
    second's with its length: the runs of a packet written side by side. */
std::uint32_t packetCrc32Combined (std::uint32_t first, std::uint32_t second, std::size_t secondLength);

/** Packs the texts time, duration, key, vel and channel of each note (rel and
    expressions belong to the expressions packet). `out` is replaced. */
std::string encodeNotesPacket (const std::vector<ProjectNote>& notes, std::vector<std::uint8_t>& out);

/** Reads a notes packet back; vel and channel are present exactly when their
    text is not empty, rel and expressions stay empty. `out` is replaced. Null
    data reads as no bytes. */
std::string decodeNotesPacket (const void* data, std::size_t length, std::vector<ProjectNote>& out);

/** The note count of the header, without checking the checksum or reading any
    note; none when the data is null, shorter than 14 bytes, of another magic
    or another version. */
std::optional<std::uint32_t> notesPacketCount (const void* data, std::size_t length);

/** Packs sounding notes as a notes packet, their numbers as decimal texts.
    `out` is replaced. */
std::string encodeSoundingNotes (const std::vector<SoundingNote>& notes, std::vector<std::uint8_t>& out);

/** Reads sounding notes from a notes packet: time and duration whole and not
    negative, key 0..127, channel 0..15. `out` is replaced. */
std::string decodeSoundingNotes (const void* data, std::size_t length, std::vector<SoundingNote>& out);

} // namespace sarnik
