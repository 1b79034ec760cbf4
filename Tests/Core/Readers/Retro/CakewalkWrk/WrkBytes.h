#pragma once

// Cakewalk .wrk files built from their layout: the header, chunks of every
// kind the reader takes, events of both forms, and the end id.

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <string>

namespace sarnik::retrotest
{

struct WrkBytes
{
    int version = 3;
    Bytes chunks;

    WrkBytes& chunk (int id, const Bytes& data)
    {
        put8 (chunks, (unsigned) id);
        put32le (chunks, (std::uint32_t) data.size());
        chunks.insert (chunks.end(), data.begin(), data.end());
        return *this;
    }

    Bytes file (bool withEnd = true) const
    {
        Bytes out;
        putText (out, "CAKEWALK");
        out.insert (out.end(), { 0x1A, 0x00, (std::uint8_t) version });
        out.insert (out.end(), chunks.begin(), chunks.end());
        if (withEnd)
            out.push_back (0xFF);
        return out;
    }
};

/** A note event: 24-bit time, status, key, velocity, 16-bit duration. */
inline Bytes wrkNote (unsigned time, unsigned key, unsigned velocity, unsigned duration, unsigned channel = 0)
{
    Bytes out;
    put24le (out, time);
    put8 (out, 0x90 | channel);
    put8 (out, key);
    put8 (out, velocity);
    put16le (out, duration);
    return out;
}

/** A controller event of the variable form (6 bytes). */
inline Bytes wrkController (unsigned time)
{
    Bytes out;
    put24le (out, time);
    out.insert (out.end(), { 0xB0, 7, 100 });
    return out;
}

/** Chunk 18: the track, a 32-bit count and the events. */
inline Bytes wrkStream (unsigned track, const std::vector<Bytes>& events, int extraCount = 0)
{
    Bytes out;
    put16le (out, track);
    put32le (out, (std::uint32_t) ((int) events.size() + extraCount));
    for (const auto& event : events)
        out.insert (out.end(), event.begin(), event.end());
    return out;
}

/** Chunk 1: a track with two names, channel (-1 for none), key offset and flags. */
inline Bytes wrkTrack1 (unsigned number, const std::string& name, int channel, int keyOffset, unsigned flags)
{
    Bytes out;
    put16le (out, number);
    put8 (out, (unsigned) name.size());
    putText (out, name);
    put8 (out, 0);
    out.insert (out.end(), { channel < 0 ? (std::uint8_t) 0xFF : (std::uint8_t) channel, (std::uint8_t) keyOffset, 0, 0,
                             (std::uint8_t) flags });
    return out;
}

/** Chunk 2: the track, a 16-bit count and fixed 8-byte events. */
inline Bytes wrkFixedStream (unsigned track, const std::vector<Bytes>& events)
{
    Bytes out;
    put16le (out, track);
    put16le (out, (unsigned) events.size());
    for (const auto& event : events)
        out.insert (out.end(), event.begin(), event.end());
    return out;
}

/** Chunk 36: a version-3 track. */
inline Bytes wrkTrack3 (unsigned number, const std::string& name, int channel = -1, int keyOffset = 0,
                        int velocityOffset = 0, bool muted = false)
{
    Bytes out;
    put16le (out, number);
    put8 (out, (unsigned) name.size());
    putText (out, name);
    Bytes rest (20, 0);
    rest[8] = (std::uint8_t) keyOffset;
    rest[9] = (std::uint8_t) velocityOffset;
    rest[18] = channel < 0 ? 0xFF : (std::uint8_t) channel;
    rest[19] = muted ? 1 : 0;
    out.insert (out.end(), rest.begin(), rest.end());
    return out;
}

/** Chunk 49 segment: track, start, id, a name and the events. */
inline Bytes wrkSegment (unsigned track, std::uint32_t start, std::uint32_t id, const std::vector<Bytes>& events)
{
    Bytes out;
    put16le (out, track);
    put32le (out, start);
    put32le (out, id);
    put32le (out, 0);
    put8 (out, 3);
    putText (out, "Seg");
    out.insert (out.end(), 20, 0);
    put32le (out, (std::uint32_t) events.size());
    for (const auto& event : events)
        out.insert (out.end(), event.begin(), event.end());
    return out;
}

/** Chunk 49 of 14 bytes: a copy. */
inline Bytes wrkCopy (unsigned track, std::uint32_t time, std::uint32_t segment, std::uint32_t mustBeZero = 0)
{
    Bytes out;
    put16le (out, track);
    put32le (out, time);
    put32le (out, segment);
    put32le (out, mustBeZero);
    return out;
}

/** Chunks 4 and 15: a count and 18-byte records of time and tempo. */
inline Bytes wrkTempos (const std::vector<std::pair<std::uint32_t, unsigned>>& records)
{
    Bytes out;
    put16le (out, (unsigned) records.size());
    for (const auto& [time, tempo] : records)
    {
        put32le (out, time);
        put32le (out, 0);
        put16le (out, tempo);
        out.insert (out.end(), 8, 0);
    }
    return out;
}

/** Chunk 23: 5-byte meter records. */
inline Bytes wrkMeters (const std::vector<std::pair<unsigned, unsigned>>& meters)
{
    Bytes out;
    put16le (out, (unsigned) meters.size());
    for (const auto& [numerator, exponent] : meters)
    {
        put16le (out, 0);
        put8 (out, numerator);
        put8 (out, exponent);
        put8 (out, 0);
    }
    return out;
}

inline Bytes wrkResolution (unsigned ticks)
{
    Bytes out;
    put16le (out, ticks);
    return out;
}

} // namespace sarnik::retrotest
