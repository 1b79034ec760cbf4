/*
 * Turns the bytes of a project file into an archive, or into an error text. parseCubaseArchive
 * checks the container, walks its chunks for the version and the arrangement, reads the
 * arrangement and then applies rules that depend on application and version. These rules drop
 * mixer values and buses outside the version ranges they accept, and tie plugins to tracks by
 * channel name. They must run after the arrangement is read, since they work on its tracks. A
 * cubase::Failure thrown during any of this ends in one catch, and no archive is returned.
 */
#include "Core/Readers/Cubase/CubaseFile.h"

#include "Core/Readers/Cubase/CubaseChannels.h"
#include "Core/Readers/Cubase/CubasePlugins.h"
#include "Core/Readers/Cubase/CubaseTime.h"
#include "Core/Readers/Cubase/CubaseTracks.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace sarnik
{
namespace
{
bool startsWith (const std::optional<std::string>& text, const char* prefix)
{
    return text && text->rfind (prefix, 0) == 0;
}

bool isCubase (const CubaseArchive& archive)
{
    return startsWith (archive.application, "Cubase");
}

bool isNuendo (const CubaseArchive& archive)
{
    return startsWith (archive.application, "Nuendo");
}

// A part counts only if it has notes and shares its track's kind of time. An audio event counts if
// its times are finite and not negative; on a linear track its start must also convert to ticks.
bool hasContent (const CubaseTrack& track, const CubaseTempoMap& tempo)
{
    for (const auto& part : track.parts)
        if (! part.notes->empty() && part.linearTime == track.linearTime)
            return true;
    for (const auto& event : track.audioEvents)
    {
        const bool usable = std::isfinite (event.start) && std::isfinite (event.length) && std::isfinite (event.offset)
                            && event.start >= 0.0 && event.length >= 0.0 && event.offset >= 0.0;
        if (usable && (! track.linearTime || tempo.ticksAtSeconds (event.start).has_value()))
            return true;
    }
    return false;
}
} // namespace

// The change comes at 9 for Cubase and at 15 for Nuendo; without a known version the answer is
// false.
bool usesNewPluginLayout (const CubaseArchive& archive)
{
    const auto v = cubaseVersionNumber (archive.version);
    if (isCubase (archive) && archive.version && v >= 9)
        return true;
    return isNuendo (archive) && archive.version && v >= 15;
}

void applyTrackMixerRule (CubaseArchive& archive)
{
    const auto v = cubaseVersionNumber (archive.version);
    // Volume survives for Cubase 9 to 16 and Nuendo 7 to 16, bus UIDs for Cubase 9 to 16 alone.
    // Nuendo 12 thus keeps its volume but loses both UIDs and also pan, which Nuendo keeps only at
    // 15.
    const bool trusted = archive.version && v <= 16
                         && ((isCubase (archive) && v >= 9) || (! isCubase (archive) && isNuendo (archive) && v >= 7));
    const bool busKeys = isCubase (archive) && v >= 9 && v <= 16;
    for (auto& track : archive.tracks)
    {
        if (! trusted)
        {
            track.volume.reset();
            track.pan.reset();
        }
        else if (isNuendo (archive) && v != 15)
            track.pan.reset();
        if (! busKeys)
        {
            track.busUid.reset();
            track.outputBusUid.reset();
        }
    }
}

void applyBusRules (CubaseArchive& archive, const std::uint8_t* bytes, std::size_t size,
                    const std::vector<CubaseOutputChannel>* channels)
{
    const auto v = cubaseVersionNumber (archive.version);
    if (! (isCubase (archive) && v >= 9 && v <= 16))
    {
        archive.buses.clear();
        return;
    }
    // The master bus is added before the counting, so its UID has to be unique as well.
    if (auto master = readCubaseMasterBus (bytes, size, channels))
        archive.buses.push_back (std::move (*master));
    std::map<std::uint64_t, int> uses;
    for (const auto& track : archive.tracks)
        if (track.busUid)
            ++uses[*track.busUid];
    for (const auto& bus : archive.buses)
        ++uses[bus.busUid.value_or (0)];
    std::vector<CubaseBus> kept;
    // A UID must occur once among tracks and buses together. If a track and a bus both carry 7,
    // the count is 2 and the bus is dropped, while the track keeps its UID; two buses sharing one
    // are both dropped.
    for (auto& bus : archive.buses)
        if (bus.busUid && uses[*bus.busUid] == 1)
            kept.push_back (std::move (bus));
    archive.buses = std::move (kept);
}

void linkPluginsToTracks (CubaseArchive& archive, const std::uint8_t* bytes, std::size_t size,
                          const std::vector<CubaseOutputChannel>* given)
{
    const auto read = given != nullptr ? std::vector<CubaseOutputChannel>() : readCubaseOutputChannels (bytes, size);
    // This refers to the caller's list or to the one just read, and byName points into it, so
    // neither may change while the function runs.
    const auto& channels = given != nullptr ? *given : read;
    std::map<std::string, int> names;
    std::map<std::string, const CubaseOutputChannel*> byName;
    for (const auto& channel : channels)
    {
        ++names[channel.name];
        byName[channel.name] = &channel;
    }
    const CubaseTempoMap tempo (archive);
    // Which tracks have content is asked once per name, not once per plugin.
    std::map<std::string, std::optional<std::size_t>> matches;
    for (auto& plugin : archive.plugins)
    {
        // The order of these tests matters: an unknown channel counts 0 and stops here, before
        // byName would give a null pointer. A name that several channels bear is skipped too, as
        // it would be ambiguous.
        if (plugin.channel.empty() || names[plugin.channel] != 1 || byName[plugin.channel]->fromOutputChannels)
            continue;
        auto found = matches.find (plugin.channel);
        if (found == matches.end())
        {
            std::optional<std::size_t> match;
            int count = 0;
            for (std::size_t i = 0; i < archive.tracks.size(); ++i)
                if (archive.tracks[i].name == plugin.channel && hasContent (archive.tracks[i], tempo))
                {
                    match = i;
                    ++count;
                }
            // No match and several matches are both stored as none, and the plugin then keeps its
            // channel name.
            found = matches.emplace (plugin.channel, count == 1 ? match : std::nullopt).first;
        }
        if (found->second)
        {
            // The id is made from the track's index, so the tracks must not be reordered
            // afterwards.
            plugin.track = cubaseTrackId (*found->second);
            plugin.channel.clear();
        }
    }
}

CubaseParseResult parseCubaseArchive (const void* data, std::size_t size)
{
    CubaseParseResult result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || size < 4)
    {
        result.error = "file is cut off";
        return result;
    }
    const std::string tag ((const char*) bytes, 4);
    std::uint32_t w = 0;
    if (tag == "RIFF")
        w = 4;
    else if (tag == "RIF2")
        w = 8;
    else
    {
        result.error = "unknown CPR header: " + tag;
        return result;
    }
    if (size < w + 8)
    {
        result.error = "file is cut off";
        return result;
    }
    // The length leaves out the tag, itself and the 4 bytes of "NUND", so it must be size - 12 for
    // RIFF and size - 16 for RIF2. A larger one means a cut file, a smaller one an invalid
    // container.
    const auto bodyLength = cubaseBigEndian (bytes, 4, w);
    if (bodyLength > size - w - 8)
    {
        result.error = "file is cut off";
        return result;
    }
    if (bodyLength != size - w - 8 || std::memcmp (bytes + 4 + w, "NUND", 4) != 0)
    {
        result.error = "invalid CPR container " + tag;
        result.detail = cubaseFailureDetail (bytes, size, std::nullopt, {});
        return result;
    }

    CubaseArchive archive;
    archive.container = tag;
    std::unique_ptr<CubaseArchiveReader> arrangementReader;
    std::uint64_t arrangementOffset = 0;
    try
    {
        std::string currentName;
        // Only the arrangement's place is noted in the loop. It is read afterwards, so that
        // application and version are already set whichever chunk comes first.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> arrangement;
        std::uint64_t p = w + 8;
        while (p < size)
        {
            if (size - p < w + 4)
                throw cubase::Failure ("file is cut off at byte " + std::to_string (p));
            const std::string id ((const char*) bytes + p, 4);
            const auto length = cubaseBigEndian (bytes, p + 4, w);
            const auto payload = p + 4 + w;
            // Comparing with the bytes left, rather than adding to the payload's offset, keeps a
            // huge length from wrapping.
            if (length > size - payload)
                throw cubase::Failure ("file is cut off at byte " + std::to_string (payload));
            if (id == "ROOT")
            {
                CubaseArchive scratch;
                CubaseArchiveReader reader (bytes + payload, (std::size_t) length, w, scratch);
                std::uint64_t at = 0;
                // This name holds for the ARCH chunks that follow, until the next ROOT replaces
                // it.
                currentName = reader.readArchiveText (at);
            }
            else if (id == "ARCH" && currentName == "Arrangement1")
                arrangement = std::make_pair (payload, length);
            else if (id == "ARCH" && currentName == "Version")
            {
                // The reader needs an archive to work on; a scratch one keeps this small read
                // apart from the result.
                CubaseArchive scratch;
                CubaseArchiveReader reader (bytes + payload, (std::size_t) length, w, scratch);
                std::uint64_t at = 0;
                const auto head = reader.readObjectHead (at);
                at = head.start;
                archive.application = reader.readArchiveText (at);
                const auto second = reader.readArchiveText (at);
                // "Version 12.0.0" becomes "12.0.0". Any other wording leaves the version unset,
                // and the mixer rule then drops volume and pan.
                if (second.size() >= 8 && second.compare (0, 8, "Version ") == 0)
                    archive.version = second.substr (8);
            }
            p = payload + length;
        }
        if (! arrangement)
            throw cubase::Failure ("Arrangement1 archive is missing");

        arrangementOffset = arrangement->first;
        arrangementReader = std::make_unique<CubaseArchiveReader> (bytes + arrangement->first,
                                                                   (std::size_t) arrangement->second, w, archive);
        readCubaseArrangement (*arrangementReader);
        const bool newLayout = usesNewPluginLayout (archive);
        applyTrackMixerRule (archive);
        // Three rules look at the output channels: the file is scanned for them once.
        const auto outputs = readCubaseOutputChannels (bytes, size);
        archive.plugins = readCubasePluginDevice (bytes, size, newLayout, &archive.pluginStates, &outputs);
        applyBusRules (archive, bytes, size, &outputs);
        if (newLayout)
            linkPluginsToTracks (archive, bytes, size, &outputs);
        archive.barOffset = readCubaseBarOffset (bytes, size, archive.application, archive.version);
    }
    catch (const cubase::Failure& failure)
    {
        result.error = failure.what();
        // The marker counts from the start of the arrangement, hence the added offset. The reader
        // is declared outside the try block so that it can still be asked here.
        if (arrangementReader != nullptr)
            result.detail = cubaseFailureDetail (bytes, size, arrangementOffset + arrangementReader->lastMarker,
                                                 arrangementReader->recentObjects());
        else
            result.detail = cubaseFailureDetail (bytes, size, std::nullopt, {});
        return result;
    }
    result.archive = std::move (archive);
    return result;
}

} // namespace sarnik
