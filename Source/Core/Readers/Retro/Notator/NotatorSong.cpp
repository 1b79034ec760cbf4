/*
 * Turns song and pattern bytes into tracks of notes timed from the start position. Both parsers
 * read a block through readNotatorTrack, which checks the block head and leaves the events to
 * readNotatorEvents. A song finds its blocks through a table of offsets, while a pattern file is
 * walked from one end record to the next block. An unreadable block stays in a song as an
 * unreadable track, but fails a whole pattern file.
 */
#include "Core/Readers/Retro/Notator/NotatorSong.h"

#include "Core/Formats/ByteCursor.h"

#include <deque>
#include <map>

namespace sarnik
{
namespace
{
constexpr std::int64_t startPosition = 7680;
constexpr std::uint32_t emptySlot = 7488;

// The high nibble of byte 1 is the event kind and is masked off. Bytes 1 to 3 of 0x90 0x1E 0x00
// give 7680, the start position.
std::uint32_t positionOf (const std::uint8_t* e)
{
    return (std::uint32_t) (e[1] & 0x0F) << 16 | (std::uint32_t) e[2] << 8 | e[3];
}

// Positions 0xFFFFE and 0xFFFFF both end a list, whatever the event kind.
bool isEnd (const std::uint8_t* e)
{
    return (e[1] & 0x0F) == 0x0F && (e[2] << 8 | e[3]) >= 0xFFFE;
}

std::string notatorName (const std::uint8_t* field)
{
    std::string name;
    for (int i = 0; i < 8 && field[i] != 0; ++i)
    {
        const auto b = field[i];
        if (b < 0x20 || b == 0x7F)
            continue;
        name.push_back (b >= 0x80 ? '?' : (char) b);
    }
    while (! name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}
} // namespace

// Running out of bytes before an end record gives back an empty result, so notes found up to then
// are dropped too. Overlapping notes of one key and channel end in the order they began: starts at
// 7680 and 7700 with ends at 7800 and 7900 last 120 and 200 ticks.
NotatorEvents readNotatorEvents (const std::uint8_t* bytes, std::size_t length, std::size_t offset)
{
    NotatorEvents events;
    struct Started
    {
        std::uint32_t start;
        std::uint8_t key;
        std::uint8_t channel;
        std::uint8_t velocity;
        bool ended = false;
        std::uint32_t end = 0;
    };
    std::vector<Started> started;
    // Holds indexes into started, since growing that vector would invalidate pointers to its
    // elements.
    std::map<std::pair<int, int>, std::deque<std::size_t>> queued;
    std::size_t r = offset;
    for (;;)
    {
        if (r > length || length - r < 6)
            return {};
        const auto* e = bytes + r;
        if (isEnd (e))
        {
            events.complete = true;
            events.endOffset = r;
            break;
        }
        const int kind = e[1] >> 4;
        const auto t = positionOf (e);
        // Raw values 0 and 1 both become velocity 0, which makes a 0x9 event end a note instead of
        // starting one; raw 200 becomes 100.
        const std::uint8_t velocity = e[4] >> 1;
        const std::uint8_t channel = e[5] & 0x0F;
        const std::uint8_t key = e[0];
        if (kind == 0x7)
        {
            if (key == 1)
                events.tempoTimes.push_back ((std::int32_t) (t - startPosition));
        }
        else if (kind == 0x9 && velocity > 0)
        {
            if (key < 0x80)
            {
                started.push_back ({ t, key, channel, velocity });
                queued[{ key, channel }].push_back (started.size() - 1);
            }
        }
        else if (kind == 0x8 || kind == 0x9)
        {
            if (key < 0x80)
            {
                auto& queue = queued[{ key, channel }];
                if (! queue.empty())
                {
                    auto& note = started[queue.front()];
                    queue.pop_front();
                    note.ended = true;
                    note.end = t;
                }
            }
        }
        r += 6;
    }
    for (const auto& note : started)
    {
        // Tested before the start position, so a note with both defects counts once, as one
        // without end. It also keeps the unsigned duration below from wrapping.
        if (! note.ended || note.end < note.start)
            ++events.notesWithoutEnd;
        else if ((std::int64_t) note.start < startPosition)
            ++events.notesBeforeStart;
        else
            events.notes.push_back ({ (std::uint32_t) (note.start - startPosition), note.channel, note.key,
                                      note.velocity, note.end - note.start });
    }
    return events;
}

// The head argument is the distance from the block to its first event. The length test comes first
// because length - 44 would wrap for shorter data.
NotatorTrack readNotatorTrack (const std::uint8_t* bytes, std::size_t length, std::size_t offset, std::size_t head)
{
    NotatorTrack track;
    if (length < 44 || offset > length - 44 || bytes[offset + 2] != 0x2C)
        return track;
    const auto* block = bytes + offset;
    track.name = notatorName (block + 22);
    track.channel = block[3] & 0x1F;
    for (int i = 5; i <= 21; ++i)
        track.hasSettings = track.hasSettings || block[i] != 0;
    track.events = readNotatorEvents (bytes, length, offset + head);
    track.readable = track.events.complete;
    return track;
}

NotatorSongParse parseNotatorSong (const void* data, std::size_t length)
{
    NotatorSongParse result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The slot table ends at 1088 + 4 × 1600 = 7488, so this minimum covers every fixed read below
    // and keeps length - 44 from wrapping.
    if (bytes == nullptr || length < 7532)
    {
        result.error = "too short for a Notator song";
        return result;
    }
    if (bytes[0] != 0x3B || bytes[1] != 0x9E || bytes[4] != 0x06 || bytes[5] != 0x50)
    {
        result.error = "not a Notator song";
        return result;
    }
    const ByteCursor file (bytes, length);
    auto& song = result.song;
    song.numerator = bytes[29];
    song.barTicks = file.at (34).u16be();
    song.tempo = file.at (1008).u32be();

    std::map<std::uint32_t, std::shared_ptr<const NotatorTrack>> blocks;
    for (std::size_t i = 0; i < song.slots.size(); ++i)
    {
        const auto offset = file.at (1088 + 4 * i).u32be();
        if (offset == emptySlot)
            continue;
        // Unreadable blocks are kept in the map as well, so their slots hold a track with readable
        // false, not null.
        auto& block = blocks[offset];
        if (block == nullptr)
            block = std::make_shared<const NotatorTrack> (readNotatorTrack (bytes, length, offset, 44));
        song.slots[i] = block;
    }

    // A bad arrangement offset leaves the list empty and the song still valid. Without an end
    // record the entries read so far stay, and arrangementComplete remains false.
    const std::size_t arrangement = file.at (1036).u32be();
    if (arrangement <= length - 44 && bytes[arrangement + 2] == 0x2C)
        for (std::size_t at = arrangement + 44; at <= length - 24; at += 24)
        {
            const auto* e = bytes + at;
            if (isEnd (e))
            {
                song.arrangementComplete = true;
                break;
            }
            song.arrangement.push_back ({ e[0], (std::int32_t) ((std::int64_t) positionOf (e) - startPosition), e[5] });
        }
    result.ok = true;
    return result;
}

NotatorPatternParse parseNotatorPattern (const void* data, std::size_t length)
{
    NotatorPatternParse result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    auto block = readNotatorTrack (bytes, length, 0, 44);
    // The first block has its events 44 bytes in, later ones 48. An end record at 300 closes a
    // file of 306 bytes; in a longer file the next block starts at 312 and its events at 360. Any
    // other ending leaves ok false.
    while (block.readable)
    {
        const auto end = block.events.endOffset;
        result.file.tracks.push_back (std::move (block));
        if (length == end + 6)
        {
            result.ok = true;
            return result;
        }
        block = readNotatorTrack (bytes, length, end + 12, 48);
    }
    result.error = "not a Notator pattern";
    return result;
}

} // namespace sarnik
