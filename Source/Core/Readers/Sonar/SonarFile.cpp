/*
 * Turns the raw bytes of a Sonar project into a SonarProject. The file is a tree of blocks, and
 * readSonarBlock is the shared gate that checks a block's size against its surroundings before its
 * contents are read. parseSonarProject proves the outer frame first, then picks one of two
 * layouts: one with an index of block positions, and one with a single block that is scanned byte
 * by byte. Time base comes before tracks, and tracks before devices and mixer values, because the
 * later steps use the earlier results. Broken structure fails the whole parse, while a missing or
 * ambiguous tempo, meter or marker block only leaves that part unset or flagged.
 */
#include "Core/Readers/Sonar/SonarFile.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Latin1.h"
#include "Core/Readers/Sonar/SonarPlugins.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace sarnik
{
namespace
{
// Reported while the outer frame and signature are still unproven. From the header block onwards a
// fault is reported as a corrupt tree instead.
const std::string notSonar = "not a Cakewalk Sonar project";
const std::string corrupt = "corrupt Sonar block tree";

// The upper 16 bits of a kind are its family, so 0x10120000 belongs to family 0x1012. Some checks
// below compare the whole kind and others only the family.
constexpr std::uint32_t singleBlockRoot = 0x10000001;
constexpr std::uint32_t indexedChild = 0x10000002;
constexpr std::uint32_t timeBaseKind = 0x00010001;
constexpr std::uint32_t tempoMapKind = 0x10120000;
constexpr std::uint32_t meterMapKind = 0x100D0000;
constexpr std::uint32_t markerKind = 0x100C0000;
constexpr std::uint32_t eventListKind = 0x10100000;
constexpr std::uint32_t trackObjectKind = 0x10030000;

// Little-endian and without a bounds check: the caller must know that two bytes exist at the
// position.
std::uint16_t u16At (const std::uint8_t* bytes, std::uint64_t position)
{
    return (std::uint16_t) (bytes[position] | (bytes[position + 1] << 8));
}

// Compares exactly four bytes, so the text must have at least four characters. findSonarBytes
// reports a miss as the end of its range, which becomes nullopt here.
std::optional<std::uint64_t> findText (const std::vector<std::uint8_t>& bytes, const char* text)
{
    const auto found = findSonarBytes (bytes.data(), 0, bytes.size(), text, 4);
    if (found == bytes.size())
        return std::nullopt;
    return found;
}

/** The kind's four bytes as stored. */
std::array<std::uint8_t, 4> kindBytes (std::uint32_t kind)
{
    // Low byte first, as in the file: 0x10120000 gives 00 00 12 10, which puts the family in the
    // last two bytes.
    return {(std::uint8_t)kind, (std::uint8_t) (kind >> 8), (std::uint8_t) (kind >> 16), (std::uint8_t) (kind >> 24)};
}

/** The tempo map at the block, when every fixed word and entry holds. */
bool readTempoMap (const std::uint8_t* bytes, const SonarBlock& block, SonarProject& project)
{
    // The fixed words are read before the size is checked, so the caller must pass a block of at
    // least 40 bytes.
    const auto p = block.position;
    const auto count = sonarU32 (bytes, p + 36);
    const auto word16 = sonarU32 (bytes, p + 16);
    const auto word20 = sonarU32 (bytes, p + 20);
    // The size must match the entry count exactly, at 8 bytes per entry after 40 fixed ones: two
    // entries need 56 bytes. The product is taken in 64 bits, so a huge count cannot wrap round to
    // a matching size.
    if (sonarU32 (bytes, p + 12) != 3 || (word16 != 0 && word16 != 90) || word20 > 2 ||
        sonarU32 (bytes, p + 24) != 32 || sonarU32 (bytes, p + 28) != 64 || sonarU32 (bytes, p + 32) != 128 ||
        count == 0 || block.size != 40 + 8 * (std::uint64_t)count)
        return false;
    bool changes = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto tempo = sonarU32 (bytes, p + 40 + 8 * (std::uint64_t)i);
        const auto time = sonarU32 (bytes, p + 44 + 8 * (std::uint64_t)i);
        // The first entry must lie at time 0, so that a tempo is defined from the start. A tempo
        // of zero is refused anywhere.
        if (tempo == 0 || (i == 0 && time != 0))
            return false;
        if (i > 0)
        {
            // Times must rise strictly, so two entries at the same time reject the map.
            if (time <= sonarU32 (bytes, p + 44 + 8 * (std::uint64_t) (i - 1)))
                return false;
            // Several entries with the same tempo do not count as a change.
            changes = changes || tempo != sonarU32 (bytes, p + 40 + 8 * (std::uint64_t) (i - 1));
        }
    }
    // The project is written only after every entry has passed, so a rejected map leaves no
    // half-filled tempo behind.
    project.tempoFound = true;
    project.tempoCount = count;
    project.firstTempo = sonarU32 (bytes, p + 40);
    project.tempoChanges = changes;
    return true;
}

// Reads the meter map under the same terms as the tempo map: exact size, strictly rising
// positions, and nothing stored until all entries hold.
bool readMeterMap (const std::uint8_t* bytes, const SonarBlock& block, SonarProject& project)
{
    const auto p = block.position;
    if (block.size < 16)
        return false;
    const auto count = sonarU32 (bytes, p + 12);
    // Entries take 7 bytes after 16 fixed ones, so two entries need a block of 30 bytes. The
    // seventh byte of an entry is not read.
    if (count == 0 || block.size != 16 + 7 * (std::uint64_t)count)
        return false;
    bool changes = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto e = p + 16 + 7 * (std::uint64_t)i;
        const auto measure = sonarU32 (bytes, e);
        const auto numerator = bytes[e + 4];
        const auto exponent = bytes[e + 5];
        // Measures count from 1, and the first entry must sit there. Since a numerator of 0 is
        // refused, parseSonarProject can later use 0 to mark a meter that the header contradicts.
        if (numerator == 0 || exponent > 7 || (i == 0 && measure != 1))
            return false;
        if (i > 0)
        {
            const auto before = e - 7;
            if (measure <= sonarU32 (bytes, before))
                return false;
            changes = changes || numerator != bytes[before + 4] || exponent != bytes[before + 5];
        }
    }
    project.meterFound = true;
    project.firstNumerator = bytes[p + 16 + 4];
    project.firstDenominatorExponent = bytes[p + 16 + 5];
    project.meterChanges = changes;
    return true;
}

