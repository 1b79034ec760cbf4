/*
 * Builds a VST3 preset for each plugin of a Cubase project out of byte ranges in the project file.
 * The archive reader supplies two parallel lists, the devices and the locations of their states.
 * cubaseDeviceStates pairs them by index and holds the sum of all states within the project limit.
 * cubaseDeviceState checks the ranges, copies the component and controller parts and has them
 * written as one preset, or sets the reason for the omission.
 */
#include "Core/Export/PluginStates/CubasePluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Cubase/CubaseFile.h"

namespace sarnik
{
namespace
{
int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Subtracts instead of adding, because start + size could wrap round for huge values. With a
// length of 100 and a start of 90, a size of 10 fits and 11 does not.
bool rangeInside (std::uint64_t start, std::uint64_t size, std::size_t length)
{
    return start <= length && size <= length - start;
}

// The range must have passed rangeInside before, as nothing is checked here.
std::vector<std::uint8_t> rangeOf (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t size)
{
    if (size == 0)
        return {};
    return std::vector<std::uint8_t> (bytes + start, bytes + start + size);
}
} // namespace

bool isVst2WrapperClassId (std::string_view pluginId)
{
    if (pluginId.size() != 37 || pluginId.substr (0, 11) != "vst3:565354")
        return false;
    // Bytes 0 to 2 are already matched by the prefix. Byte 3 is at characters 11 and 12 and byte
    // 15 at 35 and 36, the last of the 37.
    for (std::size_t index = 3; index < 16; ++index)
    {
        const auto high = hexDigit (pluginId[5 + 2 * index]);
        const auto low = hexDigit (pluginId[6 + 2 * index]);
        if (high < 0 || low < 0)
            return false;
        const auto value = high * 16 + low;
        const bool printable = value >= 32 && value <= 126;
        // Bytes 3 to 6 must be printable; the nine from 7 to 15 may also be zero, which lets
        // shorter names through.
        if (index <= 6 ? !printable : !(printable || value == 0))
            return false;
    }
    return true;
}

void cubaseDeviceState (const ProjectDevice& device, const CubasePluginStateRef& location, const std::uint8_t* bytes,
                        std::size_t length, PluginStateRecord& record)
{
    // A device of unknown format is let through when its id is a VST2 wrapper's, and is then
    // handled exactly like a VST3 plugin.
    if (device.format != "vst3" && !(device.format == "unknown" && isVst2WrapperClassId (device.pluginId)))
    {
        record.omission = pluginStateReason::formatUnsupported;
        return;
    }
    if (device.pluginId.size() != 37)
    {
        record.omission = pluginStateReason::invalidIdentifier;
        return;
    }
    // A range outside the bytes counts as not found.
    const bool found = location.found && bytes != nullptr &&
                       rangeInside (location.componentStart, location.componentLength, length) &&
                       rangeInside (location.controllerStart, location.controllerLength, length);
    // The component part is required, while an empty controller part is accepted and merely leaves
    // hasControllerState false.
    if (!found || location.componentLength == 0 || location.componentLength > maxPluginStateBytes ||
        location.controllerLength > maxPluginStateBytes)
    {
        record.omission = pluginStateReason::missing;
        return;
    }
    // Each part is within the limit; both together may not pass it either.
    if (location.componentLength + location.controllerLength > maxPluginStateBytes)
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }

    Vst3State preset;
    preset.classId = device.pluginId.substr (5);
    preset.componentState = rangeOf (bytes, location.componentStart, location.componentLength);
    preset.controllerState = rangeOf (bytes, location.controllerStart, location.controllerLength);
    preset.hasControllerState = location.controllerLength != 0;
    std::vector<std::uint8_t> presetBytes;
    if (!preset.writeVstPreset (presetBytes))
    {
        record.omission = pluginStateReason::missing;
        return;
    }
    std::string reason;
    if (!takeVstPresetState (presetBytes, preset.classId, record, reason))
        record.omission = reason;
}

std::vector<PluginStateRecord> cubaseDeviceStates (const std::vector<ProjectDevice>& devices,
                                                   const std::vector<CubasePluginStateRef>& locations,
                                                   const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    // Without equal lengths there is no telling which location belongs to which device, so no
    // records are made at all.
    if (devices.size() != locations.size())
        return records;
    PluginPositionCounters counters;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (devices[i], counters);
        if (record.omission.empty())
            cubaseDeviceState (devices[i], locations[i], bytes, length, record);
        // The project's settings together stay within the limit.
        if (record.omission.empty() && record.state.size() > maxProjectStateBytes - total)
        {
            record.state.clear();
            record.omission = pluginStateReason::tooLarge;
        }
        // A state cleared for size counts as zero, so one large plugin does not keep later,
        // smaller ones from being taken.
        total += record.state.size();
        records.push_back (std::move (record));
    }
    return records;
}

std::vector<PluginStateRecord> cubasePluginStates (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};
    const auto parsed = parseCubaseArchive (bytes, length);
    if (!parsed.error.empty() || !parsed.archive)
        return {};
    // The locations are offsets into the file, so these must be the same bytes that were parsed.
    return cubaseDeviceStates (parsed.archive->plugins, parsed.archive->pluginStates, bytes, length);
}

} // namespace sarnik
