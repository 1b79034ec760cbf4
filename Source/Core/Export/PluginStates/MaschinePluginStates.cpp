/*
 * Rebuilds plugin states from the bytes of Maschine and MorningDAW projects. Both paths parse and
 * convert the project, pair devices with stored states by index, start a record per device, fill
 * it if it has no omission yet, and end with the size limits. Maschine states are cut from the
 * archive and either checked as a .vstpreset or wrapped into a VST2 bank; MorningDAW states are
 * decoded from base64 and taken as an Audio Unit preset or rebuilt into a .vstpreset. The reason
 * helpers return an empty text on success, and other text becomes the omission.
 */
#include "Core/Export/PluginStates/MaschinePluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Maschine/MaschineConversion.h"
#include "Core/Readers/Maschine/MaschineProjectReader.h"
#include "Core/Readers/MorningDaw/MorningDawFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
std::uint32_t le32 (const std::uint8_t* p)
{
    return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8) | ((std::uint32_t)p[2] << 16) | ((std::uint32_t)p[3] << 24);
}

/** Decimal digits after the prefix up to the first other character; a larger number stays at the largest. */
std::uint32_t decimalAfterPrefix (const std::string& pluginId)
{
    // Reading starts at index 5, behind a prefix the caller has already checked. "vst2:1234abc"
    // gives 1234, and no digits at all give 0, which takeVst2State refuses as a mismatch.
    std::uint64_t value = 0;
    for (std::size_t i = 5; i < pluginId.size() && pluginId[i] >= '0' && pluginId[i] <= '9'; ++i)
        value = std::min<std::uint64_t> (value * 10 + (std::uint64_t) (pluginId[i] - '0'),
                                         std::numeric_limits<std::uint32_t>::max());
    return (std::uint32_t)value;
}

// The prefix must be five characters long, colon included, since exactly five characters of the
// identifier are compared.
bool hasPrefix (const ProjectDevice& device, const char* prefix)
{
    return device.pluginId.size() > 4 && device.pluginId.compare (0, 5, prefix) == 0;
}

// A null state means the entry's bytes were absent or out of range. That, another format and an
// identifier with the wrong prefix all end as missing.
std::string maschineReason (const ProjectDevice& device, const std::vector<std::uint8_t>* state,
                            PluginStateRecord& record)
{
    std::string reason;
    if (state != nullptr && device.format == "vst3" && hasPrefix (device, "vst3:"))
    {
        takeVstPresetState (*state, std::string_view (device.pluginId).substr (5), record, reason);
        return reason;
    }
    if (state != nullptr && device.format == "vst2" && hasPrefix (device, "vst2:"))
    {
        const auto id = decimalAfterPrefix (device.pluginId);
        std::vector<std::uint8_t> bank;
        // The archive holds the bare chunk, so a bank head carrying the device's own id is put
        // around it; takeVst2State then finds that same id in the head.
        if (!writeFxbChunk (id, 1, 0, *state, bank))
            return pluginStateReason::missing;
        takeVst2State (bank, id, record, reason);
        return reason;
    }
    return pluginStateReason::missing;
}

/** The "RDV3" layout: component size, component, controller size, controller. */
bool readRdv3 (const std::vector<std::uint8_t>& bytes, Vst3State& state)
{
    // Twelve bytes are the three four-byte fields: the tag and the two sizes.
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RDV3", 4) != 0)
        return false;
    const std::uint64_t component = le32 (bytes.data() + 4);
    // Besides refusing an empty component, this bound keeps the controller size, read next at 8 +
    // component, inside the bytes.
    if (component == 0 || component > bytes.size() - 12)
        return false;
    const std::uint64_t controller = le32 (bytes.data() + 8 + component);
    // The two parts must fill the bytes exactly. With 132 bytes and a component of 100, the size
    // at 108 must be 132 - 100 - 12 = 20, and the controller starts at 112. A controller of 0
    // bytes is accepted and marked as absent.
    if (controller != bytes.size() - component - 12)
        return false;
    state.componentState.assign (bytes.begin() + 8, bytes.begin() + 8 + (std::ptrdiff_t)component);
    state.controllerState.assign (bytes.begin() + 12 + (std::ptrdiff_t)component, bytes.end());
    state.hasControllerState = !state.controllerState.empty();
    return true;
}

