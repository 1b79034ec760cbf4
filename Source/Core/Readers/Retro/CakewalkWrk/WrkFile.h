#pragma once

// The parser of Cakewalk .wrk song files: an 11-byte header, then a stream of
// chunks ended by the id 0xFF. The chunks of file versions 2 and 3 that carry
// tracks, notes, tempo, meter, resolution and track placement are read;
// marker and system exclusive chunks are counted; everything else is passed
// over. Unreadable note lists and placement chunks are counted, not failed.
// Every number is little-endian; nothing throws for bad bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct WrkNote
{
    std::uint32_t time = 0;
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint16_t duration = 0;
};

struct WrkTrack
{
    std::uint16_t number = 0;
    std::string name;
    std::optional<std::uint8_t> channel;
    std::int8_t keyOffset = 0;
    std::int8_t velocityOffset = 0;
    bool muted = false;
    bool loop = false;
};

struct WrkStream
{
    std::uint16_t track = 0;
    bool complete = false;
    std::optional<std::uint32_t> firstTime;
    std::vector<WrkNote> notes;
};

struct WrkSegment
{
    std::uint16_t track = 0;
    std::uint32_t start = 0;
    std::uint32_t id = 0;
    std::string name;
    bool complete = false;
    std::vector<WrkNote> notes;
};

struct WrkCopy
{
    std::uint16_t track = 0;
    std::uint32_t time = 0;
    std::uint32_t segmentId = 0;
};

struct WrkTempo
{
    std::uint32_t time = 0;
    /** Hundredths of a beat per minute. */
    std::uint32_t tempo = 0;
};

struct WrkMeter
{
    std::uint16_t measure = 0;
    std::uint8_t numerator = 0;
    std::uint8_t denominatorExponent = 0;
    std::optional<std::int8_t> key;
};

struct WrkFile
{
    int version = 0;
    std::uint16_t resolution = 120;
    bool resolutionAssumed = false;
    std::vector<WrkTrack> tracks;
    std::vector<WrkStream> streams;
    std::vector<WrkSegment> segments;
    std::vector<WrkCopy> copies;
    std::vector<WrkTempo> tempos;
    std::vector<WrkMeter> meters;
    std::vector<std::pair<std::uint16_t, std::int32_t>> trackOffsets;
    std::vector<std::pair<std::uint16_t, std::int16_t>> trackRepeats;
    std::string softwareText;
    std::int64_t damagedCount = 0;
    std::int64_t markerChunks = 0;
    std::int64_t sysexChunks = 0;
    std::int64_t lyricEvents = 0;
};

struct WrkParseResult
{
    bool ok = false;
    std::string error;
    WrkFile file;
};

struct WrkChunk
{
    std::uint8_t id = 0;
    std::size_t start = 0;
    std::size_t length = 0;
};

struct WrkHeader
{
    int version = 0;
    std::vector<WrkChunk> chunks;
    std::string error;
};

WrkHeader readWrkHeader (const void* bytes, std::size_t length);
WrkParseResult parseWrkFile (const void* bytes, std::size_t length);

struct WrkEvents
{
    bool complete = false;
    std::optional<std::uint32_t> firstTime;
    std::vector<WrkNote> notes;
    std::int64_t lyrics = 0;
};

/** The events from the first to the end of the chunk: fixed 8-byte events or the variable form. */
WrkEvents readWrkEvents (const std::uint8_t* bytes, std::size_t length, std::uint64_t declared, bool fixedForm);

} // namespace sarnik
