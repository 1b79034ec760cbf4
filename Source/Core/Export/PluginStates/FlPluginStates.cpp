/*
 * Reads an FL Studio project's event stream, finds the plugin data event that belongs to each
 * channel device and splits it into numbered records. The kind record selects the path for AU,
 * VST3, CLAP or VST2, which checks the identity and turns the stored bytes into a preset, bank or
 * program. Each path returns an empty text on success or a reason, which flChannelState stores as
 * the omission. The number readers do not test bounds, so the lengths must be tested before they
 * are called. Size limits are applied last, to the whole list.
 */
#include "Core/Export/PluginStates/FlPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/FlStudio/FlChannelDevices.h"

#include <cctype>
#include <cstring>

namespace sarnik
{
namespace
{
constexpr std::uint8_t pluginDataEvent = 213;
// Keys into the plugin's records. The kind selects the format, 51 and 58 hold the VST2 number and
// the CLAP id, 52 holds the 16 identity bytes for VST3 and AU, and 53 holds the state, laid out
// differently for each format.
constexpr std::uint32_t kindRecord = 50;
constexpr std::uint32_t vst2IdRecord = 51;
constexpr std::uint32_t identityRecord = 52;
constexpr std::uint32_t stateRecord = 53;
constexpr std::uint32_t clapIdRecord = 58;

std::uint32_t le32 (const std::uint8_t* p)
{
    return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8) | ((std::uint32_t)p[2] << 16) | ((std::uint32_t)p[3] << 24);
}

// Does not test the range: the caller must know that at + 4 is within the span.
std::uint32_t le32At (std::span<const std::uint8_t> bytes, std::size_t at)
{
    return le32 (bytes.data() + at);
}

// A missing record gives an empty span, so the callers' size tests cover that case too. The result
// is a view; copyOf makes the vector where one is needed.
std::span<const std::uint8_t> recordOf (const FlPluginRecords& records, std::uint32_t id)
{
    const auto found = records.find (id);
    return found == records.end() ? std::span<const std::uint8_t>() : found->second;
}

std::vector<std::uint8_t> copyOf (std::span<const std::uint8_t> bytes)
{
    return std::vector<std::uint8_t> (bytes.begin(), bytes.end());
}

/** The AU and CLAP states' wrapper: 0, the length of the rest, 0, then the rest. */
bool unwrapFlStateRecord (std::span<const std::uint8_t> state, std::span<const std::uint8_t>& inner)
{
    // The length must match exactly, so a record of 100 bytes has to say 88; cut or extra bytes
    // are refused. The size test comes first because the reads go up to byte 11.
    if (state.size() < 12 || le32At (state, 0) != 0 || le32At (state, 8) != 0 || le32At (state, 4) != state.size() - 12)
        return false;
    inner = state.subspan (12);
    return true;
}

bool startsWithFruity (const std::string& text)
{
    static constexpr char word[] = "fruity";
    if (text.size() < 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (std::tolower ((unsigned char)text[i]) != word[i])
            return false;
    return true;
}

} // namespace

// Looks at the name and at the file name without its folders, so a renamed device is still
// recognised by its file. Both slashes count, as the path may come from Windows or macOS.
bool isFruityPlugin (const ProjectDevice& device)
{
    const auto slash = device.fileName.find_last_of ("/\\");
    const auto file = slash == std::string::npos ? device.fileName : device.fileName.substr (slash + 1);
    return startsWithFruity (device.name) || startsWithFruity (file);
}

std::string flVst3State (const FlPluginRecords& records, PluginStateRecord& record)
{
    const auto guid = recordOf (records, identityRecord);
    const auto state = recordOf (records, stateRecord);
    // The component state starts at byte 92, with its length at byte 84. The size test has to
    // stand before the three reads.
    if (guid.size() != 16 || state.size() < 92 || le32At (state, 80) != 3 || le32At (state, 88) != 0)
        return pluginStateReason::mismatch;
    const auto componentLength = le32At (state, 84);
    // With 1092 bytes, the component may have up to 1000. Anything behind it is left out of the
    // preset.
    if (componentLength == 0 || componentLength > state.size() - 92)
        return pluginStateReason::mismatch;
    Vst3State preset;
    preset.classId = flVst3ClassId (guid);
    preset.componentState = copyOf (state.subspan (92, componentLength));
    std::vector<std::uint8_t> bytes;
    if (!preset.writeVstPreset (bytes))
        return pluginStateReason::missing;
    std::string reason;
    // The rebuilt preset goes through the common taker, which fills the record or gives the
    // reason.
    takeVstPresetState (bytes, preset.classId, record, reason);
    return reason;
}

std::string flClapState (const FlPluginRecords& records, PluginStateRecord& record)
{
    auto idBytes = recordOf (records, clapIdRecord);
    // Zero bytes at the end are padding and not part of the id.
    while (!idBytes.empty() && idBytes.back() == 0)
        idBytes = idBytes.first (idBytes.size() - 1);
    if (idBytes.empty() || idBytes.size() > 255)
        return pluginStateReason::invalidIdentifier;
    const std::string id (idBytes.begin(), idBytes.end());
    const auto stored = recordOf (records, stateRecord);
    std::span<const std::uint8_t> state;
    // The 12-byte wrapper must be tried first: it also begins with four zero bytes, so the shorter
    // form below would accept it and leave 8 wrapper bytes in the state.
    if (!unwrapFlStateRecord (stored, state))
    {
        // The other form is four zero bytes followed directly by the state; 5 bytes leave at least
        // one byte of state.
        if (stored.size() < 5 || le32At (stored, 0) != 0)
            return pluginStateReason::mismatch;
        state = stored.subspan (4);
    }
    std::vector<std::uint8_t> preset;
    if (!writeClapPreset (id, copyOf (state), preset))
        return pluginStateReason::mismatch;
    // The record is filled only after the preset has been written, so a failure leaves it as it
    // was.
    record.format = "clap";
    record.stateKind = "clap-preset";
    record.pluginId = "clap:" + id;
    record.state = std::move (preset);
    return {};
}

std::string flAuState (const FlPluginRecords& records, PluginStateRecord& record)
{
    const auto identity = recordOf (records, identityRecord);
    std::span<const std::uint8_t> preset;
    if (identity.size() != 16 || !unwrapFlStateRecord (recordOf (records, stateRecord), preset))
        return pluginStateReason::mismatch;
    // Works on a copy, which replaces the record only after both identities agree.
    auto copy = record;
    std::string reason;
    if (!takeAuPresetState (copyOf (preset), copy, reason))
        return reason;
    // The class id is built from the three numbers at bytes 4, 8 and 0, in that order, and must
    // equal the id that the preset itself gave.
    const auto classId = auVst3ClassId (le32 (identity.data() + 4), le32 (identity.data() + 8), le32 (identity.data()));
    if (!classId || "au:" + *classId != copy.pluginId)
        return pluginStateReason::mismatch;
    record = std::move (copy);
    return {};
}

std::string flVst2ChunkState (std::span<const std::uint8_t> chunk, std::uint32_t vst2Id, PluginStateRecord& record)
{
    std::string reason;
    // A chunk that begins with "CcnK" is already a whole bank or program and is taken as it is.
    // Any other chunk is wrapped into a bank with the device's id.
    if (chunk.size() >= 4 && std::memcmp (chunk.data(), "CcnK", 4) == 0)
    {
        takeVst2State (copyOf (chunk), vst2Id, record, reason);
        return reason;
    }
    std::vector<std::uint8_t> bank;
    if (!writeFxbChunk (vst2Id, 1, 0, copyOf (chunk), bank))
        return pluginStateReason::missing;
    takeVst2State (bank, vst2Id, record, reason);
    return reason;
}

// Reads a count, that many 4-byte values, a second count and 25 bytes for each of its entries.
// With countAt 13 and 2 values, the values start at 17 and the second count is at 25; 3 entries
// then need 79 bytes from there, 104 in all. The state must reach at least countAt + 4, which both
// calls ensure.
std::string flVst2ParameterState (std::span<const std::uint8_t> state, std::size_t countAt, std::uint32_t vst2Id,
                                  PluginStateRecord& record)
{
    const auto count = le32At (state, countAt);
    const auto valuesAt = countAt + 4;
    // The product is formed in 64 bits. The upper limit also bounds the memory reserved below.
    if (count < 1 || count > 65536 || (std::uint64_t)count * 4 > state.size() - valuesAt)
        return pluginStateReason::mismatch;
    const auto after = valuesAt + (std::size_t)count * 4;
    if (state.size() - after < 4)
        return pluginStateReason::mismatch;
    // Held in 64 bits, because 25 times a large 32-bit count would wrap and could match the size
    // by chance.
    const std::uint64_t names = le32At (state, after);
    if (state.size() - after != 4 + 25 * names)
        return pluginStateReason::mismatch;
    std::vector<std::uint32_t> values;
    values.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // Values stay raw bit patterns and are never converted to float. 0x3F800000, which is 1.0,
        // passes; 0x7FC00000 is refused, and with it the whole state.
        const auto bits = le32At (state, valuesAt + 4 * i);
        // All exponent bits set: infinite or not a number, which no plugin takes back.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return pluginStateReason::mismatch;
        values.push_back (bits);
    }
    std::vector<std::uint8_t> program;
    if (!writeFxpParams (vst2Id, 1, {}, values, program))
        return pluginStateReason::missing;
    std::string reason;
    takeVst2State (program, vst2Id, record, reason);
    return reason;
}

