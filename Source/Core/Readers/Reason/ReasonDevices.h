#pragma once

// The device graph of a Reason song, read once per conversion: the rack's
// devices with their descriptors, the cables between them and the plugin
// records. From it: the names of the devices that tracks name, the volume and
// pan of a track's mixer channel, and the song's devices as ProjectDevices
// with their track or channel, chain position, role and plugin id.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Reason/ReasonFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct ReasonConnection
{
    std::uint32_t receiver = 0;
    std::uint32_t receivingSocket = 0;
    std::uint32_t sender = 0;
    std::uint32_t sendingSocket = 0;
};

struct ReasonMixerDescriptor
{
    std::uint32_t id = 0;
    std::size_t devi = 0;
    bool isMixChannel = false;
    bool isDiskChannel = false;
};

struct ReasonDeviceDescriptor
{
    std::uint32_t id = 0;
    std::string displayName;
    /** As stored: a VST 2 type carries the plugin's id bytes. */
    std::string type;
    std::size_t devi = 0;
};

struct ReasonPluginRecord
{
    int kind = 0;
    std::string name;
    std::string vendor;
};

using ReasonPluginTable = std::map<std::string, ReasonPluginRecord>;

struct ReasonChainEntry
{
    std::uint32_t channel = 0;
    std::string channelName;
    std::uint32_t position = 0;
};

using ReasonRoutingMap = std::map<std::uint32_t, ReasonChainEntry>;

struct ReasonDeviceGraph
{
    std::vector<ReasonConnection> connections;
    std::vector<ReasonMixerDescriptor> mixerDescriptors;
    std::vector<ReasonDeviceDescriptor> descriptors;
    ReasonPluginTable plugins;
    /** Device number to the display name of its first DESC; a later DEVI wins. */
    std::map<std::uint32_t, std::string> names;
};

ReasonDeviceGraph readReasonDeviceGraph (const ReasonSong& song);

std::optional<ReasonDeviceDescriptor> readReasonDeviceDescriptor (const ReasonSong& song, std::size_t desc);
void readReasonPluginRecord (const ReasonSong& song, std::size_t chunk, ReasonPluginTable& table);

std::optional<std::size_t> resolveReasonChannelDevice (const ReasonDeviceGraph& graph, std::uint32_t id);
std::optional<std::int32_t> readReasonCompactParameter (const ReasonSong& song, std::size_t devi, int number);

/** Volume before Pan; empty when the device has no channel values. */
std::vector<XmlNode> reasonChannelMixValues (const ReasonSong& song, const ReasonDeviceGraph& graph, std::uint32_t id);

std::vector<std::uint32_t> walkReasonDeviceChain (const std::vector<ReasonConnection>& connections, std::uint32_t start,
                                                  std::uint32_t socket);
ReasonRoutingMap buildReasonRoutingMap (const std::vector<ReasonConnection>& connections,
                                        const std::vector<ReasonDeviceDescriptor>& descriptors);
std::optional<bool> readReasonDeviceEnabled (const ReasonSong& song, std::size_t devi);
bool isReasonMixerChannelType (const std::string& type);
std::string reasonPluginIdFromType (int kind, const std::string& type);
std::string reasonPluginNameFromType (int kind, const std::string& type);

/** The song's devices, and the DEVI chunk of each when `deviChunks` is given. */
std::vector<ProjectDevice> convertReasonDevices (const ReasonSong& song, const ReasonDeviceGraph& graph,
                                                 const std::map<std::uint32_t, std::string>& trackOfDevice,
                                                 std::vector<std::size_t>* deviChunks = nullptr);

} // namespace sarnik
