#pragma once

// C-Lab Notator songs (".son": 100 patterns of 16 track slots, and an
// arrangement) and pattern files (".pat": a run of track blocks). Both are
// built of track blocks whose events are 6-byte records with 20-bit tick
// positions; position 7,680 is the start. Slots that point at one block share
// it, read once. Every number is big-endian; nothing throws for bad bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

struct NotatorNote
{
    std::uint32_t time = 0;
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint32_t duration = 0;
};

struct NotatorEvents
{
    bool complete = false;
    std::size_t endOffset = 0;
    std::vector<NotatorNote> notes;
    std::vector<std::int32_t> tempoTimes;
    std::int64_t notesWithoutEnd = 0;
    std::int64_t notesBeforeStart = 0;
};

struct NotatorTrack
{
    bool readable = false;
    std::string name;
    std::uint8_t channel = 0;
    bool hasSettings = false;
    NotatorEvents events;
    bool hasNotes() const { return readable && ! events.notes.empty(); }
};

struct NotatorArrangementEntry
{
    std::uint8_t pattern = 0;
    std::int32_t time = 0;
    std::uint8_t setting = 0;
};

struct NotatorSong
{
    std::uint8_t numerator = 0;
    std::uint16_t barTicks = 0;
    std::uint32_t tempo = 0;
    /** Pattern × 16 + track slot; null for an empty slot. */
    std::array<std::shared_ptr<const NotatorTrack>, 1600> slots;
    std::vector<NotatorArrangementEntry> arrangement;
    bool arrangementComplete = false;
};

struct NotatorPatternFile
{
    std::vector<NotatorTrack> tracks;
};

struct NotatorSongParse
{
    bool ok = false;
    std::string error;
    NotatorSong song;
};

struct NotatorPatternParse
{
    bool ok = false;
    std::string error;
    NotatorPatternFile file;
};

NotatorSongParse parseNotatorSong (const void* bytes, std::size_t length);
NotatorPatternParse parseNotatorPattern (const void* bytes, std::size_t length);
NotatorTrack readNotatorTrack (const std::uint8_t* bytes, std::size_t length, std::size_t offset, std::size_t headLength);
NotatorEvents readNotatorEvents (const std::uint8_t* bytes, std::size_t length, std::size_t offset);

} // namespace sarnik
