/*
 * Parses a Digital Performer project, converts it to devices and pairs the two lists by index, so
 * that each plugin's byte range can be read under its device's format. dpPluginState cuts out the
 * range and hands it to the function for that format, which returns an empty text on success or
 * the reason that becomes the record's omission. VST2 banks from both VST2 and VST3 devices pass
 * through takeBank. The size limits are applied once, to the finished list.
 */
#include "Core/Export/PluginStates/DpPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"

#include <cstring>
#include <limits>
#include <string>

namespace sarnik
{
namespace
{
// The head before a bank's chunk data. Its last four bytes, 156 to 159, hold the chunk's length,
// so one test against this size covers every head field read here.
constexpr std::size_t bankHeadBytes = 160;

std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

void storeBigEndian32 (std::uint8_t* p, std::uint32_t value)
{
    p[0] = (std::uint8_t) (value >> 24);
    p[1] = (std::uint8_t) (value >> 16);
    p[2] = (std::uint8_t) (value >> 8);
    p[3] = (std::uint8_t)value;
}

/** The decimal digits after "vst2:", stopping at the first other character; saturating. */
std::uint32_t vst2IdDigits (const std::string& pluginId)
{
    std::uint64_t value = 0;
    // Index 5 is the first character after "vst2:", a prefix the caller has already checked.
    // Without any digit the result is 0.
    for (std::size_t i = 5; i < pluginId.size() && pluginId[i] >= '0' && pluginId[i] <= '9'; ++i)
    {
        value = value * 10 + (std::uint64_t) (pluginId[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return (std::uint32_t)value;
}

/** A bank's size field says what the file happened to store; the copy gets the true one. */
void takeBank (std::vector<std::uint8_t> bank, std::uint32_t vst2Id, PluginStateRecord& record, std::string& reason)
{
    // The field does not count the first 8 bytes, so a bank of 1000 bytes gets 992. The bank must
    // hold at least 8 bytes; both callers ensure 160.
    storeBigEndian32 (bank.data() + 4, (std::uint32_t) (bank.size() - 8));
    takeVst2State (bank, vst2Id, record, reason);
}

std::string auState (const std::uint8_t* data, std::size_t size, const ProjectDevice& device, PluginStateRecord& record)
{
    if (size == 0)
        return pluginStateReason::missing;
    std::string reason;
    // The preset is read into a scratch record, so one that is refused, here or by the identity
    // test below, leaves the caller's record unchanged.
    PluginStateRecord scratch;
    if (!takeAuPresetState (std::vector<std::uint8_t> (data, data + size), scratch, reason))
        return reason;
    if (!parseAuPluginId (device.pluginId, scratch.pluginId))
        return pluginStateReason::mismatch;
    record = appendPluginState (std::move (record), scratch);
    return {};
}

std::string bankInsideData (const std::uint8_t* data, std::size_t size, PluginStateRecord& record)
{
    // Also keeps the unsigned subtraction in the loop from wrapping.
    if (size < bankHeadBytes)
        return pluginStateReason::missing;
    std::size_t k = 0;
    bool found = false;
    // The first "CcnK" with room for a whole head decides; no later one is tried. With 1000 bytes,
    // the last place looked at is 840.
    for (; k <= size - bankHeadBytes; ++k)
        if (std::memcmp (data + k, "CcnK", 4) == 0)
        {
            found = true;
            break;
        }
    if (!found)
        return pluginStateReason::missing;
    const auto rest = size - k;
    // Added in 64 bits, so a huge stored length cannot wrap and pass the next test. A length of
    // 5000 asks for 5160 bytes from the marker on.
    const std::uint64_t bankLength = bankHeadBytes + (std::uint64_t)bigEndian32 (data + k + 156);
    if (bankLength > rest)
        return pluginStateReason::missing;
    std::vector<std::uint8_t> bank (data + k, data + k + bankLength);
    std::string reason;
    // The id comes from the bank itself, because a device listed as VST3 has no VST2 number to
    // offer.
    takeBank (std::move (bank), bigEndian32 (data + k + 16), record, reason);
    return reason;
}

std::string vst2State (const std::uint8_t* data, std::size_t size, const ProjectDevice& device,
                       PluginStateRecord& record)
{
    if (device.pluginId.rfind ("vst2:", 0) != 0)
        return pluginStateReason::formatUnsupported;
    if (size < bankHeadBytes)
        return pluginStateReason::missing;
    std::string reason;
    // Here the range is taken as the bank from its first byte, without a search, and the id comes
    // from the device.
    takeBank (std::vector<std::uint8_t> (data, data + size), vst2IdDigits (device.pluginId), record, reason);
    return reason;
}
} // namespace

void dpPluginState (const DpPlugin& plugin, const ProjectDevice& device, const std::uint8_t* bytes, std::size_t length,
                    PluginStateRecord& record)
{
    // A range outside the file is a plugin without data.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // The offset is tested before it is subtracted, so the difference cannot wrap. In a file of
    // 100 bytes, offset 90 with length 20 is refused, since only 10 bytes remain.
    if (plugin.stateLength != 0 && plugin.stateOffset <= length && plugin.stateLength <= length - plugin.stateOffset)
    {
        data = bytes + plugin.stateOffset;
        size = (std::size_t)plugin.stateLength;
    }
    std::string reason;
    if (device.format == "au")
        reason = auState (data, size, device, record);
    else if (device.format == "vst3")
        reason = bankInsideData (data, size, record);
    else if (device.format == "vst2")
        reason = vst2State (data, size, device, record);
    else
        reason = pluginStateReason::formatUnsupported;
    if (!reason.empty())
        record.omission = reason;
}

std::vector<PluginStateRecord> dpPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = parseDigitalPerformerFile (bytes, length);
    if (!parsed.project)
        return records;
    const auto converted = convertDigitalPerformerProject (*parsed.project);
    const auto& plugins = parsed.project->plugins;
    // Plugins and devices are matched only by index, so with unequal counts a state could land on
    // the wrong device.
    if (converted.devices.size() != plugins.size())
        return records;
    // One set of counters serves the whole loop, because positions carry on from device to device.
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < plugins.size(); ++i)
    {
        auto record = pluginStateFromDevice (converted.devices[i], counters);
        // A record that already has an omission keeps it, and its data is not read.
        if (record.omission.empty())
            dpPluginState (plugins[i], converted.devices[i], bytes, length, record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

} // namespace sarnik
