/*
 * Builds plugin state records for Reason songs and Sonar projects from the device lists of their
 * parsers. Both paths walk the devices in step with a parallel list that says where each state
 * lies, create a record per device and fetch a state only if that record has no omission yet.
 * Reason bytes are handed on as they are found, while Sonar bytes are first wrapped as an fxp, fxb
 * or VST3 preset. Both then go through the shared take functions, where an empty reason means
 * success and any other text becomes the record's omission. Size limits are applied once, after
 * all records exist.
 */
#include "Core/Export/PluginStates/ReasonPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Reason/ReasonConversion.h"

#include <algorithm>
#include <limits>

namespace sarnik
{
namespace
{
// The prefix must itself be five characters long, as "vst2:" and "vst3:" are; any other length
// could never compare equal.
bool hasPrefix (const std::string& pluginId, const char* prefix)
{
    return pluginId.size() >= 5 && pluginId.compare (0, 5, prefix) == 0;
}

/** The decimal digits after the five-character prefix up to the first other character; saturating. */
std::uint32_t idDigits (const std::string& pluginId)
{
    // "vst2:1234x" gives 1234, an id without digits gives 0, and "vst2:99999999999" stops at
    // 4294967295. Clamping at each step also keeps the multiplication within 64 bits.
    std::uint64_t value = 0;
    for (std::size_t i = 5; i < pluginId.size() && pluginId[i] >= '0' && pluginId[i] <= '9'; ++i)
        value = std::min<std::uint64_t> (value * 10 + (std::uint64_t) (pluginId[i] - '0'),
                                         std::numeric_limits<std::uint32_t>::max());
    return (std::uint32_t)value;
}

bool rangeInside (std::uint64_t offset, std::uint64_t size, std::size_t length)
{
    // Subtracting after the first test avoids offset + size, which could wrap for large values. A
    // size of 0 at the very end is inside.
    return offset <= length && size <= length - offset;
}

std::string sonarVst2ParameterState (const ProjectDevice& device, const SonarStateLocator& locator,
                                     const std::uint8_t* bytes, std::size_t length, PluginStateRecord& record)
{
    // The count is compared with the remaining bytes divided by 4, because multiplying an
    // unchecked count by 4 could overflow.
    if (locator.valuesPosition > length || locator.valueCount > (length - locator.valuesPosition) / 4 ||
        !(device.pluginId.size() > 4 && hasPrefix (device.pluginId, "vst2:")))
        return pluginStateReason::missing;
    const auto id = idDigits (device.pluginId);
    // Too many values for a program is refused by the writer, before any copy.
    std::vector<std::uint8_t> program;
    // Bounds the reservation below to 65536 values, or 262144 bytes.
    if (locator.valueCount > 65536)
        return pluginStateReason::missing;
    std::vector<std::uint32_t> values;
    values.reserve ((std::size_t)locator.valueCount);
    // The values are gathered as raw 32-bit patterns, lowest byte first, and are never converted
    // to float here.
    const auto* at = bytes + locator.valuesPosition;
    for (std::uint64_t i = 0; i < locator.valueCount; ++i, at += 4)
        values.push_back ((std::uint32_t)at[0] | ((std::uint32_t)at[1] << 8) | ((std::uint32_t)at[2] << 16) |
                          ((std::uint32_t)at[3] << 24));
    if (!writeFxpParams (id, 1, device.name, values, program))
        return pluginStateReason::missing;
    std::string reason;
    // The program just written takes the same route as a ready-made one, with the same id in its
    // header and as the expected id.
    takeVst2State (program, id, record, reason);
    return reason;
}

std::string sonarVst2ChunkState (const ProjectDevice& device, const SonarStateLocator& locator,
                                 const std::uint8_t* bytes, std::size_t length, PluginStateRecord& record)
{
    // The range is checked before start is formed, so the pointer and the copy below stay within
    // the bytes.
    if (!rangeInside (locator.statePosition, locator.stateSize, length) ||
        !(device.pluginId.size() > 4 && hasPrefix (device.pluginId, "vst2:")))
        return pluginStateReason::missing;
    const auto id = idDigits (device.pluginId);
    const auto* start = bytes + locator.statePosition;
    std::vector<std::uint8_t> bank;
    // The bare chunk is wrapped as a bank with program 0 as the current one.
    if (!writeFxbChunk (id, 1, 0, std::vector<std::uint8_t> (start, start + locator.stateSize), bank))
        return pluginStateReason::missing;
    std::string reason;
    takeVst2State (bank, id, record, reason);
    return reason;
}

std::string sonarReason (const ProjectDevice& device, const SonarStateLocator& locator, const std::uint8_t* bytes,
                         std::size_t length, PluginStateRecord& record)
{
    // Stored values take precedence over a chunk. A VST2 device with neither values nor the header
    // form falls through to the unsupported reason below.
    if (device.format == "vst2" && locator.valueCount != 0)
        return sonarVst2ParameterState (device, locator, bytes, length, record);
    if (device.format == "vst2" && locator.headerForm)
        return sonarVst2ChunkState (device, locator, bytes, length, record);
    if (device.format != "vst3")
        return pluginStateReason::formatUnsupported;
    if (locator.stateSize == 0 || !rangeInside (locator.statePosition, locator.stateSize, length))
        return pluginStateReason::missing;
    Vst3State state;
    // The same converted id goes into the preset and into the check by takeVstPresetState, so both
    // have to use this one form.
    state.classId = sonarVst3ClassId (locator.classId);
    const auto* start = bytes + locator.statePosition;
    state.componentState.assign (start, start + locator.stateSize);
    std::vector<std::uint8_t> preset;
    if (!state.writeVstPreset (preset))
        return pluginStateReason::missing;
    std::string reason;
    takeVstPresetState (preset, state.classId, record, reason);
    return reason;
}
} // namespace

std::optional<std::vector<std::uint8_t>> reasonDeviceStateBytes (const ReasonSong& song, std::size_t deviceChunk)
{
    if (deviceChunk >= song.chunks.size())
        return std::nullopt;
    // The state sits two levels down, in a BODY inside a PTCH; the first BODY that qualifies is
    // returned and later ones are not looked at.
    for (const auto patch : reasonChildChunks (song, deviceChunk))
    {
        if (song.chunks[patch].tag != "PTCH")
            continue;
        for (const auto body : reasonChildChunks (song, patch))
        {
            const auto& chunk = song.chunks[body];
            // The size test comes first so that the first byte exists when it is read. More than 5
            // bytes are needed because the five leading ones are dropped: a BODY of 12 bytes gives
            // 7 bytes of state.
            if (chunk.tag != "BODY" || chunk.size <= 5 || song.data (body)[0] != 0xBC)
                continue;
            const auto* data = song.data (body);
            return std::vector<std::uint8_t> (data + 5, data + chunk.size);
        }
    }
    return std::nullopt;
}

void reasonDeviceState (const ProjectDevice& device, const std::vector<std::uint8_t>& state, PluginStateRecord& record)
{
    std::string reason;
    // The format and the id's prefix have to agree; a "vst3" device with a "vst2:" id ends as an
    // invalid identifier.
    if (device.format == "vst3" && hasPrefix (device.pluginId, "vst3:"))
        takeVstPresetState (state, std::string_view (device.pluginId).substr (5), record, reason);
    else if (device.format == "vst2" && hasPrefix (device.pluginId, "vst2:"))
        takeVst2State (state, idDigits (device.pluginId), record, reason);
    else
        reason = pluginStateReason::invalidIdentifier;
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> reasonPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = parseReasonSong (bytes, length);
    if (!parsed.song)
        return records;
    const auto converted = convertReasonSong (*parsed.song);
    // Devices and state chunks are matched by index, so lists of different length would pair a
    // device with another one's state.
    if (!converted.ok || converted.devices.size() != converted.deviceStateChunks.size())
        return records;
    // One set of counters serves all devices, so it has to live outside the loop.
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < converted.devices.size(); ++i)
    {
        const auto& device = converted.devices[i];
        // May already carry an omission; the state is then not searched for and that reason is
        // kept.
        auto record = pluginStateFromDevice (device, counters);
        if (record.omission.empty())
        {
            if (device.format != "vst2" && device.format != "vst3")
                record.omission = pluginStateReason::formatUnsupported;
            else if (const auto state = reasonDeviceStateBytes (*parsed.song, converted.deviceStateChunks[i]))
                reasonDeviceState (device, *state, record);
            else
                record.omission = pluginStateReason::missing;
        }
        records.push_back (std::move (record));
    }
    // Runs on the complete list, because a limit over the whole project can only be judged once
    // all states are known.
    applyPluginStateLimits (records);
    return records;
}

