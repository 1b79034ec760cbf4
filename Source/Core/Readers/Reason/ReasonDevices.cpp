/*
 * Reads the devices, cables and plugin records of a song into one graph and derives from it what
 * each device does in the mix. Cables are followed from socket to socket to find the channel a
 * device feeds and the effect chains hung on channels, sends and master. The conversion at the end
 * joins these routes with the track ids handed in and with the plugin records, which are matched
 * by device type. Wherever cables or stored values are ambiguous, the helpers return nothing
 * instead of choosing.
 */
#include "Core/Readers/Reason/ReasonDevices.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

namespace sarnik
{
namespace
{
// These names are used in two ways: searched for as bytes within a whole DESC chunk, and compared
// with the type that was read out of it.
const std::string mixChannelType = "X15 Main Mixer Mix Channel";
const std::string diskChannelType = "X15 Main Mixer Disk Channel";

// Highest byte first. It checks no bounds, so each caller makes sure that four bytes are left.
std::uint32_t be32 (const std::uint8_t* b)
{
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

bool contains (const std::uint8_t* data, std::size_t size, const std::string& text)
{
    return std::search (data, data + size, text.begin(), text.end()) != data + size;
}

// A text shorter than the start compares as unequal, so no length check is needed first.
bool startsWith (const std::string& text, const std::string& start)
{
    return text.compare (0, start.size(), start) == 0;
}

/** The one cable that leaves the device at the socket; nothing for none or several. */
const ReasonConnection* onlyCableFrom (const std::vector<ReasonConnection>& connections, std::uint32_t device,
                                       std::uint32_t socket)
{
    const ReasonConnection* found = nullptr;
    for (const auto& c : connections)
        if (c.sender == device && c.sendingSocket == socket)
        {
            // A second cable from the same socket makes the way ambiguous, so the search gives up.
            if (found != nullptr)
                return nullptr;
            found = &c;
        }
    return found;
}

// Keeps six decimals, so 0.12345678 is written as 0.123457.
std::optional<std::string> roundedNumber (double x)
{
    return formatNumberText (std::round (x * 1000000.0) / 1000000.0, false);
}

/** The mixer channel that the device's outputs 0 and 1 feed; nothing when
    its cables name two channels. */
std::optional<std::uint32_t> fedMixerChannel (const std::vector<ReasonConnection>& connections,
                                              const std::set<std::uint32_t>& channels, std::uint32_t device)
{
    std::optional<std::uint32_t> channel;
    // Output 0 must reach socket 4 and output 1 socket 5. One cable is enough, and two are fine if
    // both end at the same channel.
    for (const auto& c : connections)
        if (c.sender == device && (c.sendingSocket == 0 || c.sendingSocket == 1) &&
            c.receivingSocket == c.sendingSocket + 4 && channels.count (c.receiver) != 0)
        {
            if (channel && *channel != c.receiver)
                return std::nullopt;
            channel = c.receiver;
        }
    return channel;
}

// The index in the chain is stored as the device's position, from 0. A device already in the map
// keeps its first entry, so the order of the calls matters.
void registerReasonChain (ReasonRoutingMap& map, const std::vector<ReasonConnection>& connections, std::uint32_t start,
                          std::uint32_t socket, std::uint32_t channel, const std::string& name)
{
    const auto chain = walkReasonDeviceChain (connections, start, socket);
    for (std::uint32_t i = 0; i < chain.size(); ++i)
        map.emplace (chain[i], ReasonChainEntry{channel, name, i});
}
} // namespace

// The name length n stands at byte 10 and the name at 14; the type length follows at 23 + n and
// the type at 27 + n. With a name of 4 bytes, these are bytes 27 and 31. The field devi is left
// for the caller to set.
std::optional<ReasonDeviceDescriptor> readReasonDeviceDescriptor (const ReasonSong& song, std::size_t desc)
{
    const auto* data = song.data (desc);
    const std::uint64_t size = song.chunks[desc].size;
    if (size < 14)
        return std::nullopt;
    const std::uint64_t n = be32 (data + 10);
    // The lengths are held in 64 bits, so 27 + n cannot wrap even for the largest stored n.
    if (n > size - 14 || size < 27 + n)
        return std::nullopt;
    const std::uint64_t m = be32 (data + 23 + n);
    // An empty type is refused, as the type decides all further handling of the device.
    if (m > size - 27 - n || m == 0)
        return std::nullopt;
    ReasonDeviceDescriptor descriptor;
    descriptor.id = be32 (data + 6);
    descriptor.displayName = reasonNameText (data + 14, std::size_t (n));
    descriptor.type.assign (reinterpret_cast<const char*> (data + 27 + n), std::size_t (m));
    return descriptor;
}

// Byte 2 gives the kind, 0 to 2, and a key with its length at byte 5 follows. After a part that
// depends on the kind come five texts, each with its length in front. The table is touched only at
// the end, so a record that breaks off adds nothing.
void readReasonPluginRecord (const ReasonSong& song, std::size_t chunk, ReasonPluginTable& table)
{
    const auto* data = song.data (chunk);
    const std::uint64_t size = song.chunks[chunk].size;
    if (size < 9 || data[0] != 0xBC || data[2] > 2)
        return;
    const int kind = data[2];
    const std::uint64_t k = be32 (data + 5);
    if (k > size - 9)
        return;
    std::string key (reinterpret_cast<const char*> (data + 9), std::size_t (k));
    // From here on, at never exceeds size, which keeps the unsigned differences size - at from
    // wrapping.
    std::uint64_t at = 9 + k;
    if (kind == 0)
    {
        if (size - at < 5)
            return;
        at += 5;
    }
    else
    {
        if (size - at < 4 || be32 (data + at) > size - at - 4)
            return;
        // Steps over the length and the block it measures: a length of 6 at byte 20 leads to byte
        // 30.
        at += 4 + be32 (data + at);
    }
    std::string texts[5];
    for (auto& text : texts)
    {
        if (size - at < 4 || be32 (data + at) > size - at - 4)
            return;
        const auto length = be32 (data + at);
        text = reasonNameText (data + at + 4, length);
        at += 4 + std::uint64_t (length);
    }
    // The second text is always used, then the fifth for kind 0 or the third for the others. The
    // key is later looked up with a device's type.
    table.emplace (std::move (key), ReasonPluginRecord{kind, texts[1], kind == 0 ? texts[4] : texts[2]});
}

// Runs over the flat chunk list up to the end of the root chunk, so chunks at every depth are met.
// An empty song gives an empty graph.
ReasonDeviceGraph readReasonDeviceGraph (const ReasonSong& song)
{
    ReasonDeviceGraph graph;
    const auto end = song.chunks.empty() ? std::size_t (0) : song.chunks[0].endIndex;
    for (std::size_t i = 1; i < end; ++i)
    {
        const auto& chunk = song.chunks[i];
        if (chunk.tag == "CNCT" && chunk.size >= 26)
        {
            const auto* data = song.data (i);
            graph.connections.push_back ({be32 (data + 6), be32 (data + 10), be32 (data + 14), be32 (data + 18)});
        }
        else if (chunk.tag == "45Pr")
        {
            readReasonPluginRecord (song, i, graph.plugins);
        }
        else if (chunk.tag == "DEVI")
        {
            const auto desc = findReasonChildChunk (song, i, "DESC");
            // Bytes 6 to 9 hold the id; without it the device cannot be cabled or named, so it is
            // passed over.
            if (!desc || song.chunks[*desc].size < 10)
                continue;
            const auto* data = song.data (*desc);
            const auto size = song.chunks[*desc].size;
            const auto id = be32 (data + 6);
            // Entered for each device with an id, even if its name or type cannot be read below;
            // the channel flags need only the byte search.
            graph.mixerDescriptors.push_back (
                {id, i, contains (data, size, mixChannelType), contains (data, size, diskChannelType)});
            if (size >= 14)
            {
                const std::uint64_t n = be32 (data + 10);
                // The name has its own check, weaker than the one for the full descriptor, so
                // tracks can be named after devices whose type is unreadable.
                if (size >= n + 14)
                    graph.names[id] = reasonNameText (data + 14, std::size_t (n));
            }
            if (auto descriptor = readReasonDeviceDescriptor (song, *desc))
            {
                descriptor->devi = i;
                graph.descriptors.push_back (std::move (*descriptor));
            }
        }
    }
    return graph;
}

// Gives the DEVI chunk whose parameters describe the channel. A device that is not a disk channel
// answers for itself; a disk channel is replaced by the one mix channel it feeds, provided nothing
// else feeds that channel's sockets 4 and 5.
std::optional<std::size_t> resolveReasonChannelDevice (const ReasonDeviceGraph& graph, std::uint32_t id)
{
    const auto& descriptors = graph.mixerDescriptors;
    const auto d = std::find_if (descriptors.begin(), descriptors.end(), [id] (const auto& m) { return m.id == id; });
    if (d == descriptors.end())
        return std::nullopt;
    if (!d->isDiskChannel)
        return d->devi;
    std::optional<std::size_t> fed;
    for (const auto& m : descriptors)
    {
        if (!m.isMixChannel)
            continue;
        bool feeds = false;
        bool other = false;
        for (const auto& c : graph.connections)
        {
            if (c.receiver != m.id || (c.receivingSocket != 4 && c.receivingSocket != 5))
                continue;
            // Only 0 to 4 and 1 to 5 count as feeding. A crossed cable from the same device is
            // treated like one from a stranger.
            if (c.sender == id && c.sendingSocket == c.receivingSocket - 4)
                feeds = true;
            else
                other = true;
        }
        if (!feeds)
            continue;
        // A shared mix channel, or a second one fed by the same device, leaves no single answer.
        if (other || fed)
            return std::nullopt;
        fed = m.devi;
    }
    return fed;
}

// The entries begin at byte 127, five bytes each: a number, then a signed value. Byte 126 holds
// their count.
std::optional<std::int32_t> readReasonCompactParameter (const ReasonSong& song, std::size_t devi, int number)
{
    const auto parm = findReasonChildChunk (song, devi, "PARM");
    if (!parm)
        return std::nullopt;
    const auto* data = song.data (*parm);
    const auto size = song.chunks[*parm].size;
    // The size must match the count exactly, for example 142 bytes for 3 entries; the loop below
    // relies on this and checks no bounds.
    if (size < 127 || data[0] != 0xBC || data[1] != 0x03 || data[5] != 60 || size != 127 + 5 * std::size_t (data[126]))
        return std::nullopt;
    std::optional<std::int32_t> value;
    for (std::size_t i = 0; i < data[126]; ++i)
    {
        const auto* entry = data + 127 + 5 * i;
        if (entry[0] != number)
            continue;
        // A number stored twice gives no value at all.
        if (value)
            return std::nullopt;
        // The cast brings back negative values: FF FF FF 9C becomes -100.
        value = std::int32_t (be32 (entry + 1));
    }
    return value;
}

std::vector<XmlNode> reasonChannelMixValues (const ReasonSong& song, const ReasonDeviceGraph& graph, std::uint32_t id)
{
    std::vector<XmlNode> values;
    const auto devi = resolveReasonChannelDevice (graph, id);
    if (!devi)
        return values;
    if (const auto v = readReasonCompactParameter (song, *devi, 6); v && *v >= 1 && *v <= 1000)
    {
        // The level is a cube law with 734 as unity: 367 gives 0.125 and 1000 about 2.53.
        const double x = std::pow (*v / 734.0, 3.0);
        // Smaller levels get no Volume element: 7 falls below the limit, 8 is written as 0.000001.
        if (x >= 0.000001)
            if (const auto text = roundedNumber (x))
                values.push_back (makeXmlNode ("Volume", {{"unit", "linear"}, {"value", *text}}, {}));
    }
    // Maps -100 to 0, the middle to 0.5 and 100 to 1.
    if (const auto p = readReasonCompactParameter (song, *devi, 7); p && *p >= -100 && *p <= 100)
        if (const auto text = roundedNumber (*p / 200.0 + 0.5))
            values.push_back (makeXmlNode ("Pan", {{"unit", "normalized"}, {"value", *text}}, {}));
    return values;
}

// Leaves the start by the given socket, then each further device by its socket 0, until a cable
// comes back to the start. An open end, a split or an inner loop gives an empty chain, as does a
// cable straight back.
std::vector<std::uint32_t> walkReasonDeviceChain (const std::vector<ReasonConnection>& connections, std::uint32_t start,
                                                  std::uint32_t socket)
{
    const auto* cable = onlyCableFrom (connections, start, socket);
    if (cable == nullptr)
        return {};
    std::vector<std::uint32_t> chain;
    for (auto d = cable->receiver;;)
    {
        // Tested before the limit, so a chain of exactly 64 devices still closes.
        if (d == start)
            return chain;
        if (chain.size() == 64 || std::find (chain.begin(), chain.end(), d) != chain.end())
            return {};
        chain.push_back (d);
        cable = onlyCableFrom (connections, d, 0);
        if (cable == nullptr)
            return {};
        d = cable->receiver;
    }
}

// Channels register under their own id. The master chain from socket 16 and the three sends from
// sockets 0, 2 and 4 register under channel 0, which later means that no mixer channel owns the
// chain.
ReasonRoutingMap buildReasonRoutingMap (const std::vector<ReasonConnection>& connections,
                                        const std::vector<ReasonDeviceDescriptor>& descriptors)
{
    ReasonRoutingMap map;
    for (const auto& d : descriptors)
    {
        if (d.type == mixChannelType || d.type == diskChannelType)
        {
            registerReasonChain (map, connections, d.id, 0, d.id, d.displayName);
        }
        else if (startsWith (d.type, "X15 Main Mixer Master Section"))
        {
            registerReasonChain (map, connections, d.id, 16, 0, "Master");
            for (std::uint32_t k = 1; k <= 3; ++k)
                registerReasonChain (map, connections, d.id, 2 * (k - 1), 0, "Send " + std::to_string (k));
        }
    }
    return map;
}

// Only a PARM chunk starting with VRTG that names the property exactly once is read; anything else
// leaves the state unknown, not off.
std::optional<bool> readReasonDeviceEnabled (const ReasonSong& song, std::size_t devi)
{
    const auto parm = findReasonChildChunk (song, devi, "PARM");
    if (!parm)
        return std::nullopt;
    const auto* data = song.data (*parm);
    const auto size = song.chunks[*parm].size;
    static const std::uint8_t property[8]{0x07, 'E', 'n', 'a', 'b', 'l', 'e', 'd'};
    if (size < 4 || std::memcmp (data, "VRTG", 4) != 0)
        return std::nullopt;
    const auto* end = data + size;
    const auto* first = std::search (data, end, property, property + 8);
    if (first == end || std::search (first + 1, end, property, property + 8) != end)
        return std::nullopt;
    const auto q = std::size_t (first - data);
    // Both forms below are covered by one limit: the longer one reads up to byte q + 12.
    if (q + 13 > size)
        return std::nullopt;
    if (data[q + 8] == 4)
    {
        if (data[q + 9] != 0 || data[q + 10] > 2)
            return std::nullopt;
        // Values 0 and 2 are both accepted and both mean not enabled.
        return data[q + 10] == 1;
    }
    if (data[q + 8] == 1)
    {
        if (data[q + 9] != 0 || data[q + 10] != 0 || data[q + 11] != 0 || data[q + 12] > 1)
            return std::nullopt;
        return data[q + 12] == 1;
    }
    return std::nullopt;
}

bool isReasonMixerChannelType (const std::string& type)
{
    return type == mixChannelType || type == diskChannelType;
}

// Kind 2 expects "vst3.", 32 hex digits and a dot at 37; kind 1 expects "vst.", four raw bytes and
// a dot at 8. A name must follow the dot. Any other form gives an empty id.
std::string reasonPluginIdFromType (int kind, const std::string& type)
{
    if (kind == 2)
    {
        if (!startsWith (type, "vst3.") || type.size() <= 38 || type[37] != '.')
            return {};
        std::string digits = type.substr (5, 32);
        for (auto& c : digits)
        {
            // The casts matter: a negative char passed to isxdigit or toupper is undefined
            // behaviour.
            if (!std::isxdigit ((unsigned char)c))
                return {};
            c = (char)std::toupper ((unsigned char)c);
        }
        return "vst3:" + digits;
    }
    if (kind == 1)
    {
        if (!startsWith (type, "vst.") || type.size() <= 9 || type[8] != '.')
            return {};
        // The four bytes are read as one number and written in decimal, so ABCD becomes
        // vst2:1094861636.
        return "vst2:" + std::to_string (be32 (reinterpret_cast<const std::uint8_t*> (type.data() + 4)));
    }
    return {};
}

std::string reasonPluginNameFromType (int kind, const std::string& type)
{
    // The name begins right after the dot that the id function checks.
    const std::size_t skip = kind == 2 ? 38 : 9;
    if (type.size() <= skip)
        return {};
    return reasonNameText (reinterpret_cast<const std::uint8_t*> (type.data() + skip), type.size() - skip);
}

std::vector<ProjectDevice> convertReasonDevices (const ReasonSong& song, const ReasonDeviceGraph& graph,
                                                 const std::map<std::uint32_t, std::string>& trackOfDevice,
                                                 std::vector<std::size_t>* deviChunks)
{
    const auto& connections = graph.connections;
    const auto routing = buildReasonRoutingMap (connections, graph.descriptors);
    std::set<std::uint32_t> channelIds;
    std::set<std::uint32_t> diskIds;
    for (const auto& d : graph.descriptors)
    {
        if (isReasonMixerChannelType (d.type))
            channelIds.insert (d.id);
        if (d.type == diskChannelType)
            diskIds.insert (d.id);
    }
    std::map<std::uint32_t, std::vector<std::string>> tracksOfChannel;
    for (const auto& [device, track] : trackOfDevice)
    {
        // A disk channel that a track names is itself the channel; other devices reach theirs by
        // cable.
        const auto channel = diskIds.count (device) != 0 ? std::optional<std::uint32_t> (device)
                                                         : fedMixerChannel (connections, channelIds, device);
        if (channel)
            tracksOfChannel[*channel].push_back (track);
    }

    std::vector<ProjectDevice> devices;
    for (const auto& d : graph.descriptors)
    {
        if (startsWith (d.type, "X15 Main Mixer") || d.type == "RBI Device" ||
            d.type == "Reason Hardware Interface Device")
            continue;
        ProjectDevice device;
        const auto typeText = reasonNameText (reinterpret_cast<const std::uint8_t*> (d.type.data()), d.type.size());
        const auto record = graph.plugins.find (d.type);
        if (record == graph.plugins.end())
        {
            // A plugin type without a record is dropped, while other types without one pass as
            // built-in devices under their type text.
            if (startsWith (d.type, "vst3.") || startsWith (d.type, "vst."))
                continue;
            device.format = "builtin";
            device.pluginId = "builtin:reason:" + typeText;
            device.name = typeText;
        }
        else if (record->second.kind == 0)
        {
            device.format = "builtin";
            device.pluginId = "builtin:reason:" + typeText;
            device.name = record->second.name.empty() ? typeText : record->second.name;
            device.vendor = record->second.vendor;
        }
        else
        {
            const int kind = record->second.kind;
            device.format = kind == 1 ? "vst2" : "vst3";
            device.pluginId = reasonPluginIdFromType (kind, d.type);
            device.name = record->second.name.empty() ? reasonPluginNameFromType (kind, d.type) : record->second.name;
            // A plugin needs a name from its record or its type; an empty pluginId alone does not
            // drop it.
            if (device.name.empty())
                continue;
            device.vendor = record->second.vendor;
        }
        if (const auto track = trackOfDevice.find (d.id); track != trackOfDevice.end())
            device.track = track->second;
        if (const auto entry = routing.find (d.id); entry != routing.end())
        {
            const auto& [channel, name, position] = entry->second;
            device.role = "audioFX";
            // In a channel's chain, slot 0 is kept for the instrument, so the first effect gets 1.
            // Master and send chains start at 0.
            const std::int32_t slot = (channel != 0 ? 1 : 0) + std::int32_t (position);
            if (!device.track)
            {
                const auto listed = tracksOfChannel.find (channel);
                // The effect goes to a track only if exactly one track feeds the channel;
                // otherwise the channel name stands in for it.
                if (channel != 0 && listed != tracksOfChannel.end() && listed->second.size() == 1)
                    device.track = listed->second.front();
                else if (!name.empty())
                    device.channel = name;
            }
            if (device.track || !device.channel.empty())
                device.slot = slot;
        }
        else if (fedMixerChannel (connections, channelIds, d.id))
        {
            // Outside all chains but feeding a channel, the device counts as a sound source.
            device.role = "instrument";
            if (device.track)
                device.slot = 0;
        }
        device.enabled = readReasonDeviceEnabled (song, d.devi);
        devices.push_back (std::move (device));
        // Pushed together with the device, so both lists keep the same order and length; skipped
        // devices enter neither.
        if (deviChunks != nullptr)
            deviChunks->push_back (d.devi);
    }
    return devices;
}

} // namespace sarnik
