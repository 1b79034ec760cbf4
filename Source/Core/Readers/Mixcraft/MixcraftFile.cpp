/*
 * Walks the bytes of a RIFF file of form "MXC3" block by block and fills one MixcraftProject.
 * parseMixcraftProject checks the file header, then dispatches on each block's four-letter id and
 * hands marker, clip and effect-list payloads to the readers above it. Track, channel and the
 * previous id are carried from block to block, so the order in the file decides where a clip,
 * device or lane block belongs. blockSpan bounds the steps through the file and through nested
 * lists. A broken outer run discards the whole record, while a broken list costs only its own
 * content.
 */
#include "Core/Readers/Mixcraft/MixcraftFile.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
// Little-endian, whatever the host. The caller must have checked that four bytes lie at `at`.
std::uint32_t u32At (const std::uint8_t* bytes, std::size_t at)
{
    // Each byte is widened before its shift: as a plain int, a byte of 128 or more shifted by 24
    // would reach the sign bit.
    return (std::uint32_t) bytes[at] | ((std::uint32_t) bytes[at + 1] << 8) | ((std::uint32_t) bytes[at + 2] << 16)
           | ((std::uint32_t) bytes[at + 3] << 24);
}

double f64At (const std::uint8_t* bytes, std::size_t at)
{
    return ByteCursor (bytes + at, 8).f64le();
}

// Compares exactly four bytes without looking for a terminator, so `bytes` must have four readable
// ones.
bool idIs (const std::uint8_t* bytes, const char* id)
{
    return std::memcmp (bytes, id, 4) == 0;
}

/** The block's whole size with its pad byte, or none when it overruns `end`. */
std::optional<std::size_t> blockSpan (const std::uint8_t* bytes, std::size_t at, std::size_t end)
{
    // Needs `at` <= `end`, since the unsigned difference would wrap otherwise. Fewer than 8 bytes
    // cannot hold the id and the length.
    if (end - at < 8)
        return std::nullopt;
    // Held in 64 bits so that the pad byte cannot wrap a length of 0xFFFFFFFF to 0.
    const std::uint64_t length = u32At (bytes, at + 4);
    // An odd length is followed by one pad byte: a length of 5 takes 6 payload bytes and gives a
    // span of 14.
    const std::uint64_t padded = length + (length & 1);
    if (padded > end - at - 8)
        return std::nullopt;
    return (std::size_t) (8 + padded);
}

// Sizes and offsets in bytes. The heads count from the start of a payload, after the 8 bytes of id
// and length; a device's name lies inside its head.
constexpr std::size_t markerHead = 80;
constexpr std::size_t markerEntry = 504;
constexpr std::size_t markerNameBytes = 292;
constexpr std::size_t deviceHead = 464;
constexpr std::size_t deviceNameAt = 88;
constexpr std::size_t deviceNameBytes = 68;
} // namespace

std::optional<std::string> readZeroTerminatedUtf8 (const std::vector<std::uint8_t>& bytes, std::size_t start)
{
    // Checked first, because an iterator beyond the end must not even be formed. A zero byte right
    // at `start` gives an empty text, not none.
    if (start >= bytes.size())
        return std::nullopt;
    const auto end = std::find (bytes.begin() + (std::ptrdiff_t) start, bytes.end(), (std::uint8_t) 0);
    if (end == bytes.end())
        return std::nullopt;
    std::string text (bytes.begin() + (std::ptrdiff_t) start, end);
    if (! isWellFormedUtf8 (text))
        return std::nullopt;
    return text;
}

std::string readMixcraftChannelName (const std::uint8_t* payload, std::size_t length)
{
    if (length <= 8)
        return {};
    const auto* begin = payload + 8;
    const auto* end = std::find (begin, payload + length, (std::uint8_t) 0);
    if (end == payload + length)
        return {};
    return cp1252ToUtf8 (begin, (std::size_t) (end - begin));
}