// Reads all markers or none: the list is built aside and moved out only when the entries fill the
// block exactly. The block must have at least 28 bytes, which the caller checks.
bool readMarkers (const std::uint8_t* bytes, const SonarBlock& block, std::vector<SonarMarker>& markers)
{
    const auto count = sonarU32 (bytes, block.position + 24);
    auto e = block.position + 28;
    std::vector<SonarMarker> read;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The position never passes the block's end, so this unsigned difference cannot wrap.
        if (block.end() - e < 20)
            return false;
        const auto length = sonarU32 (bytes, e + 12);
        // An entry is 16 bytes, the text, then 4 more bytes. A text length of 6 therefore makes an
        // entry of 26 bytes, and the length may use only what is left after the fixed 20.
        if (length == 0 || length > block.end() - e - 20)
            return false;
        read.push_back ({sonarU32 (bytes, e + 2), sonarText (bytes + e + 16, length)});
        e += 20 + (std::uint64_t)length;
    }
    if (e != block.end())
        return false;
    markers = std::move (read);
    return true;
}

/** The event lists inside one track block of the indexed layout; false on a broken holder. */
bool readTrackEventLists (SonarProject& project, const SonarBlock& track, std::uint64_t scanStart)
{
    const auto* bytes = project.bytes.data();
    const auto end = track.end();
    // Factor for event times stored in the project's own ticks: 480 stored ticks give 0.5. The
    // time base must therefore be read before the tracks.
    const double scale = project.storedTicks / 960.0;
    static constexpr std::uint8_t holderFamily[]{0x10, 0x10};
    // This position stands for a block's kind, not its start. The block starts 8 bytes earlier,
    // after which come its size and then the kind.
    auto j = scanStart;
    while (j + 4 <= end)
    {
        // Only a position whose u16 at j + 2 is the holder family can start a holder.
        const auto next = findSonarBytes (bytes, j + 2, end, holderFamily, 2);
        if (next >= end || next - 2 + 4 > end)
            break;
        j = next - 2;
        // The lower bounds keep the start, 8 bytes back, inside the track and keep the subtraction
        // from wrapping.
        if (j >= 20 && j >= track.position + 8 && u16At (bytes, j + 2) == 0x1010)
        {
            const auto holder = readSonarBlock (bytes, j - 8, end);
            // A holder's first child starts right after the 12-byte header, at j + 4, so the
            // child's kind lies at j + 12. At least 24 bytes are needed for both headers.
            if (holder && holder->family() == 0x1010 && holder->size >= 24 && sonarU32 (bytes, j + 12) == eventListKind)
            {
                const auto child = readSonarBlock (bytes, j + 4, holder->end());
                // The kind already matched, so a child whose size does not fit the holder is taken
                // as damage, and the whole parse fails.
                if (!child || child->kind != eventListKind)
                    return false;
                // Stores where the events lie, past the 12-byte header, without reading them. The
                // owner is the track added last, so the caller must add the track before calling
                // this.
                project.eventLists.push_back (
                    {child->position + 12, child->size - 12, project.tracks.size() - 1, scale, false});
                // Jumping past the whole holder keeps bytes inside its events from being mistaken
                // for further holders.
                j = holder->end();
                continue;
            }
        }
        ++j;
    }
    return true;
}

