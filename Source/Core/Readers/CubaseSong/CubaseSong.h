#pragma once

// The song (".all") and arrangement (".arr") files of old Cubase versions, in
// the Atari form and the Windows form (96- and 192-byte records): the file is
// recognised, its arrangement blocks found and measured, the master track and
// the tempo record read, and each block's records built into tracks, parts and
// notes. Everything is bounded by the file's bytes; nothing throws, and what
// cannot be read inside a block is counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct CubaseSongNote
{
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint8_t channel = 0;
};

using CubaseSongNotes = std::shared_ptr<const std::vector<CubaseSongNote>>;

struct CubaseSongTrack
{
    std::uint64_t recordOffset = 0;
    std::uint16_t number = 0;
    std::uint8_t kind = 0;
    std::optional<std::string> name;
    std::uint8_t muteIndex = 0;
    std::uint8_t outputChannel = 0;
    bool muted = false;
};

struct CubaseSongPart
{
    std::uint64_t recordOffset = 0;
    std::uint16_t trackNumber = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::optional<std::string> name;
    bool isGhost = false;
    std::uint32_t partIdentity = 0;
    bool eventsRead = false;
    std::uint32_t eventCount = 0;
    std::int16_t delay = 0;
    std::int8_t velocityShift = 0;
    std::uint8_t velocityCompression = 0;
    std::int8_t transpose = 0;
    bool muted = false;
    /** Never null; a ghost shares its source's notes. */
    CubaseSongNotes notes = std::make_shared<const std::vector<CubaseSongNote>>();
};

struct CubaseMasterEntry
{
    std::uint32_t position = 0;
    std::uint32_t value = 0;
    /** 1 tempo, 2 meter. */
    std::uint8_t kind = 0;
};

struct CubaseSongArrangement
{
    std::vector<CubaseSongTrack> tracks;
    std::vector<CubaseSongPart> parts;
    std::vector<CubaseMasterEntry> masterEntries;
};

struct CubaseSong
{
    std::uint32_t ticksPerQuarter = 192;
    /** 70 for the Atari form, else the Windows record size. */
    std::uint16_t form = 70;
    bool hasPartParameters = true;
    std::uint32_t headerTempo = 0;
    std::uint8_t masterTrackMode = 0;
    std::optional<bool> tempoRecordMasterOn;
    std::optional<std::uint32_t> tempoRecordValue;
    std::vector<CubaseSongArrangement> arrangements;
    std::int64_t unlistedKindParts = 0;
    std::int64_t unreadableParts = 0;
    std::int64_t groupParts = 0;
    std::int64_t audioParts = 0;
    std::int64_t rejectedNotes = 0;
    std::int64_t otherEvents = 0;
};

struct CubaseSongResult
{
    std::optional<CubaseSong> song;
    std::string error;
};

CubaseSongResult parseCubaseSongFile (const void* bytes, std::size_t size);
CubaseSongResult parseCubaseArrFile (const void* bytes, std::size_t size);

/** What an event reader gives for one part. */
struct CubaseEventScan
{
    std::vector<CubaseSongNote> notes;
    std::uint32_t eventCount = 0;
    std::uint32_t otherEventCount = 0;
    std::uint32_t rejectedNoteCount = 0;
    bool ok = false;
};

/** The events of one part record: the long form (192-byte records) or the
    short form from record offset 86 (Atari) or 112 (96-byte records). */
CubaseEventScan readPartEvents (const std::uint8_t* bytes, std::size_t size, std::uint64_t recordOffset,
                                std::uint64_t spanEnd, bool longForm, bool atari);

/** Up to 10 Latin-1 characters ended by 0 or 255; none for an empty name. */
std::optional<std::string> readPartName (const std::uint8_t* bytes, std::size_t size, std::uint64_t offset);

} // namespace sarnik
