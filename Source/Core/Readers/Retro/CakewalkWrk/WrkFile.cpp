/*
 * Reads the bytes in two passes. readWrkHeader checks the signature and cuts the data into a chunk
 * list, giving up on the whole file if the chain breaks; parseWrkFile then hands each chunk to
 * WrkChunkWalk, which fills the WrkFile. Note lists go through readWrkEvents, which accepts a list
 * whole or not at all. Only after the last chunk can finish tell whether the song is usable and
 * whether the older tempo and meter tables stand in, so it is called last and once.
 */
#include "Core/Readers/Retro/CakewalkWrk/WrkFile.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Windows1252.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
// A name made only of 0xFF bytes counts as no name. So does one of length 0, since all_of holds
// for an empty range.
std::string nameText (const std::uint8_t* bytes, std::size_t length)
{
    if (std::all_of (bytes, bytes + length, [] (std::uint8_t b) { return b == 0xFF; }))
        return {};
    return cp1252ToUtf8 (bytes, length);
}

/** The records of a table chunk: a 16-bit count and records of one size filling the chunk exactly. */
bool tableFits (const ByteCursor& chunk, std::size_t recordSize, std::size_t& count)
{
    const auto length = chunk.size();
    if (length < 2)
        return false;
    // Two records of 18 bytes need exactly 2 * 18 + 2 = 38 bytes; spare bytes at the end reject
    // the table as well.
    count = chunk.at (0).u16le();
    return count <= (length - 2) / recordSize && length == count * recordSize + 2;
}

/** One chunk: its bytes for the single-byte fields and a cursor over them for the numbers. */
struct WrkChunkBytes
{
    std::uint8_t id;
    // Points into the caller's buffer and owns nothing, so it must not outlive that buffer.
    const std::uint8_t* c;
    std::size_t n;
    ByteCursor numbers;

    // Neither accessor compares the position with n; the steps do that before they ask.
    std::uint16_t u16 (std::size_t at) const { return numbers.at (at).u16le(); }
    std::uint32_t u32 (std::size_t at) const { return numbers.at (at).u32le(); }
};

/** The walk over the chunks, one named step per kind, and what the steps learn on the way. */
class WrkChunkWalk
{
public:
    explicit WrkChunkWalk (WrkFile& target) : file (target) {}

    void read (const WrkChunkBytes& chunk)
    {
        switch (chunk.id)
        {
            case 1: readOldTrack (chunk); break;
            case 36: readTrack (chunk); break;
            case 2:
            case 18:
            case 45: readStream (chunk); break;
            case 49: readSegmentOrCopy (chunk); break;
            case 15:
            case 4: readTempos (chunk); break;
            case 23:
            case 5: readMeters (chunk); break;
            case 9:
            case 12:
            case 27: readTrackPlacement (chunk); break;
            case 10: readResolution (chunk); break;
            case 21: ++file.markerChunks; break;
            case 6:
            case 20:
            case 44: ++file.sysexChunks; break;
            case 74: readSoftware (chunk); break;
            default: break;
        }
    }

    /** The failure text once every chunk was read, or empty; the older tables fill in for missing newer ones. */
    std::string finish()
    {
        const auto hasNotes = [] (const auto& lists)
        { return std::any_of (lists.begin(), lists.end(), [] (const auto& list) { return ! list.notes.empty(); }); };
        // Copies are not asked: without a track record or a note in a stream or segment the file
        // is refused.
        if (! tracksRead && ! hasNotes (file.streams) && ! hasNotes (file.segments))
            return "keine Spuren, nur SysEx";
        // A file without a resolution chunk is read with 120, but a chunk that is too short or
        // holds 0 fails the file.
        if (! resolutionMet)
        {
            file.resolution = 120;
            file.resolutionAssumed = true;
        }
        else if (resolutionMissing || file.resolution == 0)
            return "Aufl\xC3\xB6sung fehlt";
        // The flags tell that a newer chunk was met, not that its table was readable. A newer
        // table that does not fit therefore leaves the list empty and does not bring back the
        // older one.
        if (! newTempoMet)
            file.tempos = std::move (oldTempos);
        if (! newMeterMet)
            file.meters = std::move (oldMeters);
        return {};
    }

private:
    /** Version-3 files of the older programs still hold their tracks in this form. */
    void readOldTrack (const WrkChunkBytes& chunk)
    {
        const auto* c = chunk.c;
        const auto n = chunk.n;
        if (n <= 2)
            return;
        // Two texts with a length byte each follow the number, then at least five bytes. Each
        // check covers the next bytes before they are read, and keeps the unsigned subtraction
        // after it from wrapping.
        const std::size_t f = c[2];
        if (n - 3 < f + 1)
            return;
        const std::size_t s = c[3 + f];
        if (n - (4 + f) < s + 5)
            return;
        WrkTrack track;
        track.number = chunk.u16 (0);
        const auto first = nameText (c + 3, f);
        const auto second = nameText (c + 4 + f, s);
        track.name = ! first.empty() && ! second.empty() ? first + " | " + second : first.empty() ? second : first;
        // With texts of 5 and 3 bytes, q is 12 and the flag byte is c[16], so the chunk needs 17
        // bytes.
        const auto q = 4 + f + s;
        // 0xFF leaves the channel unset, so notes keep their own; otherwise the low four bits give
        // 0 to 15.
        if (c[q] != 0xFF)
            track.channel = c[q] & 0x0F;
        // The cast makes the byte signed: 0xF4 becomes -12.
        track.keyOffset = (std::int8_t) c[q + 1];
        track.velocityOffset = (std::int8_t) c[q + 2];
        track.muted = (c[q + 4] & 2) != 0;
        track.loop = (c[q + 4] & 4) != 0;
        file.tracks.push_back (std::move (track));
        tracksRead = true;
    }