/** The tracks of the indexed layout, from the index entries of family 0x1003. */
bool readIndexedTracks (SonarProject& project)
{
    const auto* bytes = project.bytes.data();
    // End of the last track taken over. The test against it works only because the index has been
    // sorted by position.
    std::uint64_t readUpTo = 0;
    for (const auto& entry : project.index)
    {
        if ((entry.kind >> 16) != 0x1003)
            continue;
        const SonarBlock track{entry.position, entry.size, entry.kind};
        // A track block inside one already read is no track of its own; reading
        // it again would scan the same bytes once per entry.
        if (track.position < readUpTo)
        {
            ++project.unreadableTrackObjects;
            continue;
        }
        // The name block starts 25 bytes into the track and needs a 12-byte header, hence the
        // minimum of 37.
        const auto nameBlock =
            track.size >= 37 ? readSonarBlock (bytes, track.position + 25, track.end()) : std::optional<SonarBlock>();
        if (!nameBlock || nameBlock->family() != 0x100B)
        {
            // A track without a recognisable name block is counted and skipped, whereas a bad name
            // length further down fails the parse.
            ++project.unreadableTrackObjects;
            continue;
        }
        const auto lengthAt = nameBlock->end();
        if (lengthAt + 4 > track.end())
            return false;
        const auto length = sonarU32 (bytes, lengthAt);
        if (length == 0 || length > track.end() - lengthAt - 4)
            return false;
        // The stored length includes a closing byte, so one less is read as the name.
        project.tracks.push_back ({sonarText (bytes + lengthAt + 4, length - 1), track.position, track.size, {}, {}});
        // 33 is the kind position of the name block at 25, the earliest place the scan needs to
        // look.
        if (!readTrackEventLists (project, track, track.position + 33))
            return false;
        readUpTo = track.end();
    }
    return true;
}

