#pragma once

// Dr. T's KCS songs: a fixed block of 128 sequences and 64 tracks, each
// naming a run of consecutive 6-byte events, their names, a few header
// values, and from offset 9,424 the events. A ".cub" file puts an 8-byte
// prefix in front of the block; an ".all" file may carry a trailer behind it,
// announced in its last 8 bytes. The content test tells a KCS song from the
// other ".all" files by its size and by entries that cover the events without
// gap or overlap. Every number is big-endian; nothing throws for bad bytes.

#include "Core/Formats/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct KcsNote
{
    std::uint64_t time = 0;
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint64_t duration = 0;
};

struct KcsTempoEvent
{
    std::uint64_t time = 0;
    /** Tenths of a beat per minute. */
    std::uint16_t value = 0;
};

struct KcsEntry
{
    int number = 0;
    std::string name;
    std::vector<KcsNote> notes;
    std::vector<KcsTempoEvent> tempoEvents;
    std::int64_t unendedNotes = 0;
};

struct KcsSong
{
    bool cub = false;
    std::uint16_t resolution = 24;
    std::optional<float> headerTempo;
    std::vector<KcsEntry> tracks;
    std::vector<KcsEntry> sequences;
};

struct KcsParseResult
{
    bool ok = false;
    std::string error;
    KcsSong song;
};

/** The first bytes (1,536 at least, 1,544 for ".cub"), the file size and the last 8 bytes (or none). */
bool kcsContentTest (const std::uint8_t* head, std::size_t headCount, std::uint64_t fileSize,
                     const std::uint8_t* tail8, bool cub);

KcsParseResult parseKcsFile (const void* bytes, std::size_t length, bool cub);

/** The notes and tempo events of the events first to last of the event area
    (none when last is below first); events beyond the area read as zeros. */
KcsEntry readKcsEvents (const ByteCursor& events, std::uint32_t first, std::uint32_t last);

} // namespace sarnik
