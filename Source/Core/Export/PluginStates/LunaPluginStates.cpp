/*
 * Rereads a LUNA session's effects table and turns the stored chunks into plugin state records.
 * lunaPluginStates checks the package and its checksum and reads the tables; lunaEffectStates
 * walks the effects in table order and starts a record for each one whose plugin is identified.
 * lunaEffectState then lets effectReason pick the taker for the device's format, and a reason that
 * comes back non-empty becomes the record's omission. The timeline is assigned only after the last
 * check, so a failed run leaves it as it was.
 */
#include "Core/Export/PluginStates/LunaPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Luna/LunaPlugins.h"
#include "Core/Readers/Luna/LunaTables.h"

#include <limits>

namespace sarnik
{
namespace
{
/** A bank whose size field was left 0 gets the size its length says. */
std::vector<std::uint8_t> repairFxbBankSize (std::vector<std::uint8_t> bank)
{
    // The layout has a 160-byte head with the big-endian chunk size in its last four bytes. Only a
    // bank whose length is exactly head plus chunk is changed; any other is returned as it came.
    if (bank.size() < 160 || bank[4] != 0 || bank[5] != 0 || bank[6] != 0 || bank[7] != 0)
        return bank;
    const std::uint64_t chunk = ((std::uint64_t)bank[156] << 24) | ((std::uint64_t)bank[157] << 16) |
                                ((std::uint64_t)bank[158] << 8) | bank[159];
    if (bank.size() != 160 + chunk)
        return bank;
    // The size field leaves out its own four bytes and the four before it. A chunk of 1000 bytes
    // makes a bank of 1160, so 1152 is written as 00 00 04 80.
    const auto size = (std::uint32_t) (bank.size() - 8);
    bank[4] = (std::uint8_t) (size >> 24);
    bank[5] = (std::uint8_t) (size >> 16);
    bank[6] = (std::uint8_t) (size >> 8);
    bank[7] = (std::uint8_t)size;
    return bank;
}

// Accepts digits only, from 1 to 4294967295, and leaves id alone on failure. Testing the range
// after each digit also keeps the 64-bit value from overflowing on a long text.
bool parseVst2Id (const std::string& digits, std::uint32_t& id)
{
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (std::uint64_t) (c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    if (value == 0)
        return false;
    id = (std::uint32_t)value;
    return true;
}

// Returns an empty text when record took the state, otherwise the omission. The chunk is tested
// before the identifier, so an effect with neither is reported by its chunk.
std::string effectReason (const ProjectDevice& device, const LunaEffect& effect, PluginStateRecord& record)
{
    if (!effect.chunkError.empty())
        return effect.chunkError;
    if (effect.chunk.empty())
        return pluginStateReason::missing;
    if (device.pluginId.empty())
        return pluginStateReason::invalidIdentifier;
    std::string reason;
    if (device.format == "au")
    {
        PluginStateRecord scratch;
        if (!takeAuPresetState (effect.chunk, scratch, reason))
            return reason;
        if (!parseAuPluginId (device.pluginId, scratch.pluginId))
            return pluginStateReason::mismatch;
        record = appendPluginState (std::move (record), scratch);
        return {};
    }
    if (device.format == "vst3" || device.format == "vst2")
    {
        // substr throws when the text is shorter than the five characters skipped here, the length
        // of "vst3:" or "vst2:".
        if (device.pluginId.size() < 5)
            return pluginStateReason::invalidIdentifier;
        const auto rest = device.pluginId.substr (5);
        if (device.format == "vst3")
        {
            takeVstPresetState (effect.chunk, rest, record, reason);
            return reason;
        }
        std::uint32_t id = 0;
        if (!parseVst2Id (rest, id))
            return pluginStateReason::invalidIdentifier;
        takeVst2State (repairFxbBankSize (effect.chunk), id, record, reason);
        return reason;
    }
    return pluginStateReason::formatUnsupported;
}
} // namespace

void lunaEffectState (const ProjectDevice& device, const LunaEffect& effect, PluginStateRecord& record)
{
    auto reason = effectReason (device, effect, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> lunaEffectStates (const LunaSession& session)
{
    std::vector<PluginStateRecord> records;
    PluginPositionCounters counters;
    for (const auto& effect : session.effects)
    {
        if (const auto device = lunaPluginIdentity (session, effect))
        {
            auto record = pluginStateFromDevice (*device, counters);
            // An omission set at the start, for a device on no single track, is kept and the chunk
            // is not looked at.
            if (record.omission.empty())
                lunaEffectState (*device, effect, record);
            records.push_back (std::move (record));
        }
        else if (effect.trackUid.empty() && !effect.pluginName.empty())
        {
            // No device exists for this effect, so the record has only a name and a reason and no
            // position counter moves. Unidentified effects on a track, or without a name, leave no
            // record.
            PluginStateRecord record;
            record.name = effect.pluginName;
            record.omission = pluginStateReason::notOnSingleTrack;
            records.push_back (std::move (record));
        }
    }
    applyPluginStateLimits (records);
    return records;
}

bool lunaPluginStates (const Project& project, ExportTimeline& timeline)
{
    const juce::File package (juce::String::fromUTF8 (project.path.c_str()));
    if (!package.isDirectory() || !package.hasFileExtension ("luna"))
        return false;
    const auto probe = probeLunaPackage (package);
    if (probe.problem.isNotEmpty())
        return false;
    if (project.sourceChecksum.empty() || lunaSourceChecksum (probe.database) != project.sourceChecksum)
        return false;
    const auto session = readLunaSessionTables (probe, package);
    if (!session.read || session.effectsUnreadable)
        return false;
    // Saved again while the tables were read: what was read may mix two versions.
    if (lunaSourceChecksum (probe.database) != project.sourceChecksum)
        return false;
    timeline.pluginStates = lunaEffectStates (session);
    return true;
}

} // namespace sarnik