/** The audio file table and the piece lists between "aud1" and "fref". */
bool readAudioLists (SonarProject& project)
{
    const auto& bytes = project.bytes;
    const auto fref = findText (bytes, "fref");
    const auto aud1 = findText (bytes, "aud1");
    // A project without both tags, or with them in the wrong order, simply has no audio lists.
    // That is not an error.
    if (!fref || !aud1 || *fref < *aud1 || bytes.size() - *fref < 8)
        return true;
    const auto* data = bytes.data();
    const std::uint64_t size = bytes.size();
    const auto count = sonarU32 (data, *fref + 4);
    auto e = *fref + 8;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (size - e < 4)
            return false;
        const auto length = sonarU32 (data, e);
        // A record is a 4-byte length, the text and 4 more bytes: a length of 10 moves on by 18.
        // The sum is taken in 64 bits so that a huge length cannot wrap and pass.
        if (length == 0 || (std::uint64_t)length + 4 > size - e - 4)
            return false;
        project.audioFiles.push_back (sonarText (data + e + 4, length - 1));
        e += 8 + (std::uint64_t)length;
    }

    const auto limit = *fref;
    auto p = *aud1 + 4;
    // Piece lists have no table of their own, so the range is searched byte by byte. At least 13
    // bytes must remain, which also keeps the subtraction in the size test from wrapping.
    while (p + 13 <= limit)
    {
        const auto n = sonarU32 (data, p + 8);
        // A list is a 4-byte tag, four 0xFF bytes, a count, 16 bytes per piece and one closing
        // byte. Two pieces take 45 bytes. The count is bounded by the room left before anything is
        // read, and a mismatch moves on by a single byte.
        if (data[p + 4] == 0xFF && data[p + 5] == 0xFF && data[p + 6] == 0xFF && data[p + 7] == 0xFF && n >= 1 &&
            n <= 4096 && n <= (limit - p - 13) / 16 && p + 12 + 16 * (std::uint64_t)n < limit)
        {
            SonarPieceList list;
            list.tag.assign ((const char*)data + p, 4);
            for (std::uint32_t k = 0; k < n; ++k)
            {
                const auto q = p + 12 + 16 * (std::uint64_t)k;
                list.pieces.push_back (
                    {sonarU32 (data, q), sonarU32 (data, q + 4), sonarU32 (data, q + 8), sonarU32 (data, q + 12)});
            }
            // The count is at least 1, so a first piece exists. This must come before the list is
            // moved away on the next line.
            project.firstFiles.emplace_back (list.tag, list.pieces.front().fileNumber);
            project.pieceLists.push_back (std::move (list));
            p += 13 + 16 * (std::uint64_t)n;
        }
        else
            ++p;
    }
    return true;
}

SonarParseResult failWith (const std::string& text)
{
    SonarParseResult result;
    result.error = text;
    return result;
}
} // namespace

// The cursor is told that 4 bytes exist, so it cannot notice a read past the real end. Callers
// must check the range first.
std::uint32_t sonarU32 (const std::uint8_t* bytes, std::uint64_t position)
{
    return ByteCursor (bytes + position, 4).u32le();
}

std::uint64_t sonarU64 (const std::uint8_t* bytes, std::uint64_t position)
{
    return ByteCursor (bytes + position, 8).u64le();
}

// Stops at the first zero byte, or takes the full length when there is none, and converts from
// Latin-1 to UTF-8.
std::string sonarText (const std::uint8_t* bytes, std::uint64_t length)
{
    const auto* zero = (const std::uint8_t*)std::memchr (bytes, 0, (std::size_t)length);
    return latin1ToUtf8 (bytes, zero == nullptr ? (std::size_t)length : (std::size_t) (zero - bytes));
}

// The stored size includes the 12-byte header, so anything below 12 is refused. A returned block
// ends at or before the limit, and callers rely on this when they subtract from its end.
std::optional<SonarBlock> readSonarBlock (const std::uint8_t* bytes, std::uint64_t position, std::uint64_t limit)
{
    if (limit < position || limit - position < 12)
        return std::nullopt;
    const auto size = sonarU64 (bytes, position);
    if (size < 12 || size > limit - position)
        return std::nullopt;
    return SonarBlock{position, size, sonarU32 (bytes, position + 8)};
}

// Returns the start of the first match that lies wholly inside the range, or the range's end on a
// miss. The needle needs at least one byte, since memchr looks for its first byte before the rest
// is compared.
std::uint64_t findSonarBytes (const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to, const void* needle,
                              std::size_t length)
{
    if (from >= to || to - from < length)
        return to;
    const auto* first = static_cast<const std::uint8_t*> (needle);
    const auto last = to - length;
    for (auto p = from; p <= last;)
    {
        const auto* hit = (const std::uint8_t*)std::memchr (bytes + p, first[0], (std::size_t) (last - p + 1));
        if (hit == nullptr)
            return to;
        p = (std::uint64_t) (hit - bytes);
        if (std::memcmp (hit, first, length) == 0)
            return p;
        ++p;
    }
    return to;
}

// Returns every fitting block of the kind, including nested and overlapping ones, because the
// search moves on by one byte after a hit. Chance matches can appear too, so callers filter the
// result or insist on exactly one.
std::vector<SonarBlock> findSonarBlocks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t limit,
                                         std::uint32_t kind)
{
    std::vector<SonarBlock> found;
    const auto tag = kindBytes (kind);
    // The family's two bytes are rarer than the kind's low ones, which are mostly zero.
    for (auto p = start; p + 12 <= limit; ++p)
    {
        const auto at = findSonarBytes (bytes, p + 10, limit, tag.data() + 2, 2);
        if (at >= limit)
            break;
        // The family lies 10 bytes into a block: 8 for the size and 2 for the lower half of the
        // kind.
        p = at - 10;
        if (sonarU32 (bytes, p + 8) == kind)
            if (const auto block = readSonarBlock (bytes, p, limit))
                found.push_back (*block);
    }
    return found;
}