std::string morningDawReason (const ProjectDevice& device, const std::string& stateText, PluginStateRecord& record)
{
    if (device.format != "vst3" && device.format != "au")
        return pluginStateReason::formatUnsupported;
    std::vector<std::uint8_t> bytes;
    // An empty text decodes successfully to no bytes, so emptiness needs its own test.
    if (!decodeBase64Limited (stateText, bytes, maxPluginStateBytes) || bytes.empty())
        return pluginStateReason::missing;
    std::string reason;
    if (device.format == "au")
    {
        // Filled apart from record, so that a failed identity check leaves record without a state.
        PluginStateRecord fresh;
        if (!takeAuPresetState (bytes, fresh, reason))
            return reason;
        if (!parseAuPluginId (device.pluginId, fresh.pluginId))
            return pluginStateReason::mismatch;
        record = appendPluginState (std::move (record), fresh);
        return {};
    }
    // Five characters of prefix and the 32 of the class id; the prefix is cut off below.
    if (device.pluginId.size() != 37)
        return pluginStateReason::invalidIdentifier;
    Vst3State state;
    if (!readRdv3 (bytes, state))
        return pluginStateReason::missing;
    state.classId = device.pluginId.substr (5);
    std::vector<std::uint8_t> preset;
    if (!state.writeVstPreset (preset))
        return pluginStateReason::missing;
    // The preset just written is read back and its class id compared, so the same check applies as
    // to a preset found whole in a project.
    takeVstPresetState (preset, state.classId, record, reason);
    return reason;
}
} // namespace

void maschinePluginState (const ProjectDevice& device, std::uint64_t archiveOffset,
                          const maschine::MaschinePlugin& entry, const std::uint8_t* bytes, std::size_t length,
                          PluginStateRecord& record)
{
    // Each comparison guards the next from wrapping: the sum of the offsets is tested before it is
    // formed, and the size is compared with what remains. With length 1000 and offsets 100 and
    // 800, a state of 100 bytes fits and one of 101 does not.
    const bool present =
        entry.stateSize != 0 && entry.stateOffset <= std::numeric_limits<std::uint64_t>::max() - archiveOffset &&
        archiveOffset + entry.stateOffset <= length && entry.stateSize <= length - (archiveOffset + entry.stateOffset);
    std::vector<std::uint8_t> state;
    if (present)
    {
        const auto* start = bytes + archiveOffset + entry.stateOffset;
        state.assign (start, start + entry.stateSize);
    }
    auto reason = maschineReason (device, present ? &state : nullptr, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> maschinePluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = maschine::parseMaschineProject (bytes, length);
    if (!parsed.project)
        return records;
    const auto& project = *parsed.project;
    const auto converted = maschine::convertMaschineProject (project, {});
    // Device i takes the state of plugin entry i, so unequal counts would shift settings to the
    // wrong plugins.
    if (converted.devices.size() != project.plugins.size())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < converted.devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (converted.devices[i], counters);
        // Runs only for a record without an omission, so "not on a single track" is not
        // overwritten by a later reason.
        if (record.omission.empty())
            maschinePluginState (converted.devices[i], project.archiveOffset, project.plugins[i], bytes, length,
                                 record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

void morningDawDeviceState (const ProjectDevice& device, const std::string& stateText, PluginStateRecord& record)
{
    auto reason = morningDawReason (device, stateText, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> morningDawDeviceStates (const MorningDawConversion& converted)
{
    std::vector<PluginStateRecord> records;
    if (converted.devices.size() != converted.deviceStates.size())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < converted.devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (converted.devices[i], counters);
        if (record.omission.empty())
            morningDawDeviceState (converted.devices[i], converted.deviceStates[i], record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

// Bytes that do not parse give an empty list, the same result as devices and state texts that do
// not pair.
std::vector<PluginStateRecord> morningDawPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    const auto parsed = parseMorningDawProject (bytes, length);
    if (!parsed.project)
        return {};
    return morningDawDeviceStates (convertMorningDawProject (*parsed.project));
}

} // namespace sarnik