    void readTrack (const WrkChunkBytes& chunk)
    {
        const auto* c = chunk.c;
        const auto n = chunk.n;
        if (file.version != 3 || n <= 2)
            return;
        const std::size_t nameLength = c[2];
        if (n < nameLength + 3 || n - (nameLength + 3) < 20)
            return;
        // b is the first byte after the name. A 4-byte name gives b = 7, so the mute byte is
        // c[26], the last of the 20 bytes asked for above.
        const auto b = 3 + nameLength;
        WrkTrack track;
        track.number = chunk.u16 (0);
        track.name = nameText (c + 3, nameLength);
        track.keyOffset = (std::int8_t) c[b + 8];
        track.velocityOffset = (std::int8_t) c[b + 9];
        if (c[b + 18] != 0xFF)
            track.channel = c[b + 18] & 0x0F;
        track.muted = c[b + 19] != 0;
        file.tracks.push_back (std::move (track));
        tracksRead = true;
    }

    // An incomplete list is counted and still stored, its notes already emptied by readWrkEvents;
    // convertWrkFile skips it. Lyrics met before the break stay counted.
    void addStream (std::uint16_t track, const std::uint8_t* events, std::size_t size, std::uint64_t count, bool fixed)
    {
        auto read = readWrkEvents (events, size, count, fixed);
        file.lyricEvents += read.lyrics;
        if (! read.complete)
            ++file.damagedCount;
        file.streams.push_back ({ track, read.complete, read.firstTime, std::move (read.notes) });
    }

    /** The fixed events of the oldest form (2), the counted ones (18) and the named ones (45). */
    void readStream (const WrkChunkBytes& chunk)
    {
        const auto* c = chunk.c;
        const auto n = chunk.n;
        if (chunk.id == 2)
        {
            if (n < 4)
                ++file.damagedCount;
            else
                addStream (chunk.u16 (0), c + 4, n - 4, chunk.u16 (2), true);
        }
        else if (chunk.id == 18)
        {
            if (n < 6)
                ++file.damagedCount;
            else
                addStream (chunk.u16 (0), c + 6, n - 6, chunk.u32 (2), false);
        }
        else
        {
            // The name and the four count bytes must fit into what follows the first three bytes.
            // A name of 8 bytes puts the count at 11 and the events at 15.
            if (n < 3 || n - 3 < (std::size_t) c[2] + 4)
            {
                ++file.damagedCount;
                return;
            }
            const std::size_t nameLength = c[2];
            addStream (chunk.u16 (0), c + 7 + nameLength, n - 7 - nameLength, chunk.u32 (3 + nameLength), false);
        }
    }

    /** A copy of a segment is 14 bytes; anything longer is a segment with its events. */
    void readSegmentOrCopy (const WrkChunkBytes& chunk)
    {
        const auto* c = chunk.c;
        const auto n = chunk.n;
        // The length alone decides, because a segment with an empty name already needs 35 + 4 = 39
        // bytes.
        if (n == 14)
        {
            if (chunk.u32 (10) != 0)
                ++file.damagedCount;
            else
                file.copies.push_back ({ chunk.u16 (0), chunk.u32 (2), chunk.u32 (6) });
            return;
        }
        if (n < 39)
        {
            ++file.damagedCount;
            return;
        }
        const std::size_t nameLength = c[14];
        // e is where the event count stands, past the name and 20 bytes that are not read.
        const auto e = 35 + nameLength;
        if (n < e + 4)
        {
            ++file.damagedCount;
            return;
        }
        auto read = readWrkEvents (c + e + 4, n - e - 4, chunk.u32 (e), false);
        file.lyricEvents += read.lyrics;
        if (! read.complete)
            ++file.damagedCount;
        file.segments.push_back ({ chunk.u16 (0), chunk.u32 (2), chunk.u32 (6), nameText (c + 15, nameLength),
                                   read.complete, std::move (read.notes) });
    }