// Takes the leading digits only: "22.1" gives 22, and a text that starts with anything else gives
// 0. Large numbers stay at the 32-bit maximum.
std::uint32_t sonarVersionNumber (const std::string& version)
{
    std::uint64_t number = 0;
    for (const char c : version)
    {
        if (c < '0' || c > '9')
            break;
        // Past the tested versions every number is as unknown as any other.
        number = std::min<std::uint64_t> (number * 10 + (std::uint64_t) (c - '0'), 0xFFFFFFFFu);
    }
    return (std::uint32_t)number;
}

// Leaves out strips nested in one already taken. This needs the index in ascending order of
// position.
std::vector<SonarBlock> sonarStripBlocks (const std::vector<SonarIndexEntry>& index)
{
    std::vector<SonarBlock> strips;
    std::uint64_t readUpTo = 0;
    for (const auto& entry : index)
    {
        if ((entry.kind >> 16) != 0x2007 || entry.position < readUpTo)
            continue;
        strips.push_back ({entry.position, entry.size, entry.kind});
        readUpTo = entry.position + entry.size;
    }
    return strips;
}

std::string sonarBlockName (const std::uint8_t* bytes, const SonarBlock& block)
{
    for (auto p = block.position + 12; p + 12 <= block.end(); ++p)
    {
        if (sonarU32 (bytes, p) != 0x20030000)
            continue;
        const auto length = sonarU32 (bytes, p + 4);
        // The value may turn up by chance in other data, so the length must fit the block and the
        // text must end in a zero byte. Otherwise the search goes on.
        if (length != 0 && length <= block.end() - p - 8 && bytes[p + 8 + length - 1] == 0)
            return sonarText (bytes + p + 8, length - 1);
    }
    return {};
}

// Fills time base, tracks and event lists for the layout without an index, in two passes over the
// body.
void readSonarSingleBlockBody (SonarProject& project, std::uint64_t start, std::uint64_t end)
{
    const auto* bytes = project.bytes.data();
    for (auto p = start; p + 12 <= end; ++p)
    {
        if (sonarU32 (bytes, p + 8) != timeBaseKind)
            continue;
        const auto block = readSonarBlock (bytes, p, end);
        if (!block || block->end() + 8 > end)
            continue;
        // The two words lie directly after the time base block, not in it. They are kept even when
        // the values are not accepted and timeBase stays as it was.
        project.timeBaseMode = sonarU32 (bytes, block->end());
        project.storedTicks = sonarU32 (bytes, block->end() + 4);
        const auto ticks = project.storedTicks;
        if ((project.timeBaseMode == 0 || project.timeBaseMode == 3) &&
            (ticks == 96 || ticks == 120 || ticks == 480 || ticks == 960))
            project.timeBase = 960;
        break;
    }

    auto p = start;
    // Looks for tracks at every byte. A found track moves the position to 8 before its end, and
    // since a block has at least 12 bytes, that is always progress.
    while (p + 12 <= end)
    {
        const auto track =
            sonarU32 (bytes, p + 8) == trackObjectKind ? readSonarBlock (bytes, p, end) : std::optional<SonarBlock>();
        if (!track)
        {
            ++p;
            continue;
        }
        const auto trackEnd = track->end();
        const auto header = readSonarBlock (bytes, p + 13, trackEnd);
        const auto z = header ? header->end() : 0;
        const auto length = header && z + 4 <= trackEnd ? sonarU32 (bytes, z) : 0;
        // Unlike in the indexed layout, a bad name length here only counts the track as
        // unreadable, and the parse goes on.
        if (!header || header->family() != 0x100B || z + 4 > trackEnd || length == 0 || length > trackEnd - z - 4)
            ++project.unreadableTrackObjects;
        else
        {
            project.tracks.push_back ({sonarText (bytes + z + 4, length - 1), p, track->size, {}, {}});
            auto t = z;
            while (t + 4 <= trackEnd)
            {
                // Event lists lie in the track without a holder here. As above, t is the position
                // of the kind, 8 bytes after the block's start.
                const auto clip = t >= p + 8 && sonarU32 (bytes, t) == eventListKind
                                      ? readSonarBlock (bytes, t - 8, trackEnd)
                                      : std::optional<SonarBlock>();
                if (!clip)
                {
                    ++t;
                    continue;
                }
                project.eventLists.push_back (
                    {clip->position + 12, clip->size - 12, project.tracks.size() - 1, 1.0, true});
                t = clip->end();
            }
        }
        // The pass goes on with the tag position at the track's end.
        p = trackEnd - 8;
    }
}

