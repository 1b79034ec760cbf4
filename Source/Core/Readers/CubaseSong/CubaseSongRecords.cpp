// The records of one arrangement block: tracks, parts with their parameters,
// the events of each part in the short or long form, and ghost parts, which
// share the notes of the one part of their identity.

#include "Core/Formats/Latin1.h"
#include "Core/Readers/CubaseSong/CubaseSongBlocks.h"

#include <map>

namespace sarnik
{
namespace
{
bool fits (std::size_t size, std::uint64_t at, std::uint64_t count)
{
    return at <= size && size - at >= count;
}

// Walks six-byte units: key, three-byte position, status, velocity. Units whose first byte has the
// top bit set continue the event before them. The result is all or nothing, so any break in the
// structure gives an empty scan with ok false.
CubaseEventScan shortForm (const std::uint8_t* bytes, std::size_t size, std::uint64_t start, std::uint64_t spanEnd)
{
    CubaseEventScan scan;
    auto at = start;
    while (fits (size, at, 6))
    {
        const auto* unit = bytes + at;
        // This position ends the events. The end unit may reach up to 16 bytes past the part's
        // span, but not further.
        if (songBe (unit, 1, 3) == 0xFFFFFF)
        {
            scan.ok = at + 6 <= spanEnd + 16;
            if (! scan.ok)
                return CubaseEventScan();
            return scan;
        }
        if ((unit[0] & 0x80) != 0)
            return CubaseEventScan();
        auto next = at + 6;
        std::uint64_t continuations = 0;
        while (fits (size, next, 6) && (bytes[next] & 0x80) != 0)
        {
            next += 6;
            ++continuations;
        }
        const auto status = unit[4];
        if (status >= 0x90 && status <= 0x9F)
        {
            if (continuations == 0)
                return CubaseEventScan();
            // A note's length sits in bytes 2 and 3 of its first continuation, which is why a note
            // without one makes the part unreadable.
            const auto length = songBe (bytes, at + 6 + 2, 2);
            const auto velocity = unit[5];
            // A note without a usable velocity or length is counted and left out, and the rest of
            // the part stays readable.
            if (velocity >= 1 && velocity <= 127 && length != 0)
                scan.notes.push_back ({ songBe (unit, 1, 3), length, unit[0], velocity, (std::uint8_t) (status & 0x0F) });
            else
                ++scan.rejectedNoteCount;
            ++scan.eventCount;
        }
        else if (status >= 0x80)
        {
            ++scan.otherEventCount;
            ++scan.eventCount;
        }
        if (next > spanEnd + 16)
            return CubaseEventScan();
        at = next;
    }
    return CubaseEventScan();
}

// Reads the form with a header inside the record: kind at 160, event count at 162, note count at
// 168 and events from 208. Both counts must agree with what the walk finds, or nothing is
// returned.
CubaseEventScan longForm (const std::uint8_t* bytes, std::size_t size, std::uint64_t record, std::uint64_t spanEnd)
{
    CubaseEventScan scan;
    if (! fits (size, record + 70, 138))
        return scan;
    const auto kind = songBe (bytes, record + 160, 2);
    const auto events = songBe (bytes, record + 162, 2);
    const auto noteCount = songBe (bytes, record + 168, 2);
    auto at = record + 208;
    // Kind 0 is a part without events: both counts must be zero and the end marker must follow at
    // once.
    if (kind == 0)
    {
        scan.ok = events == 0 && noteCount == 0 && fits (size, at, 4) && songBe (bytes, at, 4) == 0x7FFFFFFF
                  && at + 4 <= spanEnd + 12;
        return scan.ok ? scan : CubaseEventScan();
    }
    if (kind != 2 && kind != 3)
        return scan;
    std::uint32_t notesSeen = 0;
    for (std::uint32_t i = 0; i < events; ++i)
    {
        if (! fits (size, at, 8))
            return CubaseEventScan();
        const auto status = bytes[at + 4];
        if (status >= 0x90 && status <= 0x9F)
        {
            // A note takes 16 bytes, its second half starting with 0x80 and holding a three-byte
            // length; other events take 8.
            if (! fits (size, at, 16) || bytes[at + 8] != 0x80)
                return CubaseEventScan();
            const auto key = bytes[at + 5];
            const auto velocity = bytes[at + 6];
            const auto length = songBe (bytes, at + 9, 3);
            if (key <= 127 && velocity >= 1 && velocity <= 127 && length != 0)
                scan.notes.push_back ({ songBe (bytes, at, 4), length, key, velocity, (std::uint8_t) (status & 0x0F) });
            else
                ++scan.rejectedNoteCount;
            ++notesSeen;
            at += 16;
        }
        else
        {
            if (status >= 0x80)
                ++scan.otherEventCount;
            at += 8;
        }
        ++scan.eventCount;
        // Units starting with 0xF0 belong to the event before them, so they are skipped without
        // using up the event count.
        while (fits (size, at, 8) && bytes[at] == 0xF0)
            at += 8;
    }
    scan.ok = notesSeen == noteCount && fits (size, at, 4) && songBe (bytes, at, 4) == 0x7FFFFFFF && at + 4 <= spanEnd + 12;
    return scan.ok ? scan : CubaseEventScan();
}

bool isTrackRecord (const std::uint8_t* bytes, std::uint64_t record)
{
    return songBe (bytes, record + 46, 2) == 0xFFFF;
}

// The mute bits are two 32-bit words, at offsets 8 and 12 of the block. Index 37 reads bit 5 of
// the second word; an index from 64 up counts as not muted.
bool muteBit (const std::uint8_t* bytes, const CubaseSongBlock& block, std::uint8_t index)
{
    if (index >= 64)
        return false;
    const auto word = songBe (bytes, block.offset + (index < 32 ? 8 : 12), 4);
    return ((word >> (index % 32)) & 1) != 0;
}

// Works in four passes: tracks, parts, events of ordinary parts, then ghosts. Each pass needs the
// one before it. The counters in the song add up over all arrangements built with it.
CubaseSongArrangement build (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block, CubaseSong& song,
                             bool atari)
{
    CubaseSongArrangement arrangement;
    const bool withMute = atari || block.recordSize == 96;
    std::vector<std::uint64_t> spanEnds;
    for (const auto& [start, end] : block.spans)
    {
        if (! isTrackRecord (bytes, start))
            continue;
        // A flagged Atari track is dropped, so parts carrying its number find no track unless
        // another track shares it.
        if (atari && (bytes[start + 69] & 0x80) != 0)
            continue;
        CubaseSongTrack track;
        track.recordOffset = start;
        track.number = (std::uint16_t) songBe (bytes, start + 54, 2);
        track.kind = atari ? 1 : bytes[start + 105];
        track.name = readPartName (bytes, size, start + 70);
        if (withMute)
        {
            track.muteIndex = bytes[start + 55];
            track.outputChannel = bytes[start + 65];
            track.muted = muteBit (bytes, block, track.muteIndex);
        }
        arrangement.tracks.push_back (std::move (track));
    }
    // The map points into the track list, which must not grow from here on. When a track number
    // occurs twice, the first track keeps it.
    std::map<std::uint16_t, const CubaseSongTrack*> firstTrack;
    for (const auto& track : arrangement.tracks)
        firstTrack.emplace (track.number, &track);

    // Runs parallel to the arrangement's parts, so each part added needs its end added too;
    // skipped records add to neither.
    std::vector<std::uint64_t> ends;
    for (const auto& [start, end] : block.spans)
    {
        if (isTrackRecord (bytes, start))
            continue;
        const auto flags = bytes[start + 69];
        if (atari && (flags & 0x80) != 0)
        {
            ++song.groupParts;
            continue;
        }
        CubaseSongPart part;
        part.recordOffset = start;
        part.trackNumber = (std::uint16_t) songBe (bytes, start + 54, 2);
        part.start = songBe (bytes, start + 36, 4);
        part.length = songBe (bytes, start + 40, 4);
        part.name = readPartName (bytes, size, start + 70);
        part.isGhost = (flags & 0x40) != 0;
        part.partIdentity = songBe (bytes, start + 48, 4);
        if (song.hasPartParameters)
        {
            // The casts restore the sign: a transpose byte of 0xF4 becomes -12. Compression uses
            // only the lower seven bits.
            part.delay = (std::int16_t) songBe (bytes, start + 56, 2);
            part.velocityShift = (std::int8_t) bytes[start + 60];
            part.velocityCompression = (std::uint8_t) (bytes[start + 61] & 0x7F);
            part.transpose = (std::int8_t) bytes[start + 67];
            part.muted = (flags & 0x20) != 0;
        }
        arrangement.parts.push_back (std::move (part));
        ends.push_back (end);
    }

    for (std::size_t i = 0; i < arrangement.parts.size(); ++i)
    {
        auto& part = arrangement.parts[i];
        const auto found = firstTrack.find (part.trackNumber);
        if (found == firstTrack.end())
        {
            ++song.unreadableParts;
            continue;
        }
        const auto kind = found->second->kind;
        // Parts of these other kinds stay in the arrangement without events. Kind 10 is passed
        // over uncounted, kind 4 counts as audio and the rest as unlisted.
        if (! atari)
        {
            if (kind == 10)
                continue;
            if (kind == 4)
                ++song.audioParts;
            else if (kind != 1 && kind != 2)
                ++song.unlistedKindParts;
        }
        if (kind != 1 && kind != 2)
            continue;
        if (part.isGhost)
            continue;
        auto scan = readPartEvents (bytes, size, part.recordOffset, ends[i], block.recordSize == 192, atari);
        // A part of length zero that still has notes is counted as unreadable. Its rejected notes
        // and other events are then not added to the song's totals.
        if (scan.ok && (part.length != 0 || scan.notes.empty()))
        {
            part.eventsRead = true;
            part.eventCount = scan.eventCount;
            part.notes = std::make_shared<const std::vector<CubaseSongNote>> (std::move (scan.notes));
            song.rejectedNotes += scan.rejectedNoteCount;
            song.otherEvents += scan.otherEventCount;
        }
        else
            ++song.unreadableParts;
    }

    // Ghosts share the notes of the one ordinary part of their identity.
    std::map<std::uint32_t, std::vector<const CubaseSongPart*>> sources;
    // These pointers stay valid only while no part is added or removed.
    for (const auto& part : arrangement.parts)
        if (! part.isGhost)
            sources[part.partIdentity].push_back (&part);
    for (auto& part : arrangement.parts)
    {
        if (! part.isGhost)
            continue;
        const auto found = firstTrack.find (part.trackNumber);
        if (found == firstTrack.end() || (found->second->kind != 1 && found->second->kind != 2))
            continue;
        // With no source or several of the same identity the ghost cannot be resolved and counts
        // as unreadable. The lookup adds an empty list for an unknown identity, which the size
        // test catches.
        const auto& candidates = sources[part.partIdentity];
        if (candidates.size() == 1 && candidates[0]->eventsRead && (part.length != 0 || candidates[0]->notes->empty()))
        {
            part.eventCount = candidates[0]->eventCount;
            // The note list is shared through the pointer, not copied, and is const so that
            // neither part can change the other's notes.
            part.notes = candidates[0]->notes;
            part.eventsRead = true;
        }
        else
            ++song.unreadableParts;
    }
    arrangement.masterEntries = block.masterEntries;
    return arrangement;
}
} // namespace

CubaseEventScan readPartEvents (const std::uint8_t* bytes, std::size_t size, std::uint64_t recordOffset,
                                std::uint64_t spanEnd, bool longFormEvents, bool atari)
{
    if (bytes == nullptr)
        return {};
    if (longFormEvents)
        return longForm (bytes, size, recordOffset, spanEnd);
    // Short events start at a fixed distance from the record, 86 bytes in the Atari form and 112
    // in the Windows form with 96-byte records.
    return shortForm (bytes, size, recordOffset + (atari ? 86 : 112), spanEnd);
}

// Takes at most ten bytes, stopping at 0, 255 or the end of the data. A name that comes out empty
// is returned as no name.
std::optional<std::string> readPartName (const std::uint8_t* bytes, std::size_t size, std::uint64_t offset)
{
    std::string name;
    for (std::uint64_t i = 0; i < 10 && offset + i < size; ++i)
    {
        const auto byte = bytes[offset + i];
        if (byte == 0 || byte == 255)
            break;
        appendLatin1 (name, byte);
    }
    if (name.empty())
        return std::nullopt;
    return name;
}

CubaseSongArrangement buildAtariArrangement (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block,
                                             CubaseSong& song)
{
    return build (bytes, size, block, song, true);
}

CubaseSongArrangement buildWindowsArrangement (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block,
                                               CubaseSong& song)
{
    return build (bytes, size, block, song, false);
}

} // namespace sarnik
