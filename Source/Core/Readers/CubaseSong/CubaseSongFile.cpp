// Old Cubase song and arrangement files: the headers, the chunk walk to the
// S000 chunk, the searches for arrangement blocks over a bounded range of
// offsets, the master-track list and the tempo record.

#include "Core/Readers/CubaseSong/CubaseSongBlocks.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace sarnik
{
namespace
{
// Returned when the first bytes match no song signature; songUnreadable covers files that match
// one but whose contents do not parse.
const char* notSong = "keine Cubase-Songdatei";
const char* songUnreadable = "Cubase-Songdatei nicht lesbar";

// Compares by subtraction, so a huge count cannot overflow a sum, and the first test keeps size -
// at from wrapping. With size 100, at 98 and count 4, only 2 bytes remain and the answer is false.
bool fits (std::size_t size, std::uint64_t at, std::uint64_t count)
{
    return at <= size && size - at >= count;
}

bool isDigit (std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

/** The master-track list at the offset; false when it does not read. */
bool readMasterList (const std::uint8_t* bytes, std::size_t size, std::uint64_t at, std::vector<CubaseMasterEntry>& entries,
                     std::uint64_t& end)
{
    entries.clear();
    // Four zero bytes must come before the first eight-byte entry.
    if (! fits (size, at, 4) || songBe (bytes, at, 4) != 0)
        return false;
    at += 4;
    std::uint32_t lastTempo = 0, lastMeter = 0;
    bool seenTempo = false, seenMeter = false;
    while (fits (size, at, 8))
    {
        const auto position = songBe (bytes, at, 4);
        // This position marks the end of the list. The end offset is set past the whole eight-byte
        // entry, whose last four bytes are not looked at.
        if (position == 0x7FFFFFFF)
        {
            end = at + 8;
            return true;
        }
        const auto kind = bytes[at + 4];
        CubaseMasterEntry entry { position, 0, kind };
        if (kind == 1)
        {
            entry.value = songBe (bytes, at + 5, 3);
            // Tempo entries must not step backwards among themselves, and meter entries below are
            // held to the same rule separately. A tempo at 0 may therefore follow a meter at 768,
            // and equal positions pass.
            if (entry.value < 10000 || entry.value > 999000 || (seenTempo && position < lastTempo))
                return false;
            seenTempo = true;
            lastTempo = position;
        }
        else if (kind == 2)
        {
            const auto numerator = bytes[at + 6];
            const auto denominator = bytes[at + 7];
            if (bytes[at + 5] != 0 || numerator == 0
                || (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16
                    && denominator != 32)
                || (seenMeter && position < lastMeter))
                return false;
            // Both meter bytes share one number, numerator in the upper part: 6/8 becomes 6 * 256
            // + 8 = 1544.
            entry.value = (std::uint32_t) numerator * 256 + denominator;
            seenMeter = true;
            lastMeter = position;
        }
        else
            return false;
        entries.push_back (entry);
        at += 8;
    }
    // Running out of bytes before the end marker counts as a failed read, even when the entries so
    // far were valid.
    return false;
}

// Serves as a detector as well as a reader: callers try it at successive offsets, so each count
// and cross reference is checked and false means that no block starts here. The block may be
// partly filled after false and must then not be used.
bool readAtariBlock (const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, CubaseSongBlock& block)
{
    if (! fits (size, offset, 16))
        return false;
    const auto records = songBe (bytes, offset, 2);
    const auto groupEntries = songBe (bytes, offset + 2, 2);
    const auto eventBlocks = songBe (bytes, offset + 4, 2);
    const auto masterBlocks = songBe (bytes, offset + 6, 2);
    if (records < 1 || records > 4000 || masterBlocks < 1 || masterBlocks > 8)
        return false;
    // Callers reuse one block object over many offsets, so spans and entries of a failed attempt
    // have to go first.
    block = CubaseSongBlock();
    block.offset = offset;
    block.recordSize = 70;
    block.masterBlocks = (std::uint16_t) masterBlocks;
    auto at = offset + 8;
    std::uint64_t blockSum = 0;
    std::set<std::uint32_t> partReferences;
    for (std::uint32_t i = 0; i < records; ++i)
    {
        // A record is 70 bytes long, but readPartName later reads up to ten bytes from offset 70,
        // so 80 must be there.
        if (! fits (size, at, 80))
            return false;
        const auto count = songBe (bytes, at + 46, 2);
        const auto flags = bytes[at + 69];
        const bool track = count == 0xFFFF;
        std::uint64_t length = 70;
        // Only a part with both top flag bits clear carries its own 192-byte event blocks: a count
        // of 2 gives 70 + 384 = 454 bytes. With bit 0x80 set the same field holds a group number
        // instead, which is checked further down.
        if (! track && (flags & 0xC0) == 0)
        {
            length = 70 + 192ull * count;
            blockSum += count;
        }
        if (! track)
            partReferences.insert (songBe (bytes, at + 52, 2));
        block.spans.emplace_back (at, at + length);
        at += length;
    }
    for (auto& span : block.spans)
        span.second = std::min<std::uint64_t> (span.second, at);
    // The event blocks added up over the parts must equal the header's number. This rejects most
    // chance matches before the group definitions are read.
    if (blockSum != eventBlocks || ! fits (size, at, 16))
        return false;
    block.recordsEnd = at;
    at += 16;

    std::set<std::uint32_t> groupIds;
    // The header gives the entries of all group definitions together, not the number of
    // definitions. A value of 5 may be one definition with 2 entries and one with 3; as each has
    // at least one, the loop ends.
    std::uint32_t expected = groupEntries;
    while (expected > 0)
    {
        if (! fits (size, at, 30) || bytes[at + 4] != 0 || songBe (bytes, at + 8, 4) != 0x7FFFFFFF)
            return false;
        const auto entries = songBe (bytes, at + 12, 2);
        if (entries < 1 || entries > expected || ! fits (size, at + 30, 16ull * entries))
            return false;
        groupIds.insert (songBe (bytes, at + 14, 2));
        for (std::uint32_t e = 0; e < entries; ++e)
        {
            // Each group entry must name a part reference collected from the records above.
            const auto reference = songBe (bytes, at + 30 + 16ull * e + 12, 2);
            if (partReferences.count (reference) == 0)
                return false;
        }
        at += 30 + 16ull * entries;
        expected -= entries;
        ++block.groupDefinitions;
    }
    // A part flagged 0x80 must point to a group defined in this block. Track records are left out
    // because their 0xFFFF is no group number.
    for (const auto& [start, end] : block.spans)
        if (songBe (bytes, start + 46, 2) != 0xFFFF && (bytes[start + 69] & 0x80) != 0
            && groupIds.count (songBe (bytes, start + 46, 2)) == 0)
            return false;

    if (! fits (size, at, 192ull * masterBlocks))
        return false;
    std::uint64_t listEnd = 0;
    if (! readMasterList (bytes, size, at, block.masterEntries, listEnd))
        return false;
    // The end marker's position word must still lie inside the reserved master blocks. With one
    // block, 23 entries give 188 and pass, while 24 give 196 and fail.
    if (block.masterEntries.size() * 8 + 4 >= 192ull * masterBlocks)
        return false;
    // The end follows the reserved size, not the end of the list, because findTempoRecord measures
    // its distances from here.
    block.end = at + 192ull * masterBlocks;
    return true;
}

// Reads the block on the assumption that records are 96 or 192 bytes long, as the caller says. The
// header ranges are not checked here; findWindowsArrangement does that before calling.
bool readWindowsBlock (const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, std::uint32_t recordSize,
                       CubaseSongBlock& block)
{
    if (! fits (size, offset, 8))
        return false;
    const auto records = songBe (bytes, offset, 2);
    const auto masterBlocks = songBe (bytes, offset + 6, 2);
    block = CubaseSongBlock();
    block.offset = offset;
    block.recordSize = recordSize;
    block.masterBlocks = (std::uint16_t) masterBlocks;
    auto at = offset + 8;
    for (std::uint32_t i = 0; i < records; ++i)
    {
        if (! fits (size, at, 134))
            return false;
        const auto count = songBe (bytes, at + 46, 2);
        std::uint64_t length = recordSize;
        if (count == 0xFFFF)
        {
            if (! fits (size, at + 96, 4))
                return false;
            // A track record with a nonzero word at offset 96 takes up two records, so 192 bytes
            // in the 96-byte form and 384 in the other.
            if (songBe (bytes, at + 96, 4) != 0)
                length = 2ull * recordSize;
        }
        else if ((bytes[at + 69] & 0x40) == 0)
            length = recordSize + 192ull * count;
        block.spans.emplace_back (at, at + length);
        at += length;
    }
    for (auto& span : block.spans)
        span.second = std::min<std::uint64_t> (span.second, at);
    block.recordsEnd = at;
    std::uint64_t listEnd = 0;
    if (! readMasterList (bytes, size, at + 16, block.masterEntries, listEnd))
        return false;
    block.end = listEnd;
    // Up to 8 master blocks the list length is not compared with the header. Above that the list
    // must fit the reserved space, since readWindowsSong then uses that space to step over it.
    return masterBlocks <= 8 || block.masterEntries.size() * 8 + 4 < 192ull * masterBlocks;
}

// Decides between the two record sizes when both read. Tracks and parts flagged 0x40 are skipped,
// as they hold no events of their own, and a single unreadable part rules the size out.
bool partEventsReadable (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block)
{
    for (const auto& [start, end] : block.spans)
    {
        if (songBe (bytes, start + 46, 2) == 0xFFFF || (bytes[start + 69] & 0x40) != 0)
            continue;
        if (! readPartEvents (bytes, size, start, end, block.recordSize == 192, false).ok)
            return false;
    }
    return true;
}

enum class Search
{
    found,
    // Both record sizes read, events included, so neither can be preferred. Callers treat this
    // like none.
    ambiguous,
    none
};

Search findWindowsArrangement (const std::uint8_t* bytes, std::size_t size, std::uint64_t from, std::uint64_t to,
                               CubaseSongBlock& result)
{
    // The upper bound limits only where a block may start; the block itself may reach beyond it. A
    // range from 0 to 1 thus tests offset 0 alone.
    for (auto at = from; at < to && fits (size, at, 8); ++at)
    {
        const auto records = songBe (bytes, at, 2);
        const auto masterBlocks = songBe (bytes, at + 6, 2);
        // These cheap header tests come first because two full block reads follow for each offset
        // that passes.
        if (records < 1 || records > 4000 || bytes[at + 2] != 0 || bytes[at + 3] != 0 || masterBlocks < 1
            || masterBlocks > 4000)
            continue;
        CubaseSongBlock small, large;
        const bool smallRead = readWindowsBlock (bytes, size, at, 96, small);
        const bool largeRead = readWindowsBlock (bytes, size, at, 192, large);
        std::vector<CubaseSongBlock*> kept;
        // The events are read only to settle a tie. If neither size survives, the search goes on
        // at the next offset.
        if (smallRead && largeRead)
        {
            if (partEventsReadable (bytes, size, small))
                kept.push_back (&small);
            if (partEventsReadable (bytes, size, large))
                kept.push_back (&large);
        }
        else if (smallRead)
            kept.push_back (&small);
        else if (largeRead)
            kept.push_back (&large);
        if (kept.size() == 2)
            return Search::ambiguous;
        if (kept.size() == 1)
        {
            result = std::move (*kept[0]);
            return Search::found;
        }
    }
    return Search::none;
}

/** The offset just past the S000 chunk when the walk from the start reaches it. */
std::optional<std::uint64_t> walkChunks (const std::uint8_t* bytes, std::size_t size, std::uint64_t at)
{
    // A chunk has a ten-byte head: a four-character tag ending in two digits, a two-byte count and
    // a four-byte element size. Three elements of 20 bytes make 10 + 60 = 70 bytes. Each step
    // moves at least ten bytes, so the walk ends even with empty chunks.
    while (fits (size, at, 10) && isDigit (bytes[at + 2]) && isDigit (bytes[at + 3]))
    {
        const auto count = songBe (bytes, at + 4, 2);
        const auto elementSize = songBe (bytes, at + 6, 4);
        const auto length = 10ull + (std::uint64_t) count * elementSize;
        if (! fits (size, at, length))
            return std::nullopt;
        const bool s000 = std::memcmp (bytes + at, "S000", 4) == 0;
        at += length;
        if (s000)
            return at;
    }
    return std::nullopt;
}

// Tries the usual chunk start at 222 first, then looks for a tag of the S1 or S2 kind within the
// first 8192 bytes and walks from there. The flag tells which way worked, and readWindowsSong
// searches a shorter range when the direct walk did.
std::optional<std::uint64_t> walkSongChunks (const std::uint8_t* bytes, std::size_t size, bool& fromStart)
{
    fromStart = false;
    if (const auto found = walkChunks (bytes, size, 222))
    {
        fromStart = true;
        return found;
    }
    const auto limit = std::min<std::uint64_t> (size, 8192);
    for (std::uint64_t at = 222; at + 4 <= limit; ++at)
        if (bytes[at] == 'S' && (bytes[at + 1] == '1' || bytes[at + 1] == '2') && isDigit (bytes[at + 2])
            && isDigit (bytes[at + 3]))
            if (const auto found = walkChunks (bytes, size, at))
                return found;
    return std::nullopt;
}

// The record is addressed backwards from p: a flag byte 19 before it and the four-byte tempo 18
// before it. A tempo outside 30000 to 250000 is left unset, though the master flag is still taken.
void takeTempoRecord (const std::uint8_t* bytes, std::size_t size, std::uint64_t p, CubaseSong& song)
{
    if (p < 19)
        return;
    song.tempoRecordMasterOn = (bytes[p - 19] & 0x02) != 0;
    if (p - 18 + 4 <= size)
    {
        const auto value = songBe (bytes, p - 18, 4);
        if (value >= 30000 && value <= 250000)
            song.tempoRecordValue = value;
    }
}

/** Step T: the tempo record behind the first block. */
void findTempoRecord (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block, bool songMode,
                      CubaseSong& song)
{
    const auto maxK = block.groupDefinitions == 0 ? 0 : 1536;
    // Group definitions in the block allow nine shifts from 0 to 1536; without them only shift 0
    // is tried. For a block ending at 10000 the first candidates are 10586 and 10394, and the
    // first match wins.
    for (std::uint64_t k = 0; k <= (std::uint64_t) maxK; k += 192)
        for (const std::uint64_t distance : { 586ull, 394ull })
        {
            const auto p = block.end + k + distance;
            if (p > size)
                continue;
            // In a song the candidate must repeat the four tempo bytes of the header at 162; in an
            // arrangement file it must fall exactly on the end of the file.
            const bool match = songMode ? p >= 18 && size >= 166 && p - 18 + 4 <= size
                                              && std::memcmp (bytes + p - 18, bytes + 162, 4) == 0
                                        : p == size;
            if (match)
            {
                takeTempoRecord (bytes, size, p, song);
                return;
            }
        }
    // An arrangement file without an exact match still takes the record from its end, provided 20
    // to 16384 bytes, an even number, follow the block.
    if (! songMode && size >= block.end + 20 && size <= block.end + 16384 && (size - block.end) % 2 == 0)
        takeTempoRecord (bytes, size, size, song);
}

// Lets the parts vote on whether their parameter fields can be used. Parts with a zero word at
// offset 16 abstain, and more than half of the others need a zero first byte: 3 of 5 is enough, 2
// of 4 is not, and no votes means no.
void decidePartParameters (const std::uint8_t* bytes, const std::vector<CubaseSongBlock>& blocks, CubaseSong& song)
{
    std::int64_t counted = 0, zeroHigh = 0;
    for (const auto& block : blocks)
        for (const auto& [start, end] : block.spans)
        {
            if (songBe (bytes, start + 46, 2) == 0xFFFF || songBe (bytes, start + 16, 4) == 0)
                continue;
            ++counted;
            if (bytes[start + 16] == 0)
                ++zeroHigh;
        }
    song.hasPartParameters = zeroHigh * 2 > counted;
}

CubaseSongResult readAtariSong (const std::uint8_t* bytes, std::size_t size, bool songMode, std::uint64_t start,
                                bool searchFurther)
{
    CubaseSongResult result;
    CubaseSongBlock block;
    bool found = false;
    // A song may have its first block up to 16383 bytes past the start; an arrangement file is
    // tested at the start only.
    for (auto at = start; at < size && at <= start + (songMode ? 16383 : 0); ++at)
        if (readAtariBlock (bytes, size, at, block))
        {
            found = true;
            break;
        }
    if (! found)
    {
        // The empty text is not shown to anyone: parseCubaseArrFile goes on to the Windows form
        // when no song comes back.
        result.error = songMode ? songUnreadable : "";
        return result;
    }
    CubaseSong song;
    song.ticksPerQuarter = 192;
    song.form = 70;
    // Must be set before the arrangements are built, because the record reader takes delay,
    // transpose and the like only when it is true.
    song.hasPartParameters = true;
    // Has to run before the loop, which replaces the first block with later ones.
    findTempoRecord (bytes, size, block, songMode, song);
    while (true)
    {
        song.arrangements.push_back (buildAtariArrangement (bytes, size, block, song));
        if (! searchFurther)
            break;
        CubaseSongBlock next;
        bool more = false;
        // 394 is the shorter of the two tempo record distances, so the search for the next block
        // starts no earlier than that record's nearest end.
        for (auto at = block.end + 394; at < size && at <= block.end + 16384; ++at)
            if (readAtariBlock (bytes, size, at, next))
            {
                more = true;
                break;
            }
        if (! more)
            break;
        block = std::move (next);
    }
    result.song = std::move (song);
    return result;
}

CubaseSongResult readWindowsSong (const std::uint8_t* bytes, std::size_t size)
{
    CubaseSongResult result;
    bool fromStart = false;
    const auto data = walkSongChunks (bytes, size, fromStart);
    if (! data)
    {
        result.error = songUnreadable;
        return result;
    }
    CubaseSongBlock block;
    const auto to = std::min<std::uint64_t> (size, *data + (fromStart ? 4096 : 16384));
    if (findWindowsArrangement (bytes, size, *data, to, block) != Search::found)
    {
        result.error = songUnreadable;
        return result;
    }
    // All blocks are collected before any is built, since the vote on part parameters runs over
    // the whole song.
    std::vector<CubaseSongBlock> blocks;
    const auto recordSize = block.recordSize;
    while (true)
    {
        blocks.push_back (block);
        // Continues at the end marker of the master list: 16 bytes, the 4 zero bytes, then 8 per
        // entry. With records ending at 1000 and 5 entries that is 1060. Above 8 master blocks the
        // whole reserved space is skipped, so 9 blocks lead to 1000 + 16 + 1728 = 2744.
        auto from = block.recordsEnd + 20 + block.masterEntries.size() * 8;
        if (block.masterBlocks > 8)
            from = std::max<std::uint64_t> (from, block.recordsEnd + 16 + 192ull * block.masterBlocks);
        CubaseSongBlock next;
        // One song keeps one record size, as form and ticks per quarter are set once for all its
        // arrangements. A block of the other size ends the list.
        if (findWindowsArrangement (bytes, size, from, size, next) != Search::found || next.recordSize != recordSize)
            break;
        block = std::move (next);
    }
    CubaseSong song;
    song.form = (std::uint16_t) recordSize;
    song.ticksPerQuarter = recordSize == 96 ? 384 : 15360;
    song.hasPartParameters = false;
    if (recordSize == 96)
        decidePartParameters (bytes, blocks, song);
    for (const auto& kept : blocks)
        song.arrangements.push_back (buildWindowsArrangement (bytes, size, kept, song));
    // Reading up to offset 166 relies on the size test in parseCubaseSongFile.
    song.headerTempo = songBe (bytes, 162, 4);
    song.masterTrackMode = bytes[146];
    result.song = std::move (song);
    return result;
}
} // namespace

CubaseSongResult parseCubaseSongFile (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    CubaseSongResult result;
    if (bytes == nullptr || size < 8)
    {
        result.error = notSong;
        return result;
    }
    const bool atari = bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 6
                       && ((bytes[3] == 0x48 && bytes[7] == 2) || (bytes[3] == 0x46 && bytes[7] == 0));
    // The length is given explicitly because the signature contains zero bytes, at which a string
    // comparison would stop.
    const bool windows = std::memcmp (bytes, "\0\0\0\x48\0\0\x06\x04", 8) == 0;
    if (atari)
    {
        bool fromStart = false;
        const auto start = walkSongChunks (bytes, size, fromStart);
        if (! start)
        {
            result.error = songUnreadable;
            return result;
        }
        return readAtariSong (bytes, size, true, *start, true);
    }
    // A Windows song names its tempo at offset 162 and its master mode at 146.
    if (windows && size >= 166)
        return readWindowsSong (bytes, size);
    // A Windows signature in a file under 166 bytes is reported as an unreadable song, not as a
    // foreign file.
    result.error = windows ? songUnreadable : notSong;
    return result;
}

CubaseSongResult parseCubaseArrFile (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    CubaseSongResult result;
    if (bytes == nullptr || size < 16)
    {
        result.error = "keine Cubase-ARR-Datei";
        return result;
    }
    // No signature is tested here, so the contents decide: first an Atari block at offset 0, then
    // a Windows block there with 96-byte records.
    auto atari = readAtariSong (bytes, size, false, 0, false);
    if (atari.song)
        return atari;

    CubaseSongBlock block;
    if (findWindowsArrangement (bytes, size, 0, 1, block) == Search::found && block.recordSize == 96)
    {
        CubaseSong song;
        song.form = 96;
        song.ticksPerQuarter = 384;
        decidePartParameters (bytes, { block }, song);
        song.arrangements.push_back (buildWindowsArrangement (bytes, size, block, song));
        // Taking off the master blocks leaves 16 bytes plus one of the tempo record distances: 16
        // + 394 = 410 or 16 + 586 = 602. With records ending at 1000, one master block and 1602
        // bytes, 1410 - 1000 gives 410. The minimum keeps the subtraction from wrapping.
        const auto beyond = size - std::min<std::uint64_t> (size, 192ull * block.masterBlocks);
        if (song.hasPartParameters && beyond >= block.recordsEnd
            && (beyond - block.recordsEnd == 410 || beyond - block.recordsEnd == 602))
            takeTempoRecord (bytes, size, size, song);
        result.song = std::move (song);
        return result;
    }
    result.error = "Cubase-ARR-Datei nicht lesbar";
    return result;
}

} // namespace sarnik