// Brings fader and pan to the tracks in two hops: a strip's name leads to a track, and its number
// leads to the parameter records. Any ambiguity on the way leaves the track's values untouched,
// since a wrong level would be worse than none.
void readSonarTrackMixer (const std::vector<std::uint8_t>& data, const std::vector<SonarIndexEntry>& index,
                          std::vector<SonarTrack>& tracks)
{
    static constexpr std::uint8_t stripHead[]{0x03, 0x00, 0x04, 0x20, 0x01, 0x00, 0x00,
                                              0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    static constexpr std::uint8_t stripTail[]{0xEF, 0x00, 0x00, 0x00};
    const auto* bytes = data.data();

    struct Strip
    {
        std::string name;
        std::optional<std::uint32_t> number;
    };
    std::vector<Strip> strips;
    std::map<std::string, int> namesCount;
    for (const auto& block : sonarStripBlocks (index))
    {
        Strip strip{sonarBlockName (bytes, block), std::nullopt};
        // The pattern is 13 bytes, the 4-byte number and 4 closing bytes, 21 in all. A strip
        // without it keeps no number and cannot be linked.
        for (auto p = block.position + 12; p + 21 <= block.end(); ++p)
            if (std::memcmp (bytes + p, stripHead, sizeof stripHead) == 0 &&
                std::memcmp (bytes + p + 17, stripTail, sizeof stripTail) == 0)
            {
                strip.number = sonarU32 (bytes, p + 13);
                break;
            }
        ++namesCount[strip.name];
        strips.push_back (std::move (strip));
    }

    std::map<std::uint32_t, int> numbersCount;
    std::map<std::uint32_t, std::size_t> numberTrack;
    for (const auto& strip : strips)
    {
        std::size_t track = 0;
        int named = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].name == strip.name)
            {
                ++named;
                track = i;
            }
        if (!strip.number)
            continue;
        // Counted before the name test, so that a strip with an ambiguous name still makes its
        // number ambiguous for others.
        ++numbersCount[*strip.number];
        // The name must belong to one track and one strip. With two tracks called "Bass", neither
        // receives values.
        if (named == 1 && namesCount[strip.name] == 1)
            numberTrack[*strip.number] = track;
    }

    const auto parameters = std::find_if (index.begin(), index.end(),
                                          [] (const SonarIndexEntry& entry) { return entry.kind == timeBaseKind; });
    if (parameters == index.end())
        return;
    static constexpr std::uint8_t recordHead[]{0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::pair<int, double>> values;
    const auto end = parameters->position + parameters->size;
    // Records can start at any byte. One takes 65 bytes, so r[64] below is the last byte read.
    for (auto s = parameters->position + 12; s + 65 <= end; ++s)
    {
        const auto* r = bytes + s;
        if (std::memcmp (r, recordHead, 8) != 0)
            continue;
        bool zeros = true;
        for (int i = 16; i < 32; ++i)
            zeros = zeros && r[i] == 0;
        const auto code = r[63];
        double one = 0;
        // Copied rather than read through a pointer, because the record may not be aligned for a
        // double.
        std::memcpy (&one, r + 32, 8);
        if (!zeros || one != 1.0 || sonarU32 (r, 40) != 0x100 || r[44] || r[45] || r[46] || r[48] || r[49] || r[50] ||
            r[52] != 0 || r[53] != 0x0A || r[54] != 0 || sonarU32 (r, 59) != 0x1100 || (code != '.' && code != '/') ||
            r[64] != 0)
            continue;
        double value = 0;
        std::memcpy (&value, r + 8, 8);
        // Keyed by strip number and code, with a count beside the value, so that a parameter found
        // twice can be dropped below.
        auto& slot = values[{sonarU32 (r, 55), code}];
        ++slot.first;
        slot.second = value;
    }
    for (const auto& [key, counted] : values)
    {
        const auto mapped = numberTrack.find (key.first);
        if (mapped == numberTrack.end() || numbersCount[key.first] != 1 || counted.first != 1)
            continue;
        (key.second == '.' ? tracks[mapped->second].fader : tracks[mapped->second].pan) = counted.second;
    }
}