std::string flVst2State (const ProjectDevice& device, const FlPluginRecords& records, PluginStateRecord& record)
{
    if (isFruityPlugin (device))
        return pluginStateReason::formatUnsupported;
    const auto idRecord = recordOf (records, vst2IdRecord);
    if (idRecord.size() != 4 || le32 (idRecord.data()) == 0)
        return pluginStateReason::invalidIdentifier;
    const auto vst2Id = le32 (idRecord.data());
    const auto state = recordOf (records, stateRecord);
    const auto b = state.size();
    // The size test also makes the layout byte at index 4 readable.
    if (b <= 4 || le32At (state, 0) != 0xFFFFFFF7u)
        return pluginStateReason::formatUnsupported;
    const auto layout = state[4];
    if (layout == 12 || layout == 13 || layout == 15)
    {
        // The long head has 21 bytes and the chunk's length at byte 9, so a record of 121 bytes
        // must say 100. The size is tested first, so b - 21 cannot wrap.
        if (b > 20 && le32At (state, 5) == 0xFFFFFFFEu && le32At (state, 9) != 0 && le32At (state, 9) == b - 21 &&
            le32At (state, 13) == 0)
            return flVst2ChunkState (state.subspan (21), vst2Id, record);
        // The short head has 13 bytes and the length at byte 5. Layout 15 is accepted only with
        // the long head.
        if ((layout == 12 || layout == 13) && b > 13 && le32At (state, 5) == b - 13)
            return flVst2ChunkState (state.subspan (13), vst2Id, record);
        return pluginStateReason::formatUnsupported;
    }
    if (layout == 5)
    {
        // The shorter form has its count at bytes 13 to 16 and so needs 17 bytes; the longer one
        // below has it at byte 21 and needs 25.
        if (b <= 16)
            return pluginStateReason::mismatch;
        if (b >= 25 && le32At (state, 5) == 0xFFFFFFFEu && le32At (state, 9) == 0 && le32At (state, 13) == 0 &&
            le32At (state, 17) == 0)
            return flVst2ParameterState (state, 21, vst2Id, record);
        if (le32At (state, 5) == 0 && le32At (state, 9) == 0)
            return flVst2ParameterState (state, 13, vst2Id, record);
        return pluginStateReason::mismatch;
    }
    return pluginStateReason::formatUnsupported;
}