bool readMixcraftMarkers (const std::uint8_t* payload, std::size_t length, MixcraftProject& project)
{
    // The payload must be the head plus whole entries: 1088 bytes are 80 + 2 * 504, so two
    // entries. The first test also keeps the subtraction from wrapping.
    if (length < markerHead || (length - markerHead) % markerEntry != 0)
        return false;
    const auto count = (length - markerHead) / markerEntry;
    // The stored count must agree with the one derived from the size, and an empty list counts as
    // unread.
    if (count == 0 || u32At (payload, 8) != count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto* entry = payload + markerHead + i * markerEntry;
        MixcraftMarker marker;
        // The name is kept as raw bytes, undecoded; it ends at 296, where the tempo begins.
        marker.nameBytes.assign (entry + 4, entry + 4 + markerNameBytes);
        marker.tempo = f64At (entry, 296);
        marker.numerator = u32At (entry, 308);
        marker.denominator = u32At (entry, 312);
        marker.tempoSet = entry[316] == 1;
        marker.meterSet = entry[318] == 1;
        marker.position = f64At (entry, 424);
        // A NaN or infinity fails the whole list. Entries already appended stay in the project,
        // and parseMixcraftProject clears them.
        if (! std::isfinite (marker.position) || ! std::isfinite (marker.tempo))
            return false;
        project.markers.push_back (std::move (marker));
    }
    return true;
}

bool readMixcraftClipBlocks (const std::uint8_t* file, std::size_t at, MixcraftClip& clip)
{
    const auto* payload = file + at + 8;
    // The stored length without the list's own pad byte, so the inner walk ends where the content
    // does.
    const std::size_t length = u32At (file, at + 4);
    // Skips the four bytes of the list type, which count towards the length.
    std::size_t position = 4;
    while (position < length)
    {
        const auto span = blockSpan (payload, position, length);
        if (! span)
            return false;
        const auto* block = payload + position;
        if (idIs (block, "CpMD") || idIs (block, "ClhM") || idIs (block, "CleM"))
        {
            const std::size_t inner = u32At (block, 4);
            clip.blocks.push_back ({ std::string ((const char*) block, 4),
                                     std::vector<std::uint8_t> (block + 8, block + 8 + inner) });
        }
        position += *span;
    }
    // A span never passes the end, so after the loop this is false only for a length below 4.
    return position == length;
}

void readMixcraftDevices (const std::uint8_t* payload, std::size_t length, std::uint64_t trackIndex, bool hasTrack,
                          const std::string& channel, std::vector<ProjectDevice>& devices)
{
    if (length < 4)
        return;
    const bool instruments = idIs (payload, "EisL");
    const bool chain = idIs (payload, "EfxL");
    // Devices gather here first, so that a later malformed entry can drop the whole list without
    // touching `devices`.
    std::vector<ProjectDevice> held;
    std::int32_t entry = 0;
    std::size_t position = 4;
    while (position < length)
    {
        const auto span = blockSpan (payload, position, length);
        if (! span)
            return;
        const auto* block = payload + position;
        // Moved on before the tests below, as each `continue` relies on it.
        position += *span;
        if (! idIs (block, "EfxD"))
            continue;
        const std::size_t size = u32At (block, 4);
        const auto* data = block + 8;
        // The size stored at 460 must cover exactly the rest after the head: an entry of 500 bytes
        // has to hold 36 there. The order matters, since 460 may be read only once the head is
        // known to fit.
        if (size < deviceHead || u32At (data, 460) != size - deviceHead)
            return;
        // Counted before the name is looked at, so a nameless entry still uses up a slot: named,
        // nameless, named gives slots 0 and 2.
        const auto slot = entry++;
        const auto* name = data + deviceNameAt;
        // A name without a zero byte takes all 68 bytes.
        const auto nameLength = (std::size_t) (std::find (name, name + deviceNameBytes, (std::uint8_t) 0) - name);
        if (nameLength == 0)
            continue;
        ProjectDevice device;
        device.role = instruments ? "instrument" : "audioFX";
        device.name = cp1252ToUtf8 (name, nameLength);
        if (hasTrack)
            device.track = "mixcraft_track_" + std::to_string (trackIndex);
        else
            device.channel = channel;
        if (chain)
            device.slot = slot;
        // Any value besides 0 and 1 leaves the device's default in place.
        if (const auto enabled = u32At (data, 24); enabled <= 1)
            device.enabled = enabled == 1;
        held.push_back (std::move (device));
    }
    if (position != length)
        return;
    devices.insert (devices.end(), std::make_move_iterator (held.begin()), std::make_move_iterator (held.end()));
}

