/*
 * Rereads a Logic package's project data and turns the Audio Unit presets stored in it into state
 * records. logicPluginStates finds the file, compares its checksum with the imported one and
 * unwraps the old keyed layout; logicPluginStatesFromProjectData then parses and converts the song
 * and pairs device i with source i. For a device on a track, pluginData cuts out the bytes and
 * logicAuState checks and stores the preset. A failure there costs only that record its state; the
 * size limits come last, over the whole list.
 */
#include "Core/Export/PluginStates/LogicPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Logic/LogicConversion.h"
#include "Core/Readers/Logic/LogicKeyedArchive.h"
#include "Core/Readers/Logic/LogicSong.h"

#include <string_view>

namespace sarnik
{
namespace
{
constexpr std::size_t headBytes = 36;
// Counted from the end of the head, so the preset starts 36 + 172 = 208 bytes after the plugin's
// offset.
constexpr std::size_t presetAt = 172;

// Returns a view into bytes, not a copy. It is empty when the head or the stated length does not
// fit, which logicAuState reports as missing for an Audio Unit.
std::span<const std::uint8_t> pluginData (std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < headBytes)
        return {};
    const auto length = readU64LE (bytes.data() + offset + 28);
    // Comparing with what is left, rather than adding offset and length, keeps a huge length from
    // wrapping past the check.
    const auto afterHead = bytes.size() - offset - headBytes;
    if (length > afterHead)
        return {};
    return bytes.subspan ((std::size_t)offset + headBytes, (std::size_t)length);
}
} // namespace

void logicAuState (const ProjectDevice& device, std::span<const std::uint8_t> data, PluginStateRecord& record)
{
    if (device.format != "au")
    {
        record.omission = pluginStateReason::formatUnsupported;
        return;
    }
    const std::string_view text ((const char*)data.data(), data.size());
    const auto end = text.size() >= presetAt ? text.find ("</plist>", presetAt) : std::string_view::npos;
    // The size test comes first because compare throws when presetAt lies past the end; 180 is 172
    // plus the 8 characters of the closing tag.
    if (data.size() < 180 || text.compare (presetAt, 5, "<?xml") != 0 || end == std::string_view::npos)
    {
        record.omission = pluginStateReason::missing;
        return;
    }
    const auto preset = data.subspan (presetAt, end + 8 - presetAt);
    // The preset goes to a scratch record first, so that one belonging to another plugin leaves no
    // state behind in record.
    PluginStateRecord scratch;
    std::string reason;
    if (!takeAuPresetState (std::vector<std::uint8_t> (preset.begin(), preset.end()), scratch, reason))
        record.omission = reason;
    else if (!parseAuPluginId (device.pluginId, scratch.pluginId))
        record.omission = pluginStateReason::mismatch;
    else
        record = appendPluginState (std::move (record), scratch);
}

std::vector<PluginStateRecord> logicPluginStatesFromProjectData (std::span<const std::uint8_t> bytes)
{
    std::vector<PluginStateRecord> records;
    const auto parsed = parseLogicProjectData (bytes);
    if (!parsed.error.empty())
        return records;
    const auto converted =
        convertLogicProject (parsed.song, "Logic Pro", [] (const std::string&) { return std::string(); });
    const auto& sources = parsed.song.deviceSources;
    // Devices and sources are matched by index alone, so with unequal counts a plugin could get
    // another one's settings.
    if (!converted.error.empty() || converted.devices.size() != sources.size())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < converted.devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (converted.devices[i], counters);
        if (record.omission.empty())
            logicAuState (converted.devices[i], pluginData (bytes, sources[i].fileOffset), record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

bool logicPluginStates (const Project& project, ExportTimeline& timeline)
{
    const juce::File package (juce::String::fromUTF8 (project.path.c_str()));
    const auto info = probeLogicPackage (package);
    if (info.problem.isNotEmpty())
        return false;
    juce::MemoryBlock block;
    if (readWholeFile (info.projectData, block).failure != WholeFileFailure::none)
        return false;
    if (project.sourceChecksum.empty() || sha256Hex (block.getData(), block.getSize()) != project.sourceChecksum)
        return false;
    std::span<const std::uint8_t> bytes ((const std::uint8_t*)block.getData(), block.getSize());
    // The old top-level projectData carries the block file inside a keyed archive,
    // told apart as the reader tells it.
    LogicKeyedSong keyed;
    if (info.legacyLayout && (bytes.size() < 4 || bytes[0] != 0x23 || bytes[1] != 0x47))
    {
        keyed = readNsKeyedProjectData (std::string_view ((const char*)bytes.data(), bytes.size()));
        if (!keyed.error.empty())
            return false;
        bytes = keyed.song;
    }
    // A song that cannot be parsed gives an empty list here, which still replaces the old states
    // and counts as success.
    timeline.pluginStates = logicPluginStatesFromProjectData (bytes);
    return true;
}

} // namespace sarnik