void flChannelState (const ProjectDevice& device, const FlpEvents& events, const std::uint8_t* bytes,
                     std::size_t length, std::size_t startEvent, PluginStateRecord& record)
{
    const FlpEvent* data = nullptr;
    // Takes the first plugin data event after the device's start. Events 64, 201 and 236 end the
    // search, so data behind them is not taken for this device.
    for (auto i = startEvent + 1; i < events.events.size(); ++i)
    {
        const auto id = events.events[i].id;
        if (id == pluginDataEvent)
        {
            data = &events.events[i];
            break;
        }
        if (id == 64 || id == 201 || id == 236)
            break;
    }
    // An empty reason means success and leaves the omission untouched.
    auto finish = [&record] (std::string reason)
    {
        if (!reason.empty())
            record.omission = std::move (reason);
    };
    if (device.format == "builtin")
        return finish (pluginStateReason::formatUnsupported);
    FlPluginRecords records;
    // The tests depend on their order: the pointer, then the offset, then the size against what
    // remains, and only then is the range read. Any failure counts as missing data.
    if (data == nullptr || data->offset > length || data->size > length - data->offset || data->size < 4 ||
        data->size > maxPluginStateBytes ||
        !readFlPluginRecords (std::span<const std::uint8_t> (bytes + data->offset, data->size), records) ||
        recordOf (records, stateRecord).empty())
        return finish (pluginStateReason::missing);
    const auto kindBytes = recordOf (records, kindRecord);
    const char* format = kindBytes.size() < 4 ? nullptr : flWrapperKindFormat (le32 (kindBytes.data()));
    if (format == nullptr)
        return finish (pluginStateReason::formatUnsupported);
    // A device of "unknown" format accepts whatever the kind record says; any other must agree
    // with it.
    if (device.format != "unknown" && device.format != format)
        return finish (pluginStateReason::mismatch);
    const std::string kind = format;
    if (kind == "au")
        return finish (flAuState (records, record));
    if (kind == "vst3")
        return finish (flVst3State (records, record));
    if (kind == "clap")
        return finish (flClapState (records, record));
    // What is not AU, VST3 or CLAP is handled as VST2.
    finish (flVst2State (device, records, record));
}

std::vector<PluginStateRecord> flPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto read = readFlpEventStream (bytes, length);
    if (!read.events)
        return records;
    std::vector<std::size_t> starts;
    const auto devices = flChannelDevices (*read.events, bytes, length, &starts);
    // Each device needs the index of its own start event, so lists of different length cannot be
    // paired.
    if (devices.size() != starts.size())
        return records;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (devices[i], counters);
        // Only a record without an omission from its device goes on to read the state.
        if (record.omission.empty())
            flChannelState (devices[i], *read.events, bytes, length, starts[i], record);
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

} // namespace sarnik
