#pragma once

// A plain walk of the raw records of an FL Studio file, for tests that count
// what a file holds without the reader under test. Only for well-formed files.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace sarnik::fltest
{

/** What a plain walk of the raw records counts, written here from the format
    and sharing nothing with the reader: channels (0x40), patterns with notes
    (0xE0 after 0x41, 24-byte records of FL 9 on) and the notes the scenes
    and the playlist placements (32-byte items of FL 9 to 20) hold. */
struct RawCounts
{
    int channels = 0;
    std::map<int, long> notesOfPattern;
    std::vector<int> placedPatterns;

    long sceneNotes() const
    {
        long total = 0;
        for (const auto& [number, notes] : notesOfPattern)
            total += notes;
        return total;
    }

    long placedNotes() const
    {
        long total = 0;
        for (const auto number : placedPatterns)
            if (const auto found = notesOfPattern.find (number); found != notesOfPattern.end())
                total += found->second;
        return total;
    }

    int patternsWithNotes() const
    {
        int count = 0;
        for (const auto& [number, notes] : notesOfPattern)
            count += notes > 0 ? 1 : 0;
        return count;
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

} // namespace sarnik::fltest
