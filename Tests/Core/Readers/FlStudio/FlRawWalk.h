#pragma once

// A plain walk of the raw records of an FL Studio file, for tests that count
// what a file holds without the reader under test. Only for well-formed files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace sarnik::fltest
{

/** What a plain walk of the raw records counts, written here from the format
    and sharing nothing with the reader: channels (0x40), patterns with notes
    (0xE0 after 0x41, 24-byte records of FL 9 on), the playlist placements
    (32-byte items of FL 9 to 20) and the notes they hold, and the patterns
    the playlist never places. */
struct RawCounts
{
    int channels = 0;
    std::map<int, long> notesOfPattern;
    std::vector<int> placedPatterns;

    long placedNotes() const
    {
        long total = 0;
        for (const auto number : placedPatterns)
            if (const auto found = notesOfPattern.find (number); found != notesOfPattern.end())
                total += found->second;
        return total;
    }

    bool placed (int number) const
    {
        return std::find (placedPatterns.begin(), placedPatterns.end(), number) != placedPatterns.end();
    }

    /** The patterns with notes that the playlist never places: the project's scenes. */
    int unplacedPatternsWithNotes() const
    {
        int count = 0;
        for (const auto& [number, notes] : notesOfPattern)
            count += notes > 0 && ! placed (number) ? 1 : 0;
        return count;
    }

    long unplacedNotes() const
    {
        long total = 0;
        for (const auto& [number, notes] : notesOfPattern)
            total += placed (number) ? 0 : notes;
        return total;
    }
};

inline RawCounts walkRawEvents (const void* data)
{
    RawCounts counts;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    const auto u32 = [bytes] (std::size_t at)
    {
        return (std::uint32_t)bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               ((std::uint32_t)bytes[at + 3] << 24);
    };
    const std::size_t end = 22 + u32 (18);
    std::size_t at = 22;
    int pattern = -1;
    while (at < end)
    {
        const auto id = bytes[at++];
        std::size_t size = id < 0x40 ? 1 : id < 0x80 ? 2 : id < 0xC0 ? 4 : 0;
        if (id >= 0xC0)
            for (int shift = 0;; shift += 7)
            {
                const auto byte = bytes[at++];
                size |= (std::size_t) (byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    break;
            }
        const auto value = size <= 4 ? (bytes[at] | (size > 1 ? bytes[at + 1] << 8 : 0)) : 0;
        if (id == 0x40)
        {
            ++counts.channels;
            pattern = -1;
        }
        else if (id == 0x41)
        {
            pattern = value;
            counts.notesOfPattern[pattern];
        }
        else if (id == 0xE0 && pattern >= 0)
            counts.notesOfPattern[pattern] += (long)(size / 24);
        else if (id == 0xE9)
            for (std::size_t item = 0; item + 32 <= size; item += 32)
            {
                const auto index = bytes[at + item + 6] | (bytes[at + item + 7] << 8);
                if (index >= 0x5000)
                    counts.placedPatterns.push_back (index - 0x5000);
            }
        at += size;
    }
    return counts;
}


/** One event of a well-formed file: its id, the value of a fixed-size one and the payload. */
struct RawEvent
{
    std::uint8_t id = 0;
    std::uint32_t value = 0;
    std::vector<std::uint8_t> payload;

    /** The payload as a UTF-16LE text of ASCII letters, up to its zero unit. */
    std::string text() const
    {
        std::string out;
        for (std::size_t c = 0; c + 1 < payload.size() && (payload[c] | payload[c + 1]) != 0; c += 2)
            out += payload[c + 1] == 0 && payload[c] < 0x80 ? (char)payload[c] : '?';
        return out;
    }
};

/** Every event of the data chunk in order; the id alone gives the payload size. */
inline std::vector<RawEvent> rawEvents (const std::vector<std::uint8_t>& file)
{
    std::vector<RawEvent> events;
    if (file.size() < 22)
        return events;
    const std::size_t end = std::min<std::size_t> (
        file.size(), 22 + ((std::size_t)file[18] | file[19] << 8 | file[20] << 16 | (std::size_t)file[21] << 24));
    std::size_t at = 22;
    while (at < end)
    {
        RawEvent event;
        event.id = file[at++];
        std::size_t size = event.id < 0x40 ? 1 : event.id < 0x80 ? 2 : event.id < 0xC0 ? 4 : 0;
        if (event.id >= 0xC0)
            for (int shift = 0; at < end; shift += 7)
            {
                const auto byte = file[at++];
                size |= (std::size_t) (byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    break;
            }
        if (at + size > end)
            break;
        event.payload.assign (file.begin() + (long)at, file.begin() + (long)(at + size));
        if (event.id < 0xC0)
            for (std::size_t i = 0; i < size; ++i)
                event.value |= (std::uint32_t)file[at + i] << (8 * i);
        events.push_back (std::move (event));
        at += size;
    }
    return events;
}

/** One note record of FL 9 on (24 bytes). */
struct RawNote
{
    std::uint32_t position = 0;
    std::uint16_t channel = 0;
    std::uint32_t length = 0;
    std::uint16_t key = 0;
    std::uint8_t velocity = 0;
};

/** One 80-byte playlist item of FL 25. */
struct RawItem
{
    std::uint32_t position = 0;
    std::uint16_t index = 0;
    std::uint32_t length = 0;
    std::uint16_t trackFromBottom = 0;
    bool muted = false;
    std::uint32_t id = 0;
    float sampleStart = 0.0f;
    float sampleEnd = 0.0f;
};

struct RawMarker
{
    std::uint32_t position = 0;
    std::string name;
};

struct RawTempoPoint
{
    double beatsSincePrevious = 0.0;
    double value = 0.0;
};

/** What a plain walk of an FL 25 file gives: whether the events end exactly
    at the end of the data chunk, the header's channel count, the channel
    blocks, the notes of each pattern, the 80-byte playlist items, the markers
    (0x94 then the next 0xCD) and the points of the automation data (0xEA) of
    the first channel of type 5. */
struct Fl25Walk
{
    bool endsAtDataEnd = false;
    int headerChannels = 0;
    int channels = 0;
    std::map<int, std::vector<RawNote>> notesOfPattern;
    std::vector<RawItem> items;
    std::vector<RawMarker> markers;
    std::vector<RawTempoPoint> tempoPoints;
};

inline Fl25Walk walkFl25Events (const std::vector<std::uint8_t>& file)
{
    Fl25Walk walk;
    if (file.size() < 22)
        return walk;
    const auto* bytes = file.data();
    const auto u16 = [bytes] (std::size_t at) { return (std::uint16_t) (bytes[at] | (bytes[at + 1] << 8)); };
    const auto u32 = [bytes] (std::size_t at)
    {
        return (std::uint32_t)bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               ((std::uint32_t)bytes[at + 3] << 24);
    };
    const auto f64 = [bytes] (std::size_t at)
    {
        double value;
        std::memcpy (&value, bytes + at, 8);
        return value;
    };
    const auto f32 = [bytes] (std::size_t at)
    {
        float value;
        std::memcpy (&value, bytes + at, 4);
        return value;
    };
    walk.headerChannels = u16 (10);
    const std::size_t end = 22 + u32 (18);
    std::size_t at = 22;
    int pattern = -1;
    int channelType = -1;
    bool inMarker = false;
    bool tempoTaken = false;
    while (at < end && at < file.size())
    {
        const auto id = bytes[at++];
        std::size_t size = id < 0x40 ? 1 : id < 0x80 ? 2 : id < 0xC0 ? 4 : 0;
        if (id >= 0xC0)
            for (int shift = 0; at < file.size(); shift += 7)
            {
                const auto byte = bytes[at++];
                size |= (std::size_t) (byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    break;
            }
        if (at + size > file.size())
            return walk;
        const std::uint32_t value = size == 1 ? bytes[at] : size == 2 ? u16 (at) : size == 4 ? u32 (at) : 0;
        if (id == 0x40)
        {
            ++walk.channels;
            pattern = -1;
            channelType = -1;
        }
        else if (id == 0x15 && channelType < 0)
            channelType = (int)value;
        else if (id == 0x41)
            pattern = (int)value;
        else if (id == 0xE0 && pattern >= 0)
            for (std::size_t r = at; r + 24 <= at + size; r += 24)
                walk.notesOfPattern[pattern].push_back ({u32 (r), u16 (r + 6), u32 (r + 8), u16 (r + 12), bytes[r + 21]});
        else if (id == 0xE9)
            for (std::size_t r = at; r + 80 <= at + size; r += 80)
                walk.items.push_back ({u32 (r), u16 (r + 6), u32 (r + 8), u16 (r + 12), (u16 (r + 18) & 0x2000) != 0,
                                       u32 (r + 32), f32 (r + 24), f32 (r + 28)});
        else if (id == 0x94)
        {
            walk.markers.push_back ({value, {}});
            inMarker = true;
        }
        else if (id == 0xCD && inMarker)
        {
            std::string name;
            for (std::size_t c = at; c + 1 < at + size; c += 2)
                if (const auto unit = u16 (c); unit != 0)
                    name += unit < 0x80 ? (char)unit : '?';
            walk.markers.back().name = name;
            inMarker = false;
        }
        else if (id == 0xEA && channelType == 5 && ! tempoTaken && size >= 21)
        {
            const auto count = u32 (at + 17);
            for (std::uint32_t k = 0; k < count && 21 + 24 * (std::size_t) (k + 1) <= size; ++k)
                walk.tempoPoints.push_back ({f64 (at + 21 + 24 * k), f64 (at + 21 + 24 * k + 8)});
            tempoTaken = true;
        }
        at += size;
    }
    walk.endsAtDataEnd = at == end && end == file.size();
    return walk;
}

} // namespace sarnik::fltest
