#pragma once

// Steinberg Pro-24 songs: a header of 752 or 2,946 bytes, a table of 32-byte
// track entries (pattern entries closed by a track end entry, 24 tracks), a
// master track of 8-byte entries ended by a mark, and behind it the event
// lists of the patterns, which pointers relative to a base value name. Many
// pattern entries may name one event list: it is read once and shared.
// Every number is big-endian; nothing throws for bad bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

struct Pro24Note
{
    std::uint32_t time = 0;
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint32_t duration = 0;
};

/** What one event list yields. */
struct Pro24Events
{
    bool complete = false;
    std::vector<Pro24Note> notes;
};

struct Pro24Pattern
{
    std::uint32_t start = 0;
    /** 0: not stated. */
    std::uint32_t length = 0;
    bool hasSettings = false;
    /** The pattern's event list, shared with every pattern that names the same one. */
    std::shared_ptr<const Pro24Events> events;
    bool complete() const { return events != nullptr && events->complete; }
};

struct Pro24Track
{
    std::string name;
    std::uint8_t channel = 0;
    std::vector<Pro24Pattern> patterns;
};

struct Pro24Song
{
    std::uint32_t headerSize = 0;
    std::uint16_t tempo = 0;
    std::vector<std::uint32_t> tempoTimes;
    std::vector<Pro24Track> tracks;
};

struct Pro24ParseResult
{
    bool ok = false;
    std::string error;
    Pro24Song song;
};

/** The header size that the file size and the length at offset 4 give (0 when the length exceeds the size). */
std::uint32_t pro24HeaderSize (std::uint64_t fileSize, std::uint32_t dataLength);

Pro24ParseResult parsePro24Song (const void* bytes, std::size_t length);

Pro24Events readPro24Events (const std::uint8_t* bytes, std::size_t length, std::size_t offset);

} // namespace sarnik
