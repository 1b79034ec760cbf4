#pragma once

// The block run of a Mixcraft project file (RIFF form "MXC3"), walked once
// front to back into one record: tracks and clips as byte copies, the marker
// list, the project format version and the devices of the effect lists. The
// meaning of a block often hangs on the one before it, so the walk carries a
// small context. Nothing here throws for bad input.

#include "Core/Model/ProjectDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One inner block of a MIDI clip's list, its pad byte left out. */
struct MixcraftBlock
{
    std::string id;
    std::vector<std::uint8_t> bytes;
};

struct MixcraftTrack
{
    /** "TrkA"; a "TrkM" track holds MIDI. */
    bool isAudio = false;
    std::vector<std::uint8_t> bytes;
    /** A "LanI" block came right after the track block. */
    bool hasLaneInfo = false;
    /** A "TEnv" block came right after that "LanI". */
    bool hasLaneEnvelope = false;
};

struct MixcraftClip
{
    /** "ClpA"; otherwise a "ClpM" list. */
    bool isAudio = false;
    std::uint64_t trackIndex = 0;
    bool hasTrack = false;
    /** The "ClpA" payload; empty for a MIDI clip, whose inner blocks hold all that is read of it. */
    std::vector<std::uint8_t> bytes;
    /** "CpMD", "ClhM" and "CleM" blocks of a MIDI clip, in file order. */
    std::vector<MixcraftBlock> blocks;
    bool blockTreeBroken = false;
};

/** One entry of the marker list; the first one carries the project's tempo and metre. */
struct MixcraftMarker
{
    /** 500 units to the beat. */
    double position = 0;
    double tempo = 0;
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    bool tempoSet = false;
    bool meterSet = false;
    /** The 292 stored name bytes. */
    std::vector<std::uint8_t> nameBytes;
};

struct MixcraftProject
{
    std::vector<MixcraftTrack> tracks;
    std::vector<ProjectDevice> devices;
    std::vector<MixcraftClip> clips;
    std::vector<MixcraftMarker> markers;
    /** The first marker block was read whole and no second one followed. */
    bool markersRead = false;
    /** Some "PROJ" block held a version other than 1.8, 1.92 and 2.0. */
    bool versionUnchecked = false;
    /** The last "PROJ" block held one of them. */
    bool versionKnown = false;
    /** The last "PROJ" block held something other than 2.0. */
    bool versionNot2 = false;
    std::uint64_t envelopeCount = 0;
    bool ok = false;
    std::string error;
};

/** The record of the file's bytes; ok false with "kein Mixcraft-Projekt" or
    "corrupt Mixcraft block tree" (and nothing else kept) when it cannot be read. */
MixcraftProject parseMixcraftProject (const void* bytes, std::size_t length);

/** Appends the entries of one marker payload; false when its size, count or a
    position or tempo does not hold (entries appended before stay). */
bool readMixcraftMarkers (const std::uint8_t* payload, std::size_t length, MixcraftProject& project);

/** Collects the inner blocks of the "ClpM" list whose block starts at `at`;
    false when they do not end exactly at the list's end. */
bool readMixcraftClipBlocks (const std::uint8_t* file, std::size_t at, MixcraftClip& clip);

/** The name of a send or bus channel block: Windows-1252 from offset 8 up to the
    first zero byte; empty without one. */
std::string readMixcraftChannelName (const std::uint8_t* payload, std::size_t length);

/** The text from `start` up to the next zero byte when there is one and the
    text is well-formed UTF-8. */
std::optional<std::string> readZeroTerminatedUtf8 (const std::vector<std::uint8_t>& bytes, std::size_t start);

/** Appends one device per named "EfxD" entry of an "EfxL", "EisL" or "Eifx"
    list payload (starting at its type); a list whose walk breaks or holds a
    malformed entry gives none. */
void readMixcraftDevices (const std::uint8_t* payload, std::size_t length, std::uint64_t trackIndex, bool hasTrack,
                          const std::string& channel, std::vector<ProjectDevice>& devices);

} // namespace sarnik
