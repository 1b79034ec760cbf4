/*
 * Recognises KCS data and reads it into tracks and sequences. The content test and the parser
 * share one table reader, which yields a range of event indexes for each used entry; the parser
 * runs the content test first and relies on its outcome. Each range is then decoded on its own,
 * with time starting at 0 and notes paired within that range.
 */
#include "Core/Readers/Retro/Kcs/KcsSong.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <map>

namespace sarnik
{
namespace
{
constexpr std::size_t eventArea = 9424;

struct Range
{
    bool sequence;
    int number;
    std::uint32_t first;
    std::uint32_t last;
};

/** The used entries of both tables in table order, or none when a pair of indexes is unreadable. */
std::optional<std::vector<Range>> readTables (const ByteCursor& block)
{
    std::vector<Range> used;
    // An entry is unused when both indexes are 0xFFFFFFFF, which is valid and adds nothing. One
    // such index alone, or a last below the first, makes the whole table unreadable.
    const auto entry = [&] (bool sequence, int number, std::size_t firstAt, std::size_t lastAt)
    {
        const auto first = block.at (firstAt).u32be();
        const auto last = block.at (lastAt).u32be();
        if (first == 0xFFFFFFFF)
            return last == 0xFFFFFFFF;
        if (last == 0xFFFFFFFF || last < first)
            return false;
        used.push_back ({ sequence, number, first, last });
        return true;
    };
    for (int i = 0; i < 128; ++i)
        if (! entry (true, i, 4 * (std::size_t) i, 768 + 4 * (std::size_t) i))
            return std::nullopt;
    for (int j = 0; j < 64; ++j)
        if (! entry (false, j, 512 + 4 * (std::size_t) j, 1280 + 4 * (std::size_t) j))
            return std::nullopt;
    return used;
}
} // namespace

bool kcsContentTest (const std::uint8_t* head, std::size_t headCount, std::uint64_t size, const std::uint8_t* tail8,
                     bool cub)
{
    // Must come first: the subtractions from the unsigned size below would wrap around for a
    // shorter file.
    if (head == nullptr || headCount < (cub ? 1544u : 1536u) || size < (cub ? 9432u : 9424u))
        return false;

    const ByteCursor headBytes (head, headCount);
    std::uint64_t events = 0;
    if (cub)
    {
        // The second word of the prefix is the block length. A length of 9,436 leaves 12 bytes
        // behind the fixed area, so 2 events.
        const std::uint64_t blockLength = headBytes.at (4).u32be();
        if (headBytes.at (0).u32be() != 0 || blockLength < eventArea || (blockLength - eventArea) % 6 != 0 || blockLength > size - 8)
            return false;
        events = (blockLength - eventArea) / 6;
    }
    else
    {
        if (head[0] == 0 && head[1] == 0 && head[2] == 0 && (head[3] == 0x46 || head[3] == 0x48) && head[4] == 0
            && head[5] == 0 && head[6] == 6)
            return false;
        std::uint64_t trailer = 0;
        // The four bytes before the marker give the trailer's length without these last 8 bytes,
        // so a value of 100 means 108 bytes to take off. The sum is made in 64 bits and cannot
        // overflow.
        if (tail8 != nullptr && tail8[4] == 0x10 && tail8[5] == 0x28 && tail8[6] == 0x68 && tail8[7] == 0x59)
            trailer = (std::uint64_t) ByteCursor (tail8, 8).u32be() + 8;
        if (size < trailer + eventArea || (size - trailer - eventArea) % 6 != 0)
            return false;
        events = (size - trailer - eventArea) / 6;
    }

    auto used = readTables (headBytes.at (cub ? 8 : 0).sub (headCount - (cub ? 8 : 0)));
    if (! used.has_value())
        return false;
    if (used->empty())
        return events == 0;
    // Sorted by start, the ranges have to join up: with 10 events, 0 to 4 and 5 to 9 move the
    // expected index from 0 to 5 to 10. A gap, an overlap or a remainder at the end fails.
    std::stable_sort (used->begin(), used->end(), [] (const Range& a, const Range& b) { return a.first < b.first; });
    std::uint64_t next = 0;
    for (const auto& range : *used)
    {
        if (range.first != next)
            return false;
        next = (std::uint64_t) range.last + 1;
    }
    return next == events;
}

// Each event begins with a 16-bit time step that is added up, also for events of a kind that is
// otherwise ignored. Dropping such a step would shift everything after it.
KcsEntry readKcsEvents (const ByteCursor& events, std::uint32_t first, std::uint32_t last)
{
    KcsEntry entry;
    if (last < first)
        return entry;
    struct Started
    {
        KcsNote note;
        bool open;
    };
    std::vector<Started> started;
    // Waiting notes by channel and key, as indexes into the started notes; pointers would break
    // when that vector grows.
    std::map<std::pair<int, int>, std::deque<std::size_t>> open;
    std::uint64_t t = 0;
    // The 64-bit counter lets the loop end even when last is the highest 32-bit value.
    for (std::uint64_t k = first; k <= last; ++k)
    {
        auto event = events.at (6 * k);
        t += event.u16be();
        // The braces fix the order of the reads from left to right. The two zeros stand in for the
        // time step, so that the indexes match the byte positions in the event.
        const std::uint8_t e[6] = { 0, 0, event.u8(), event.u8(), event.u8(), event.u8() };
        const auto status = e[2];
        const int key = e[3] & 0x7F;
        const int velocity = e[4] & 0x7F;
        if (status == 4)
            entry.tempoEvents.push_back ({ t, (std::uint16_t) (e[4] << 8 | e[5]) });
        else if (status >= 0x90 && status <= 0x9F && velocity != 0)
        {
            // The duration has 10 bits: the top bit of the key byte counts 512, that of the
            // velocity byte 256, and the last byte the rest. Key byte 0xBC, velocity byte 0x64 and
            // last byte 0x10 give key 60, velocity 100 and duration 528. A duration of 0 leaves
            // the note waiting for its end.
            const std::uint64_t duration = (std::uint64_t) (e[3] >> 7) << 9 | (std::uint64_t) (e[4] >> 7) << 8 | e[5];
            const int channel = status & 0x0F;
            started.push_back ({ { t, (std::uint8_t) channel, (std::uint8_t) key, (std::uint8_t) velocity, duration },
                                 duration == 0 });
            if (duration == 0)
                open[{ channel, key }].push_back (started.size() - 1);
        }
        else if ((status >= 0x80 && status <= 0x8F) || (status >= 0x90 && status <= 0x9F))
        {
            // A note-on with velocity 0 also lands here as an end. It closes the oldest waiting
            // note of its channel and key; without one it is ignored, which also covers ends for
            // notes that carry their own duration.
            auto& queue = open[{ status & 0x0F, key }];
            if (queue.empty())
                continue;
            auto& note = started[queue.front()];
            queue.pop_front();
            note.note.duration = t - note.note.time;
            note.open = false;
        }
    }
    // Notes come out in the order they started, not in the order they ended.
    for (auto& s : started)
    {
        if (s.open)
            ++entry.unendedNotes;
        else
            entry.notes.push_back (s.note);
    }
    return entry;
}

KcsParseResult parseKcsFile (const void* data, std::size_t length, bool cub)
{
    KcsParseResult result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (! kcsContentTest (bytes, length, length, length >= 8 ? bytes + length - 8 : nullptr, cub))
    {
        result.error = "keine KCS-Datei";
        return result;
    }
    const auto* block = bytes + (cub ? 8 : 0);
    const ByteCursor blockBytes (block, length - (cub ? 8 : 0));
    auto& song = result.song;
    song.cub = cub;
    // 0xFFFF here means that the header values do not apply: the resolution stays at its default
    // of 24 and there is no header tempo.
    if (blockBytes.at (6944).u16be() != 0xFFFF)
    {
        song.resolution = blockBytes.at (7072).u16be();
        song.headerTempo = blockBytes.at (7068).f32be();
    }
    static const int known[] = { 24, 48, 96, 120, 192, 240, 384, 480 };
    if (std::find (std::begin (known), std::end (known), song.resolution) == std::end (known))
    {
        result.error = "Zeitaufl\xC3\xB6sung unbekannt";
        return result;
    }
    // Can be used without a check, since the content test has already read the same tables
    // successfully.
    const auto used = readTables (blockBytes);
    const auto events = blockBytes.at (eventArea).sub (blockBytes.size() - eventArea);
    for (const auto& range : *used)
    {
        auto entry = readKcsEvents (events, range.first, range.last);
        entry.number = range.number;
        // Names take 8 bytes each: 128 for the sequences from 1728, so those of the tracks follow
        // at 2752.
        entry.name = retroFieldName (block + (range.sequence ? 1728 : 2752) + 8 * (std::size_t) range.number);
        (range.sequence ? song.sequences : song.tracks).push_back (std::move (entry));
    }
    result.ok = true;
    return result;
}

} // namespace sarnik
