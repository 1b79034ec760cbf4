/*
 * Decodes the payloads of FL events into text, notes, curve points and playlist items. The size
 * functions turn a version into a record size, where 0 means that the version gives none, and the
 * readers cut the payload into slices of the size they are handed and pick fields at fixed
 * offsets. So the size or layout has to be settled first, from the version or, for playlist items,
 * from the data. Results are appended, so several payloads can add to the same pattern or project.
 * Unusual records go into a tally and do not stop the read.
 */
#include "Core/Readers/FlStudio/FlpRecords.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <cstring>

namespace sarnik
{
namespace
{
// Lets readFlText fail in a single return statement: it overwrites the error and hands back the
// empty text.
std::string failedText (const std::uint8_t* payload, std::size_t size, std::string& error)
{
    error = "Bytes " + flpHexText (payload, size);
    return {};
}
} // namespace

std::string flpHexText (const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Stops after 24 bytes, which gives at most 48 digits, and leaves no sign that more bytes
    // followed.
    for (std::size_t i = 0; i < size && i < 24; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string readFlText (const std::uint8_t* payload, std::size_t size, bool eightBit, std::string& error)
{
    // A null payload is treated as empty, whatever size came with it, so neither branch reads
    // through the pointer.
    if (payload == nullptr)
        size = 0;
    if (eightBit)
    {
        // Old projects write their names and paths in the system's code page,
        // so "é" in a sample path is one byte that the name must keep.
        const auto* zero = size > 0 ? static_cast<const std::uint8_t*> (std::memchr (payload, 0, size)) : nullptr;
        const auto length = zero != nullptr ? (std::size_t) (zero - payload) : size;
        // Only the bytes before the zero are checked, so leftovers behind the terminator cannot
        // void the text. Tabs and line breaks lie below 0x20 too and do void it.
        for (std::size_t i = 0; i < length; ++i)
            if (payload[i] < 0x20)
                return failedText (payload, size, error);
        return cp1252ToUtf8 (payload, length);
    }

    // Names in FL 20 and later often hold emoji: a pair is one character, a
    // half without its other half voids the text.
    auto decoded = decodeUtf16Le (payload, size, Utf16End::zeroUnit);
    if (!decoded.wellFormed)
        return failedText (payload, size, error);
    // The cast is needed where char is signed: the bytes of a non-ASCII character, from 0x80 up,
    // would otherwise be negative and pass for control characters.
    for (const auto c : decoded.text)
        if ((unsigned char)c < 0x20)
            return failedText (payload, size, error);
    return std::move (decoded.text);
}

std::size_t flpNoteRecordSize (const FlpVersion& version)
{
    if (version.major == 0)
        return 0;
    return version.major <= 8 ? 20 : 24;
}

// Derives the offsets from the record size, so both always belong to the same form. With 24-byte
// records, versions 9 to 11 get no release offset and version 12 and up get 18. Without a version
// the velocity offset is meaningless, but readFlpNotes returns on the record size of 0 before
// using it.
FlpNoteLayout flpNoteLayout (const FlpVersion& version)
{
    FlpNoteLayout layout;
    layout.recordSize = flpNoteRecordSize (version);
    layout.velocityOffset = layout.recordSize == 20 ? 17 : 21;
    layout.releaseOffset = layout.recordSize == 24 && version.major >= 12 ? 18 : 0;
    return layout;
}

std::size_t flpPlaylistItemSize (const FlpVersion& version)
{
    const auto major = version.major;
    if (major == 0)
        return 0;
    if (major <= 8)
        return 28;
    if (major <= 20)
        return 32;
    if (major <= 24)
        return 60;
    if (major == 25)
        return 80;
    // Only 26.0 is left without a size; 26.1 and everything after it fall through to 88.
    if (major == 26 && version.minor == 0)
        return 0;
    return 88;
}

// Tries sizes upwards, so a smaller divisor has to fail on the marker before the real size is
// reached. With four 60-byte items, 240 bytes, 40 and 48 also divide the payload and are rejected
// only if some item start lacks 0x5000. An empty payload skips the loop and gives 0. The 28-byte
// form is never found here, as the search begins at 32.
std::size_t detectFlpPlaylistItemSize (const std::uint8_t* payload, std::size_t size)
{
    for (std::size_t itemSize = 32; itemSize <= 128 && itemSize <= size; itemSize += 4)
    {
        if (size % itemSize != 0)
            continue;
        bool all = true;
        const ByteCursor items (payload, size);
        // The size divides the payload and is at least 32, so the two bytes at offset 4 always lie
        // inside it. They are the base field that readFlpPlaylistItems tests.
        for (std::size_t at = 0; at < size && all; at += itemSize)
            all = items.at (at + 4).u16le() == 0x5000;
        if (all)
            return itemSize;
    }
    return 0;
}

void readFlpNotes (const std::uint8_t* payload, std::size_t size, const FlpNoteLayout& layout, FlpPattern& pattern,
                   ReasonTally& noteFlags)
{
    const auto recordSize = layout.recordSize;
    if (recordSize == 0)
        return;
    ByteCursor list (payload, size);
    pattern.notes.reserve (pattern.notes.size() + size / recordSize);
    // Ends as soon as less than one whole record is left, so a cut-off tail gives no half-filled
    // note.
    while (list.fits (1, recordSize))
    {
        auto record = list.sub (recordSize);
        FlpNote note;
        note.position = record.u32le();
        const auto flags = record.u16le();
        note.channel = record.u16le();
        note.length = record.u32le();
        note.key = record.u8();
        // The fields up to the key are read in sequence from byte 0 to 12; velocity and release
        // are addressed from the start of the record because their place depends on the version.
        note.velocity = record.at (layout.velocityOffset).u8();
        // Offset 0 can stand for "none" because byte 0 belongs to the position.
        if (layout.releaseOffset != 0)
            note.releaseVelocity = record.at (layout.releaseOffset).u8();
        if (flags != 0x4000 && flags != 0x4008)
            tallyReason (noteFlags, std::to_string (flags));
        pattern.notes.push_back (note);
    }
}

void readFlpCurvePoints (const std::uint8_t* payload, std::size_t size, FlpPattern& pattern)
{
    ByteCursor list (payload, size);
    while (list.fits (1, 12))
    {
        auto record = list.sub (12);
        FlpCurvePoint point;
        point.position = record.u32le();
        point.kind = record.u8();
        point.param = record.u8();
        // The channel is a single byte here, while a note record holds it in two.
        point.channel = record.u8();
        point.flags = record.u8();
        point.value = record.s32le();
        pattern.curvePoints.push_back (point);
    }
}

void readFlpPlaylistItems (const std::uint8_t* payload, std::size_t size, std::size_t itemSize, FlpProject& project,
                           ReasonTally& playlistItems)
{
    // Every field read lies within the first 32 bytes; a smaller item would
    // read into its neighbour (the 28-byte form reads its offsets at 20-27).
    if (itemSize < 28)
        return;
    ByteCursor list (payload, size);
    while (list.fits (1, itemSize))
    {
        auto fields = list.sub (itemSize);
        const auto position = fields.u32le();
        const auto base = fields.u16le();
        const auto index = fields.u16le();
        const auto length = fields.u32le();
        // The 28-byte form has no mute flag read and counts as not muted.
        const bool muted = itemSize >= 32 && (fields.at (18).u16le() & 0x2000) != 0;

        // In this form the pattern number is stored counting down from 999. Low byte 230 and high
        // byte 3 make 230 + 768 = 998, which gives pattern 1. The high byte sits at 14 in 28-byte
        // items and at 13 in 32-byte ones. Such items are added as not muted and without a track.
        if (itemSize <= 32 && base == 0)
        {
            if (index == 0x5000 || index == 0x6000)
            {
                const int high = fields.at (itemSize == 28 ? 14 : 13).u8();
                project.patternItems.push_back ({position, length, 999 - (fields.at (12).u8() + 256 * high), false});
            }
            else
                tallyReason (playlistItems, "alte Form, Sockel 0");
            continue;
        }
        if (base != 0x5000)
        {
            tallyReason (playlistItems, "alte Form, Sockel " + std::to_string (base));
            continue;
        }
        // -1 marks an item whose form gives no track.
        const std::int32_t track = itemSize >= 32 ? fields.at (12).u16le() : -1;
        // One field serves both kinds of item: from 0x5000 up it is a pattern number, so 0x5003 is
        // pattern 3, and below that it is the channel of a clip.
        if (index >= 0x5000)
        {
            project.patternItems.push_back ({position, length, (std::int32_t)index - 0x5000, muted, track});
            continue;
        }
        FlpClipItem clip;
        clip.position = position;
        clip.length = length;
        clip.channel = index;
        clip.muted = muted;
        clip.trackFromBottom = track;
        // The two offsets are the last eight bytes of the 28-byte and 32-byte forms; larger items
        // keep them at 24 as well.
        fields.seek (itemSize == 28 ? 20 : 24);
        clip.startOffset = fields.f32le();
        clip.endOffset = fields.f32le();
        project.clipItems.push_back (clip);
    }
}

} // namespace sarnik
