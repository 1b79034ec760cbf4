#pragma once

// The records of a parsed Cubase or Nuendo project, and the reader of one of
// its archives: the big-endian primitives (numbers, reals, texts, class words
// and references, object heads, object slots, event heads) through which
// every archive reader goes, and the state they share while the arrangement
// is read. A read that does not fit throws sarnik::cubase::Failure with
// "Archive byte " + the archive offset + what is wrong; only the file reader
// (CubaseFile) catches it.
//
// Content that many events name (a shared MIDI part, the warp points of a
// shared audio clip) is held once and shared, never copied per use.

#include "Core/Model/ProjectDevice.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sarnik
{
namespace cubase
{
/** The failure of the whole Cubase and Nuendo project reader. */
struct Failure : std::runtime_error
{
    explicit Failure (const char* message) : std::runtime_error (message) {}
    explicit Failure (const std::string& message) : std::runtime_error (message) {}
    Failure (const Failure&) = default;
};
} // namespace cubase

struct CubaseNote
{
    double start = 0.0;
    double length = 0.0;
    std::uint32_t pitch = 0;
    std::uint32_t velocity = 0;
    /** 0 to 15. */
    std::uint32_t channel = 0;
    std::optional<std::uint32_t> releaseVelocity;
};

struct CubaseMidiEvent
{
    double time = 0.0;
    /** 0xA0, 0xB0, 0xD0 or 0xE0, the channel nibble removed. */
    std::uint32_t status = 0;
    std::uint32_t channel = 0;
    std::uint32_t data1 = 0;
    std::uint32_t data2 = 0;
};

using CubaseNotes = std::shared_ptr<const std::vector<CubaseNote>>;
using CubaseMidiEvents = std::shared_ptr<const std::vector<CubaseMidiEvent>>;

struct CubaseMidiPart
{
    std::string name;
    std::uint16_t flags = 0;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    /** Never null; shared by every event that names the same part. */
    CubaseNotes notes = std::make_shared<const std::vector<CubaseNote>>();
    CubaseMidiEvents events = std::make_shared<const std::vector<CubaseMidiEvent>>();
    /** Events read but not kept (status 0x70, 0xC0 to 0xCF, SysEx). */
    std::uint32_t skippedEvents = 0;
    /** Status-0 events whose slot is empty or holds another object. */
    std::uint32_t otherObjects = 0;
    /** The event list could not be read to its end. */
    bool incomplete = false;
    bool linearTime = false;
};

struct CubaseWarpPoint
{
    double contentSamples = 0.0;
    double time = 0.0;
};

using CubaseWarpPoints = std::shared_ptr<const std::vector<CubaseWarpPoint>>;

struct CubaseAudioEvent
{
    std::string name;
    std::uint16_t flags = 0;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    std::optional<std::string> path;
    std::string folder;
    /** 1 linear, 2 musical, 0 not known. */
    std::int32_t timeBase = 0;
    /** The seconds of one sample of the clip's audio, as a linear clip stores them. */
    std::optional<double> sampleSeconds;
    /** Never null; shared by the events of one clip. */
    CubaseWarpPoints warpPoints = std::make_shared<const std::vector<CubaseWarpPoint>>();
};

struct CubaseTrack
{
    std::string name;
    std::vector<CubaseMidiPart> parts;
    std::vector<CubaseAudioEvent> audioEvents;
    /** Index in folders; -1 at the top level. */
    std::int32_t folder = -1;
    std::optional<bool> muted;
    std::optional<double> volume;
    std::optional<double> pan;
    std::optional<std::uint64_t> busUid;
    std::optional<std::uint64_t> outputBusUid;
    bool linearTime = false;
    /** Where the track began in the arrangement's track lists, among tracks and folders. */
    std::uint32_t listPosition = 0;
};

struct CubaseFolder
{
    std::string name;
    std::int32_t parent = -1;
    std::optional<bool> solo;
    /** Where the folder began in the arrangement's track lists, among tracks and folders. */
    std::uint32_t listPosition = 0;
};

struct CubaseTempoEvent
{
    double beatSeconds = 0.0;
    double ticks = 0.0;
    double seconds = 0.0;
    std::uint16_t rampType = 0;
};

struct CubaseSignatureEvent
{
    double position = 0.0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
};

struct CubaseMarker
{
    std::string name;
    double start = 0.0;
    double length = 0.0;
    bool isRange = false;
    bool linearTime = false;
};

struct CubaseBus
{
    std::string id;
    std::string name;
    /** "submix", "effect" or "master". */
    std::string kind;
    std::optional<std::uint64_t> busUid;
    std::optional<std::uint64_t> outputBusUid;
    std::optional<bool> muted;
    std::optional<double> volume;
    std::optional<double> pan;
};

/** A track whose reading stopped inside it: passed over with all it had
    added, so that the tracks after it are still read. */
struct CubaseUnreadTrack
{
    std::string className;
    /** The name of its list, empty when that could not be read either. */
    std::string name;
    /** The failure that stopped it. */
    std::string reason;
};

/** Where a plugin's stored state lies in the file. */
struct CubasePluginStateRef
{
    bool found = false;
    std::uint64_t componentStart = 0;
    std::uint64_t componentLength = 0;
    std::uint64_t controllerStart = 0;
    std::uint64_t controllerLength = 0;
};

struct CubaseArchive
{
    /** "RIFF" or "RIF2". */
    std::string container;
    std::optional<std::string> application;
    std::optional<std::string> version;
    std::vector<CubaseTempoEvent> tempoEvents;
    float fixedTempo = 0.0f;
    /** 0 the tempo track, 1 the fixed tempo, else not known. */
    std::uint16_t tempoMode = 0;
    std::vector<CubaseSignatureEvent> signatureEvents;
    std::vector<CubaseMarker> markers;
    std::int64_t unreadMarkers = 0;
    std::vector<CubaseTrack> tracks;
    std::vector<CubaseFolder> folders;
    std::vector<CubaseBus> buses;
    std::vector<ProjectDevice> plugins;
    std::vector<CubasePluginStateRef> pluginStates;
    /** Whole bars, -999 to 999. */
    std::optional<std::int32_t> barOffset;
    bool rootIncomplete = false;
    std::vector<CubaseUnreadTrack> unreadTracks;
    /** Objects passed over by class name, and finding codes. */
    std::map<std::string, std::int64_t> counts;
};

struct CubaseObjectHead
{
    std::string className;
    /** Just after the length word. */
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

/** The automation class definitions of one archive, found once. */
struct CubaseAutomationCache
{
    struct Definition
    {
        std::uint64_t offset = 0;
        bool newClass = false;
    };
    std::vector<Definition> paramEvents;
    std::vector<Definition> automationTracks;
};

/** The reader of channel blocks over the archive's bytes. */
struct CubaseDeviceReader
{
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::uint32_t wordWidth = 4;
    std::optional<CubaseAutomationCache> automationCache;
};

/** The big-endian number of the width (in bytes) at the offset; the caller has checked the range. */
inline std::uint64_t cubaseBigEndian (const std::uint8_t* bytes, std::uint64_t at, std::uint32_t width)
{
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

class CubaseArchiveReader
{
public:
    CubaseArchiveReader (const std::uint8_t* bytes, std::size_t size, std::uint32_t wordWidth, CubaseArchive& archive);

    [[noreturn]] void failAt (std::uint64_t offset, const std::string& what) const;

    // The number readers run once per stored value: kept inline.
    void checkArchiveRange (std::uint64_t offset, std::uint64_t count) const
    {
        if (offset > limit || limit - offset < count)
            failAt (offset, ": file is cut off");
    }
    std::uint64_t readArchiveNumber (std::uint64_t& offset, std::uint32_t width) const
    {
        checkArchiveRange (offset, width);
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < width; ++i)
            value = (value << 8) | data[offset + i];
        offset += width;
        return value;
    }
    double readArchiveReal (std::uint64_t& offset, std::uint32_t width) const
    {
        const auto bits = readArchiveNumber (offset, width);
        if (width == 4)
            return (double) std::bit_cast<float> ((std::uint32_t) bits);
        return std::bit_cast<double> (bits);
    }
    std::string readArchiveText (std::uint64_t& offset) const;
    std::string readClassName (std::uint64_t& offset);
    CubaseObjectHead readObjectHead (std::uint64_t& offset);
    std::optional<CubaseObjectHead> readOptionalObject (std::uint64_t& offset);
    void checkInsideParent (const CubaseObjectHead& head, std::uint64_t parentEnd) const;

    struct EventHead
    {
        std::uint16_t flags = 0;
        double start = 0.0;
        double length = 0.0;
        double offset = 0.0;
    };
    EventHead readEventHead (std::uint64_t& offset) const;

    /** A W-byte word at the offset, without moving. */
    std::uint64_t wordAt (std::uint64_t offset) const { return readArchiveNumber (offset, wordWidth); }
    bool topBitSet (std::uint64_t word) const { return (word >> (8 * wordWidth - 1)) != 0; }
    std::uint64_t allOnes() const { return wordWidth == 8 ? ~(std::uint64_t) 0 : 0xFFFFFFFFull; }

    /** "Name @start" of the last object heads read, oldest first. */
    std::vector<std::string> recentObjects() const;

    const std::uint8_t* data;
    std::size_t size;
    std::uint32_t wordWidth;
    CubaseArchive& archive;
    CubaseDeviceReader deviceReader;
    std::uint64_t limit;
    std::uint64_t lastMarker = 0;

    std::map<std::uint64_t, std::string> classNames;
    std::map<std::uint64_t, std::string> objectClasses;
    std::map<std::uint64_t, CubaseMidiPart> partSources;

    std::vector<CubaseObjectHead> patternEvents;
    bool markerTrackMode = false;
    std::int32_t tempoTrackCount = 0;
    std::int32_t signatureTrackCount = 0;
    std::int32_t trackDepth = 0;
    std::int32_t currentFolder = -1;
    /** The next list position of a track or folder. */
    std::uint32_t nextListPosition = 0;
    std::optional<std::string> audioFolderName;
    std::vector<std::optional<std::uint64_t>> folderGroupIds;
    struct DeviceTrackMute
    {
        std::int32_t folder = -1;
        std::uint64_t key = 0;
        std::optional<bool> mute;
    };
    std::vector<DeviceTrackMute> deviceTrackMutes;

    // The clips audio events define, by the key of the clip object.
    std::map<std::uint64_t, std::optional<std::string>> clipPaths;
    std::map<std::uint64_t, std::string> clipFolders;
    std::map<std::uint64_t, std::string> clipNames;
    std::map<std::uint64_t, std::int32_t> clipTimeBases;
    std::map<std::uint64_t, CubaseWarpPoints> clipWarpPoints;
    std::map<std::uint64_t, double> clipSampleSeconds;
    /** The file paths read, by the key of their FNPath object: later clips of the same file refer to them. */
    struct FilePath
    {
        std::string path;
        std::string folder;
    };
    std::map<std::uint64_t, FilePath> filePaths;

private:
    struct Recent
    {
        std::string className;
        std::uint64_t start = 0;
    };
    Recent recent[6];
    std::size_t recentCount = 0;
    std::size_t recentNext = 0;
};

/** Sets the reader's limit and restores it on every way out. */
struct CubaseLimitScope
{
    CubaseLimitScope (CubaseArchiveReader& r, std::uint64_t newLimit) : reader (r), saved (r.limit) { reader.limit = newLimit; }
    ~CubaseLimitScope() { reader.limit = saved; }
    CubaseArchiveReader& reader;
    std::uint64_t saved;
};

/** "size " + S + " | head " + hex + " | head text " + printable, then the
    recent objects and the window around the last marker. */
std::string cubaseFailureDetail (const std::uint8_t* bytes, std::size_t size, std::optional<std::uint64_t> marker,
                                 const std::vector<std::string>& recent);

/** The decimal integer at the start of a version text: blanks skipped, an
    optional sign, digits; 0 when there are none or no text. */
std::int64_t cubaseVersionNumber (const std::optional<std::string>& version);

/** "cubase_track_" + index. */
std::string cubaseTrackId (std::size_t index);

} // namespace sarnik