    /** The newer table (15) wins over the older one (4), whose tempos are in whole beats per minute. */
    void readTempos (const WrkChunkBytes& chunk)
    {
        // Older chunks after this one are ignored, and those met earlier wait in oldTempos for
        // finish, so it does not matter which kind comes first.
        if (chunk.id == 15)
            newTempoMet = true;
        else if (newTempoMet)
            return;
        std::size_t count = 0;
        if (! tableFits (chunk.numbers, 18, count))
            return;
        auto& list = chunk.id == 15 ? file.tempos : oldTempos;
        for (std::size_t r = 0; r < count; ++r)
        {
            const auto record = 2 + 18 * r;
            // Held in 32 bits because of the factor: 120 becomes 12000, but 65535 * 100 would not
            // fit in 16 bits.
            const std::uint32_t tempo = chunk.u16 (record + 8);
            list.push_back ({ chunk.u32 (record), chunk.id == 15 ? tempo : tempo * 100 });
        }
    }

    /** The newer table (23, with the key) wins over the older one (5). */
    void readMeters (const WrkChunkBytes& chunk)
    {
        if (chunk.id == 23)
            newMeterMet = true;
        else if (newMeterMet)
            return;
        // The older record has its measure at byte 4 and carries no key, which therefore stays
        // unset.
        const std::size_t recordSize = chunk.id == 23 ? 5 : 12;
        std::size_t count = 0;
        if (! tableFits (chunk.numbers, recordSize, count))
            return;
        for (std::size_t r = 0; r < count; ++r)
        {
            const auto at = 2 + recordSize * r;
            const auto* record = chunk.c + at;
            if (chunk.id == 23)
                file.meters.push_back ({ chunk.u16 (at), record[2], record[3], (std::int8_t) record[4] });
            else
                oldMeters.push_back ({ chunk.u16 (at + 4), record[6], record[7], std::nullopt });
        }
    }

    /** Track offsets in 16 bits (9) and 32 bits (27), and track repeats (12). */
    void readTrackPlacement (const WrkChunkBytes& chunk)
    {
        const auto n = chunk.n;
        if (chunk.id == 27)
        {
            if (n == 0 || n % 6 != 0)
                return;
            // Zero offsets are left out, so a 0 beside a real offset is no conflict in
            // wrkTrackOffsets.
            for (std::size_t r = 0; r < n; r += 6)
                if (const auto offset = (std::int32_t) chunk.u32 (r + 2); offset != 0)
                    file.trackOffsets.push_back ({ chunk.u16 (r), offset });
            return;
        }
        if (n == 0 || n % 4 != 0)
            return;
        for (std::size_t r = 0; r < n; r += 4)
        {
            const auto value = (std::int16_t) chunk.u16 (r + 2);
            if (value == 0)
                continue;
            if (chunk.id == 9)
                file.trackOffsets.push_back ({ chunk.u16 (r), value });
            else
                file.trackRepeats.push_back ({ chunk.u16 (r), value });
        }
    }

    // Of several such chunks the last value stands, but a single one that is too short marks the
    // resolution as missing for good.
    void readResolution (const WrkChunkBytes& chunk)
    {
        resolutionMet = true;
        if (chunk.n >= 2)
            file.resolution = chunk.u16 (0);
        else
            resolutionMissing = true;
    }

    void readSoftware (const WrkChunkBytes& chunk)
    {
        const auto* c = chunk.c;
        if (chunk.n >= 1 && chunk.n >= 1 + (std::size_t) c[0])
            file.softwareText = cp1252ToUtf8 (c + 1, c[0]);
    }

    WrkFile& file;
    bool tracksRead = false;
    bool newTempoMet = false;
    bool newMeterMet = false;
    bool resolutionMet = false;
    bool resolutionMissing = false;
    // Filled from the older chunks and moved into the file by finish only when no newer one was
    // met.
    std::vector<WrkTempo> oldTempos;
    std::vector<WrkMeter> oldMeters;
};
} // namespace