std::string sonarVst3ClassId (const std::array<std::uint8_t, 16>& guid)
{
    // The first field of four bytes and the next two of two bytes are stored lowest byte first and
    // are reversed; the last eight stay as they are. The bytes 78 56 34 12 BC 9A F0 DE become 12
    // 34 56 78 9A BC DE F0.
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::uint8_t ordered[16];
    for (int i = 0; i < 16; ++i)
        ordered[i] = guid[(std::size_t)order[i]];
    return hexText16 (ordered);
}

void sonarDeviceState (const ProjectDevice& device, const SonarStateLocator& locator, const std::uint8_t* bytes,
                       std::size_t length, PluginStateRecord& record)
{
    auto reason = sonarReason (device, locator, bytes, length, record);
    // An empty reason means the state was taken, so the record's omission is left alone.
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> sonarPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = parseSonarProject (bytes, length);
    // Each device needs its locator at the same index, so a mismatch gives no records at all.
    if (!parsed.project || parsed.project->devices.size() != parsed.project->deviceStates.size())
        return records;
    const auto& project = *parsed.project;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < project.devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (project.devices[i], counters);
        // The locators are applied to the bytes the parsed project holds, not to the ones passed
        // in, so both pointer and length come from there.
        if (record.omission.empty())
            sonarDeviceState (project.devices[i], project.deviceStates[i], project.bytes.data(), project.bytes.size(),
                              record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

} // namespace sarnik
