/*
 * Turns the effects of an Audition session into plugin state records. The session is parsed once,
 * its effects are gathered into one list, and each is paired by index with the device derived from
 * it. auditionEffectState then decodes the effect's base64 text and either fills the record or
 * sets its omission. Position counters and a byte total run through the whole session, so the
 * records have to be made in order.
 */
#include "Core/Export/PluginStates/AuditionPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Audition/AuditionSesx.h"

namespace sarnik
{

void auditionEffectState (const ProjectDevice& device, const AuditionEffect& effect, PluginStateRecord& record)
{
    if (device.format != "vst3" && device.format != "au")
    {
        record.omission = pluginStateReason::formatUnsupported;
        return;
    }
    std::vector<std::uint8_t> decoded;
    if (!decodeBase64Limited (effect.state, decoded, maxPluginStateBytes) || decoded.empty())
    {
        record.omission = pluginStateReason::missing;
        return;
    }

    std::string reason;
    if (device.format == "au")
    {
        // The property list is read into a scratch record first, so a refused state leaves nothing
        // in the caller's record but the omission.
        PluginStateRecord scratch;
        if (!takeAuPresetState (decoded, scratch, reason))
            record.omission = reason;
        else if (!parseAuPluginId (device.pluginId, scratch.pluginId))
            record.omission = pluginStateReason::mismatch;
        else
            record = appendPluginState (std::move (record), scratch);
        return;
    }

    // A VST3 id is "vst3:" and 32 hex digits, 5 + 32 = 37 characters; the substr (5) below relies
    // on this length.
    if (device.pluginId.size() != 37)
    {
        record.omission = pluginStateReason::invalidIdentifier;
        return;
    }
    // The component state follows a head of its length and a zero, both 64-bit little-endian.
    if (decoded.size() < 16 || readU64LE (decoded.data() + 8) != 0 ||
        readU64LE (decoded.data()) != (std::uint64_t)decoded.size() - 16)
    {
        record.omission = pluginStateReason::mismatch;
        return;
    }
    Vst3State preset;
    preset.classId = device.pluginId.substr (5);
    // With 100 decoded bytes the head must say 84, and bytes 16 to 99 become the component state.
    preset.componentState.assign (decoded.begin() + 16, decoded.end());
    std::vector<std::uint8_t> presetBytes;
    if (!preset.writeVstPreset (presetBytes))
    {
        record.omission = pluginStateReason::missing;
        return;
    }
    if (!takeVstPresetState (presetBytes, preset.classId, record, reason))
        record.omission = reason;
}

std::vector<PluginStateRecord> auditionPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};
    const auto parsed = parseAuditionSession (bytes, length);
    if (!parsed.ok)
        return {};

    std::vector<const AuditionEffect*> effects;
    for (const auto& track : parsed.session.audioTracks)
        for (const auto& effect : track.effects)
            effects.push_back (&effect);
    for (const auto& effect : parsed.session.sessionEffects)
        effects.push_back (&effect);
    const auto devices = auditionSessionDevices (parsed.session);
    // Pairing is by index alone, so lists of different length would give effects the settings of
    // others.
    if (devices.size() != effects.size())
        return {};

    std::vector<PluginStateRecord> records;
    PluginPositionCounters counters;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (devices[i], counters);
        if (record.omission.empty())
            auditionEffectState (devices[i], *effects[i], record);
        // The session's settings together stay within the limit.
        if (record.omission.empty() && record.state.size() > maxProjectStateBytes - total)
        {
            record.state.clear();
            record.omission = pluginStateReason::tooLarge;
        }
        // A state dropped above was cleared first and adds nothing: with 70 of 100 bytes used, a
        // state of 40 is dropped and a later one of 20 still fits.
        total += record.state.size();
        records.push_back (std::move (record));
    }
    return records;
}

} // namespace sarnik