// An event starts with a 24-bit time and a status byte, which in the variable form decides the
// length. The list is complete only when the declared count ends exactly at the last byte: two
// notes need 16 bytes, and 15 or 17 make it incomplete. An unknown status ends the loop, because
// without a length the next event cannot be found.
WrkEvents readWrkEvents (const std::uint8_t* bytes, std::size_t length, std::uint64_t declared, bool fixedForm)
{
    WrkEvents events;
    const ByteCursor stream (bytes, length);
    std::size_t p = 0;
    std::uint64_t read = 0;
    while (read < declared)
    {
        const auto left = length - p;
        // Held in 64 bits, so that a 32-bit length from the data plus its fixed part cannot wrap
        // and pass the comparison with what is left.
        std::uint64_t size = 8;
        if (fixedForm)
        {
            if (left < 8)
                break;
        }
        else
        {
            if (left < 4)
                break;
            const auto status = bytes[p + 3];
            if (status >= 0x90 && status <= 0x9F)
                size = 8;
            else if ((status >= 0xA0 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF))
                size = 6; // poly pressure and controllers carry two data bytes, as pitch wheel does
            else if (status >= 0xC0 && status <= 0xDF)
                size = 5;
            else if (status == 2 || status == 3 || status == 7)
            {
                if (left < 8)
                    break;
                // A status 3 event that announces 5 bytes takes 8 + 5 = 13.
                size = (status == 7 ? 21u : 8u) + (std::uint64_t) stream.at (p + 4).u32le();
            }
            else if (status == 5)
            {
                if (left < 10)
                    break;
                size = 10 + (std::uint64_t) stream.at (p + 6).u32le();
            }
            else if (status == 6)
                size = 12;
            else if (status == 8)
            {
                if (left < 6)
                    break;
                size = 6 + (std::uint64_t) stream.at (p + 4).u16le();
            }
            else
                break;
            if (size > left)
                break;
        }

        const auto* event = bytes + p;
        const std::uint32_t time = stream.at (p).u24le();
        // The time of the first event of whatever kind, not the smallest one. It is kept even if
        // the list turns out incomplete.
        if (! events.firstTime.has_value())
            events.firstTime = time;
        const auto status = event[3];
        if (status >= 0x90 && status <= 0x9F)
            events.notes.push_back ({ time, (std::uint8_t) (status & 0x0F), event[4], event[5], stream.at (p + 6).u16le() });
        else if (! fixedForm && status == 3)
            ++events.lyrics;
        p += (std::size_t) size;
        ++read;
    }
    events.complete = read == declared && p == length;
    if (! events.complete)
        events.notes.clear();
    return events;
}

WrkHeader readWrkHeader (const void* data, std::size_t length)
{
    WrkHeader header;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || length < 11 || std::memcmp (bytes, "CAKEWALK", 8) != 0 || bytes[8] != 0x1A || bytes[9] != 0)
    {
        header.error = "kein Cakewalk-Kopf";
        return header;
    }
    if (bytes[10] != 2 && bytes[10] != 3)
    {
        header.error = "Dateiversion unbekannt";
        return header;
    }
    header.version = bytes[10];
    std::size_t at = 11;
    // Only the id 0xFF ends the stream well. Running out of bytes first, or a length past the end,
    // drops the chunks gathered so far.
    while (at < length)
    {
        if (bytes[at] == 0xFF)
            return header;
        if (length - at < 5)
            break;
        const auto chunkLength = ByteCursor (bytes, length).at (at + 1).u32le();
        // The check above guarantees the five header bytes, so the subtraction cannot wrap, and no
        // sum with the stated length can overflow.
        if (chunkLength > length - at - 5)
            break;
        // A chunk at 11 with 14 data bytes has its data at 16 and is followed by the next chunk at
        // 30.
        header.chunks.push_back ({ bytes[at], at + 5, chunkLength });
        at += 5 + chunkLength;
    }
    header.chunks.clear();
    header.error = "Blockstrom kaputt";
    return header;
}

WrkParseResult parseWrkFile (const void* data, std::size_t length)
{
    WrkParseResult result;
    const auto header = readWrkHeader (data, length);
    if (! header.error.empty())
    {
        result.error = header.error;
        return result;
    }
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // Needed before the walk, as readTrack asks for the version.
    result.file.version = header.version;
    WrkChunkWalk walk (result.file);
    for (const auto& chunk : header.chunks)
        walk.read ({ chunk.id, bytes + chunk.start, chunk.length, ByteCursor (bytes + chunk.start, chunk.length) });
    // On failure the file keeps what was read so far, so a caller has to look at ok first.
    result.error = walk.finish();
    result.ok = result.error.empty();
    return result;
}

} // namespace sarnik