MixcraftProject parseMixcraftProject (const void* data, std::size_t length)
{
    MixcraftProject project;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The RIFF length leaves out the first 8 bytes; the sum is made in 64 bits so that it cannot
    // wrap. Truncated files and files with bytes appended are refused here.
    if (bytes == nullptr || length < 12 || ! idIs (bytes, "RIFF") || (std::uint64_t) u32At (bytes, 4) + 8 != length
        || ! idIs (bytes + 8, "MXC3"))
    {
        project.error = "kein Mixcraft-Projekt";
        return project;
    }

    // Only meaningful while hasTrack is true: it stays at the last track when a master, send or
    // bus block ends the track context.
    std::uint64_t trackIndex = 0;
    bool hasTrack = false;
    std::string channel = "Master";
    std::string previous;
    bool markerSeen = false;
    std::size_t at = 12;
    while (at < length)
    {
        const auto span = blockSpan (bytes, at, length);
        if (! span)
        {
            // A fresh record, so that no half-read tracks or clips reach the caller.
            MixcraftProject broken;
            broken.error = "corrupt Mixcraft block tree";
            return broken;
        }
        const auto* block = bytes + at;
        const auto* payload = block + 8;
        const std::size_t size = u32At (block, 4);
        const std::string id ((const char*) block, 4);

        if (id == "TrkA" || id == "TrkM")
        {
            project.tracks.push_back ({ id == "TrkA", std::vector<std::uint8_t> (payload, payload + size), false, false });
            trackIndex = project.tracks.size() - 1;
            hasTrack = true;
            channel.clear();
        }
        else if (id == "LanI")
        {
            if (hasTrack && (previous == "TrkA" || previous == "TrkM"))
                project.tracks[trackIndex].hasLaneInfo = true;
        }
        else if (id == "TEnv")
        {
            ++project.envelopeCount;
            if (hasTrack && previous == "LanI")
                project.tracks[trackIndex].hasLaneEnvelope = true;
        }
        else if (id == "MSTA")
        {
            hasTrack = false;
            channel = "Master";
        }
        else if (id == "FSMD" || id == "FXSD")
        {
            hasTrack = false;
            channel = readMixcraftChannelName (payload, size);
        }
        else if (id == "LIST" && size >= 4)
        {
            if (idIs (payload, "EfxL") || idIs (payload, "EisL") || idIs (payload, "Eifx"))
                readMixcraftDevices (payload, size, trackIndex, hasTrack, channel, project.devices);
            else if (idIs (payload, "ClpM"))
            {
                MixcraftClip clip;
                clip.trackIndex = trackIndex;
                clip.hasTrack = hasTrack;
                // Only the inner blocks are read later; a second copy of the
                // whole list would double the parse's copying.
                clip.blockTreeBroken = ! readMixcraftClipBlocks (bytes, at, clip);
                project.clips.push_back (std::move (clip));
            }
        }
        else if (id == "PROJ" && size >= 8)
        {
            const auto version = f64At (payload, 0);
            // Exact comparison: the stored number must be the very double of the literal.
            const bool known = version == 1.8 || version == 1.92 || version == 2.0;
            // Only ever raised, whereas the two flags below follow the last block.
            if (! known)
                project.versionUnchecked = true;
            project.versionKnown = known;
            project.versionNot2 = version != 2.0;
        }
        else if (id == "ClpA")
        {
            MixcraftClip clip;
            clip.isAudio = true;
            clip.trackIndex = trackIndex;
            clip.hasTrack = hasTrack;
            clip.bytes.assign (payload, payload + size);
            project.clips.push_back (std::move (clip));
        }
        else if (id == "Mark")
        {
            if (! markerSeen && readMixcraftMarkers (payload, size, project))
                project.markersRead = true;
            else
            {
                // Any further marker block throws away what the first one gave, even if both are
                // well formed.
                project.markers.clear();
                project.markersRead = false;
            }
            markerSeen = true;
        }

        // Set for unknown ids too, so any block in between breaks the "right after" link of "LanI"
        // and "TEnv".
        previous = id;
        at += *span;
    }
    project.ok = true;
    return project;
}

} // namespace sarnik
