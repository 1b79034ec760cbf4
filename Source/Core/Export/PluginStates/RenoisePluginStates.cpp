/*
 * Turns the plugin settings inside Renoise songs and Studio One archives into plugin state
 * records. Both entry functions first check that their parallel lists have equal length, then walk
 * them by index, start each record with pluginStateFromDevice and try to fill its state only while
 * it has no omission. The per-device functions report through a reason string: empty means the
 * preset was taken, anything else becomes the record's omission. Size limits over the whole list
 * are applied last, once all records exist.
 */
#include "Core/Export/PluginStates/RenoisePluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Renoise/RenoiseConversion.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

namespace sarnik
{
namespace
{
// Compares exactly five characters, so the prefix passed in has to be five long, as "vst3:" and
// "clap:" are; a longer or shorter one would never match.
bool hasPrefix (const std::string& pluginId, const char* prefix)
{
    return pluginId.size() >= 5 && pluginId.compare (0, 5, prefix) == 0;
}

// Picks the taker by format and hands back the reason it wrote, which stays empty when the preset
// was taken. A "vst3" device whose id lacks the "vst3:" prefix passes all the branches and ends as
// an unsupported format.
std::string renoiseReason (const ProjectDevice& device, const XmlNode& element, PluginStateRecord& record)
{
    std::string reason;
    if (device.format == "vst3" && hasPrefix (device.pluginId, "vst3:"))
    {
        const auto state = renoiseStateBytes (element);
        if (!state)
            return pluginStateReason::missing;
        // The class id is what follows the five characters of "vst3:", passed as a view into the
        // device's own string, so no copy is made.
        takeVstPresetState (*state, std::string_view (device.pluginId).substr (5), record, reason);
        return reason;
    }
    if (device.format == "au")
    {
        const auto state = renoiseStateBytes (element);
        if (!state)
            return pluginStateReason::missing;
        takeAuPresetState (*state, record, reason);
        return reason;
    }
    if (device.format == "vst2")
        return pluginStateReason::invalidIdentifier;
    return pluginStateReason::formatUnsupported;
}

/** Names that could leave the archive or name another drive are not looked up. */
bool isSafeEntryName (const std::string& path)
{
    // Calls front(), which needs a non-empty path; studioOneReason has already answered "missing"
    // for an empty one before it asks here.
    return path.front() != '/' && path.find ('\\') == std::string::npos && path.find (':') == std::string::npos &&
           path.find ("..") == std::string::npos;
}

// Runs the checks from cheap to costly: format, path, directory entry and declared size come
// before anything is unpacked. Only a preset with a size from 1 to maxPluginStateBytes gets as far
// as the format branches.
std::string studioOneReason (const std::uint8_t* bytes, std::size_t length, const ZipArchive& archive,
                             const std::string& presetPath, const ProjectDevice& device, PluginStateRecord& record)
{
    if (device.format == "builtin")
        return "Built-in Studio One devices are not supported";
    if (presetPath.empty())
        return pluginStateReason::missing;
    if (!isSafeEntryName (presetPath))
        return "Plugin state file name is invalid";
    const auto* entry = archive.findEntry (presetPath);
    if (entry == nullptr)
        return pluginStateReason::missing;
    // Refusing by the declared size first spares the work and memory of unpacking an entry that
    // already says it is too large.
    if (entry->size > maxPluginStateBytes)
        return pluginStateReason::tooLarge;
    auto extracted = extractZipEntry (bytes, length, presetPath);
    if (!extracted.bytes)
        return "Plugin settings cannot be read";
    const auto& preset = *extracted.bytes;
    // The declared size is the archive's word; the unpacked bytes are what counts.
    if (preset.size() > maxPluginStateBytes)
        return pluginStateReason::tooLarge;
    if (preset.empty())
        return pluginStateReason::missing;
    std::string reason;
    if (device.format == "vst3")
    {
        // 37 characters are the five of a "vst3:" prefix and 32 of a class id, 16 bytes written as
        // two hex digits each. The length check also keeps substr (5) below within the string, as
        // it throws when the start lies past the end.
        if (device.pluginId.size() != 37)
            return pluginStateReason::invalidIdentifier;
        takeVstPresetState (preset, std::string_view (device.pluginId).substr (5), record, reason);
        return reason;
    }
    if (device.format == "au")
        return studioOneAuState (preset, device, record);
    if (device.format == "clap")
        return studioOneClapState (preset, device, record);
    return pluginStateReason::formatUnsupported;
}
} // namespace

std::optional<std::vector<std::uint8_t>> renoiseStateBytes (const XmlNode& element)
{
    const auto* chunk = findChild (element, "ParameterChunk");
    if (chunk == nullptr)
        return std::nullopt;
    const std::string* text = &chunk->text;
    // Looks at the "Value" child only when the chunk has no text of its own. The pointer refers to
    // text inside the element tree, so nothing is copied before decoding.
    if (text->empty())
    {
        const auto* value = findChild (*chunk, "Value");
        if (value == nullptr)
            return std::nullopt;
        text = &value->text;
    }
    std::vector<std::uint8_t> bytes;
    // The limit is given to the decoder itself. Text that decodes to no bytes counts as no state,
    // so callers can take a returned vector to hold at least one byte.
    if (!decodeBase64Limited (*text, bytes, maxPluginStateBytes) || bytes.empty())
        return std::nullopt;
    return bytes;
}

void renoiseDeviceState (const ProjectDevice& device, const XmlNode& element, PluginStateRecord& record)
{
    // The record is filled in place by renoiseReason; on success its omission stays as it was, and
    // the caller only comes here while that is empty.
    auto reason = renoiseReason (device, element, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> renoisePluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = parseRenoiseSong (bytes, length);
    if (!parsed.song)
        return records;
    const auto converted = convertRenoiseSong (*parsed.song);
    // Devices and elements are matched by index alone, so lists of different length would give a
    // plugin the settings of another one; no records are better than wrong ones.
    if (converted.devices.size() != converted.deviceElements.size())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < converted.devices.size(); ++i)
    {
        // Called for every device with the same counters, also for those that end up omitted, so
        // that the list keeps one record per device in the order of the song.
        auto record = pluginStateFromDevice (converted.devices[i], counters);
        if (record.omission.empty())
        {
            // A device without an element has nothing to read its state from, yet keeps its
            // record, marked as missing.
            if (converted.deviceElements[i] != nullptr)
                renoiseDeviceState (converted.devices[i], *converted.deviceElements[i], record);
            else
                record.omission = pluginStateReason::missing;
        }
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

std::string studioOneAuState (const std::vector<std::uint8_t>& preset, const ProjectDevice& device,
                              PluginStateRecord& record)
{
    // The preset is taken into a separate record, so a refusal at either step leaves the caller's
    // record untouched. The plugin id is then parsed from the device's id, and only after both
    // steps succeed is the result joined to the caller's record.
    PluginStateRecord fresh;
    std::string reason;
    if (!takeAuPresetState (preset, fresh, reason))
        return reason;
    if (!parseAuPluginId (device.pluginId, fresh.pluginId))
        return pluginStateReason::mismatch;
    record = appendPluginState (std::move (record), fresh);
    return {};
}

std::string studioOneClapState (const std::vector<std::uint8_t>& preset, const ProjectDevice& device,
                                PluginStateRecord& record)
{
    if (!hasPrefix (device.pluginId, "clap:"))
        return pluginStateReason::invalidIdentifier;
    std::string id;
    std::size_t stateOffset = 0;
    // clapIdFromJson yields the bare CLAP id and the offset where the state begins. With the
    // prefix put back, the id has to equal the device's id exactly, letter case included, so a
    // preset of another plugin is not taken over.
    if (!clapIdFromJson (preset.data(), preset.size(), id, stateOffset) || "clap:" + id != device.pluginId)
        return pluginStateReason::mismatch;
    std::vector<std::uint8_t> bytes;
    // Only the bytes from stateOffset on go into the new preset; the JSON before them has served
    // to give the id, which writeClapPreset receives separately.
    if (!writeClapPreset (id, std::vector<std::uint8_t> (preset.begin() + (std::ptrdiff_t)stateOffset, preset.end()),
                          bytes))
        return pluginStateReason::mismatch;
    // The record is written only from here on, after the last check that can refuse, so it is
    // never left half filled.
    record.format = "clap";
    record.stateKind = "clap-preset";
    record.pluginId = device.pluginId;
    record.state = std::move (bytes);
    return {};
}

void studioOneDeviceState (const std::uint8_t* bytes, std::size_t length, const ZipArchive& archive,
                           const std::string& presetPath, const ProjectDevice& device, PluginStateRecord& record)
{
    auto reason = studioOneReason (bytes, length, archive, presetPath, device, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> studioOnePluginStates (const std::uint8_t* bytes, std::size_t length,
                                                      const std::vector<ProjectDevice>& devices,
                                                      const std::vector<std::string>& presetPaths)
{
    std::vector<PluginStateRecord> records;
    if (devices.size() != presetPaths.size())
        return records;
    // The archive listing is opened once and shared by all devices; studioOneReason looks entries
    // up in it but unpacks each one from the original bytes, which must therefore stay valid for
    // the whole loop.
    const auto archive = openZip (bytes, length);
    if (!archive.error.empty())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (devices[i], counters);
        if (record.omission.empty())
            studioOneDeviceState (bytes, length, archive, presetPaths[i], devices[i], record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

} // namespace sarnik