SonarParseResult parseSonarProject (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The minimum of 64 bytes also covers the fixed signature, which ends at byte 39.
    if (bytes == nullptr || size < 64)
        return failWith (notSonar);
    const auto root = readSonarBlock (bytes, 0, size);
    if (!root)
        return failWith (notSonar);
    const bool single = root->kind == singleBlockRoot;
    std::optional<SonarBlock> indexBlock;
    if (!single)
    {
        indexBlock = readSonarBlock (bytes, root->size, size);
        if (!indexBlock)
            return failWith (notSonar);
    }
    // The root, plus the index block where there is one, must account for every byte. A cut-off
    // file or one with trailing data is refused.
    if (root->size + (indexBlock ? indexBlock->size : 0) != size)
        return failWith (notSonar);
    const auto rootEnd = root->size;
    const auto child = readSonarBlock (bytes, 12, rootEnd);
    const char* signature = single ? "Cakewalk SONAR\x1A" : "Cakewalk_SONAR\x1A";
    // The signature follows two 12-byte headers, root and child, and so starts at 24. Its 15 bytes
    // end at 39, where the header block begins.
    if (!child || child->kind != (single ? singleBlockRoot : indexedChild) || child->size != rootEnd - 12 ||
        rootEnd < 39 || std::memcmp (bytes + 24, signature, 15) != 0)
        return failWith (notSonar);

    const auto header = readSonarBlock (bytes, 39, rootEnd);
    if (!header || header->family() != 0x1001)
        return failWith (corrupt);
    const auto h = header->end();
    if (h + 12 > rootEnd)
        return failWith (corrupt);
    const auto versionLength = sonarU32 (bytes, h + 8);
    if (versionLength == 0 || versionLength > rootEnd - h - 12 || bytes[h + 12 + versionLength - 1] != 0)
        return failWith (corrupt);
    const auto body = readSonarBlock (bytes, h + 12 + versionLength, rootEnd);
    // The body must reach exactly to the root's end, so nothing may lie between them.
    if (!body || body->family() != 0x1002 || body->end() != rootEnd)
        return failWith (corrupt);
    std::uint32_t indexCount = 0;
    if (indexBlock)
    {
        if (indexBlock->size < 16)
            return failWith (corrupt);
        indexCount = sonarU32 (bytes, indexBlock->position + 12);
        // An exact match at 14 bytes per entry, so 3 entries need 58 bytes. This also bounds the
        // later reserve by the file's real size.
        if (indexBlock->size != 16 + 14 * (std::uint64_t)indexCount)
            return failWith (corrupt);
    }

    SonarParseResult result;
    auto& project = result.project.emplace();
    // The result holds its own copy, so the stored positions stay usable after the caller's buffer
    // is gone.
    project.bytes.assign (bytes, bytes + size);
    project.version = latin1ToUtf8 (bytes + h + 12, versionLength - 1);

    std::uint32_t headerNumerator = 0;
    std::uint32_t headerExponent = 0;
    if (!single)
    {
        // 51 is the header block's start at 39 plus its 12-byte header. The sub-blocks must follow
        // one another without a gap, and one bad size fails the parse.
        for (std::uint64_t p = 51; p < h;)
        {
            const auto block = readSonarBlock (bytes, p, h);
            if (!block)
                return failWith (corrupt);
            if (block->kind == 0x10010004 && block->size >= 28)
            {
                project.headerTempo = (std::uint32_t)sonarU64 (bytes, p + 12);
                headerNumerator = sonarU32 (bytes, p + 20);
                headerExponent = sonarU32 (bytes, p + 24);
            }
            else if (block->kind == 0x10010005 && block->size >= 16)
                project.sampleRate = sonarU32 (bytes, p + 12);
            p = block->end();
        }
    }

    const auto bodyStart = body->position;
    {
        std::vector<SonarBlock> counted;
        for (const auto& candidate : findSonarBlocks (bytes, bodyStart + 12, rootEnd, tempoMapKind))
        {
            if (candidate.position < bodyStart + 24 || candidate.size < 40 || candidate.size % 8 != 0)
                continue;
            if (!single)
            {
                // In the indexed layout a real tempo map is the first child of a block of family
                // 0x1012, whose header lies just before it. This drops chance matches.
                const auto outer = readSonarBlock (bytes, candidate.position - 12, rootEnd);
                if (!outer || outer->family() != 0x1012)
                    continue;
            }
            counted.push_back (candidate);
        }
        // With none or several candidates there is no telling which tempo counts, so it is
        // reported as not found.
        if (counted.size() != 1 || !readTempoMap (bytes, counted.front(), project))
        {
            project.tempoFound = project.tempoChanges = false;
            project.tempoCount = project.firstTempo = 0;
        }
    }
    {
        const auto candidates = findSonarBlocks (bytes, bodyStart + 12, rootEnd, meterMapKind);
        if (candidates.size() != 1 || !readMeterMap (bytes, candidates.front(), project))
        {
            project.meterFound = project.meterChanges = false;
            project.firstNumerator = project.firstDenominatorExponent = 0;
        }
        else if (project.headerTempo != 0 &&
                 (headerNumerator != project.firstNumerator || headerExponent != project.firstDenominatorExponent))
            project.firstNumerator = project.firstDenominatorExponent = 0;
    }
    {
        const auto candidates = findSonarBlocks (bytes, bodyStart + 12, rootEnd, markerKind);
        // No marker block at all is fine. Several, or one that is too short or broken, set the
        // flag, which is not a count.
        if (candidates.size() == 1 && candidates.front().size >= 28)
        {
            if (!readMarkers (bytes, candidates.front(), project.markers))
                project.markersUnreadable = 1;
        }
        else if (!candidates.empty())
            project.markersUnreadable = 1;
    }

    if (!single)
    {
        project.index.reserve (indexCount);
        for (std::uint32_t i = 0; i < indexCount; ++i)
        {
            const auto e = indexBlock->position + 16 + 14 * (std::uint64_t)i;
            const auto position = sonarU64 (bytes, e + 6);
            const auto block = position <= rootEnd ? readSonarBlock (bytes, position, rootEnd) : std::nullopt;
            // One entry that points to no valid block fails the parse. The kind and size kept come
            // from the block itself.
            if (u16At (bytes, e + 4) != 0 || !block)
                return failWith (corrupt);
            project.index.push_back ({sonarU32 (bytes, e), block->kind, block->position, block->size});
        }
        // Track and strip reading skip nested blocks by comparing positions, which needs this
        // order.
        std::stable_sort (project.index.begin(), project.index.end(),
                          [] (const SonarIndexEntry& a, const SonarIndexEntry& b) { return a.position < b.position; });

        // Must run before readIndexedTracks, which scales events by storedTicks.
        for (const auto& entry : project.index)
        {
            if (entry.id != 1 || entry.kind != timeBaseKind || entry.position + entry.size + 8 > rootEnd)
                continue;
            project.timeBaseMode = sonarU32 (bytes, entry.position + entry.size);
            project.storedTicks = sonarU32 (bytes, entry.position + entry.size + 4);
            const auto ticks = project.storedTicks;
            if ((project.timeBaseMode == 0 || project.timeBaseMode == 3) &&
                (ticks == 120 || ticks == 240 || ticks == 960))
                project.timeBase = 960;
        }
        if (!readIndexedTracks (project))
            return failWith (corrupt);
    }
    else
        readSonarSingleBlockBody (project, bodyStart + 12, rootEnd);

    const auto version = sonarVersionNumber (project.version);
    project.devices =
        readSonarDevices (project.bytes, project.index, project.tracks, version == 32, project.deviceStates);
    // For other versions the mixer is not read, and fader and pan stay as they are. Matching goes
    // by track name, so the tracks must be complete by now.
    if (version == 22 || version == 23 || version == 26 || version == 32)
        readSonarTrackMixer (project.bytes, project.index, project.tracks);

    if (!readAudioLists (project))
        return failWith (corrupt);
    return result;
}

} // namespace sarnik
