/*
 * Turns the flat event list of a project into its devices: the instruments of the channels and the
 * effects of the mixer inserts. flChannelDevices walks the events once, keeping the current
 * channel and whether the mixer has begun, and hands a plugin name event with its place to
 * flWrapperPluginIdentity. That function finds the plugin data event that belongs to the name and,
 * for a wrapped plugin, reads path, name, format and vendor mostly from the printable texts in the
 * data. The wrapper's own record list supplies the vendor first, and the rest only when the texts
 * settle neither path nor format.
 */
#include "Core/Readers/FlStudio/FlChannelDevices.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlpMixerRead.h"
#include "Core/Readers/FlStudio/FlpRecords.h"

#include <string_view>

namespace sarnik
{
namespace
{
constexpr std::uint8_t channelEvent = 64;
constexpr std::uint8_t channelTypeEvent = 21;
constexpr std::uint8_t pluginNameEvent = 201;
// Layers and automation clips play no sound of their own: no instrument.
constexpr std::int64_t layerChannel = 3;
constexpr std::int64_t automationChannel = 5;
constexpr std::uint8_t slotEvent = 212;
constexpr std::uint8_t pluginDataEvent = 213;
constexpr std::uint8_t mixerEvent = 236;
// The wrapper's records that name its plugin.
constexpr std::uint32_t kindRecord = 50;
constexpr std::uint32_t identityRecord = 52;
constexpr std::uint32_t nameRecord = 54;
constexpr std::uint32_t clapIdRecord = 58;

// The offset is tested first so that the subtraction cannot wrap; adding offset and size instead
// could overflow and let a bad event pass.
bool inside (const FlpEvent& event, std::size_t length)
{
    return event.offset <= length && event.size <= length - event.offset;
}

bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr (text.size() - end.size()) == end;
}

bool startsWith (std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && text.substr (0, start.size()) == start;
}

bool hasPluginEnding (std::string_view text)
{
    for (const auto* ending : {".dll", ".vst", ".vst3", ".component", ".clap"})
        if (endsWith (text, ending))
            return true;
    return false;
}

bool endsInDigitOneToNine (std::string_view text)
{
    return !text.empty() && text.back() >= '1' && text.back() <= '9';
}

// A record that is absent gives an empty span, so callers handle absent and empty records alike.
std::span<const std::uint8_t> recordOf (const FlPluginRecords& records, std::uint32_t id)
{
    const auto found = records.find (id);
    return found == records.end() ? std::span<const std::uint8_t>() : found->second;
}

/** A record's text without the zero bytes that pad it. */
std::string recordText (std::span<const std::uint8_t> record)
{
    while (!record.empty() && record.back() == 0)
        record = record.first (record.size() - 1);
    return std::string (record.begin(), record.end());
}

// Writes the highest digit first and pads with zeros to the given width: 0x1F with 4 digits gives
// "001F".
void appendHex (std::string& out, std::uint64_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back (hex[(value >> shift) & 0xF]);
}

/** A wrapped plugin that no text names, by the wrapper's own records: its
    kind, its name and, for VST3 and CLAP, its id. False when the data are no
    record list or their kind is none the wrapper hosts. */
bool identifyByRecords (const std::uint8_t* data, std::size_t size, ProjectDevice& device)
{
    FlPluginRecords records;
    if (data == nullptr || !readFlPluginRecords (std::span<const std::uint8_t> (data, size), records))
        return false;
    const auto kind = recordOf (records, kindRecord);
    const char* format = kind.size() < 4 ? nullptr : flWrapperKindFormat (ByteCursor (kind.data(), 4).u32le());
    // Up to here the device is untouched, so a false answer leaves what the texts gave.
    if (format == nullptr)
        return false;
    device.format = format;
    // Replaces the name taken from the texts only when the record has one.
    if (auto name = recordText (recordOf (records, nameRecord)); !name.empty())
        device.name = std::move (name);
    if (device.format == "vst3")
    {
        if (const auto classId = flVst3ClassId (recordOf (records, identityRecord)); !classId.empty())
            device.pluginId = "vst3:" + classId;
    }
    else if (device.format == "clap")
    {
        const auto id = recordText (recordOf (records, clapIdRecord));
        if (!id.empty() && id.size() <= 255)
            device.pluginId = "clap:" + id;
    }
    return true;
}

/** From the event after `from`, the first event with the id; none at a
    channel, plugin name or mixer event, or at the end. */
const FlpEvent* followingEvent (const FlpEvents& events, std::size_t from, std::uint8_t id)
{
    for (std::size_t i = from + 1; i < events.events.size(); ++i)
    {
        const auto& event = events.events[i];
        if (event.id == id)
            return &event;
        // Without these stops a plugin that has no data event of its own would be given the data
        // of the next plugin. The wanted id is tested before them.
        if (event.id == channelEvent || event.id == pluginNameEvent || event.id == mixerEvent)
            return nullptr;
    }
    return nullptr;
}
} // namespace

// Succeeds only when the records end exactly at the end of the payload; 1 to 11 bytes left over
// make it false, and the records read so far then stay in the map. The spans point into the
// payload, which must outlive them. When an id occurs twice, the later record wins.
bool readFlPluginRecords (std::span<const std::uint8_t> payload, FlPluginRecords& records)
{
    records.clear();
    ByteCursor cursor (payload);
    if (!cursor.skip (4))
        return false;
    // A record starts with 12 bytes: a 4-byte id and an 8-byte length.
    while (cursor.fits (1, 12))
    {
        const auto id = cursor.u32le();
        const auto length = cursor.u64le();
        // The 64-bit length is checked against the bytes left before it is narrowed and used for
        // the span.
        if (!cursor.fits (length))
            return false;
        records[id] = payload.subspan (cursor.position(), (std::size_t)length);
        cursor.skip (length);
    }
    return cursor.remaining() == 0;
}

const char* flWrapperKindFormat (std::uint32_t kind)
{
    // A kind not listed gives null, on which identifyByRecords gives up, so a further kind must be
    // added here to be recognised by its records.
    switch (kind)
    {
    case 0:
    case 4:
        return "vst2";
    case 7:
    case 8:
        return "vst3";
    case 9:
    case 10:
        return "au";
    case 12:
        return "clap";
    default:
        return nullptr;
    }
}

// Gives 32 hex digits, or an empty text unless there are exactly 16 bytes. The first three fields
// are stored little-endian and are turned round, while the last eight bytes keep their order: a
// start of 78 56 34 12 is written "12345678".
std::string flVst3ClassId (std::span<const std::uint8_t> guid)
{
    std::string text;
    if (guid.size() != 16)
        return text;
    ByteCursor fields (guid);
    appendHex (text, fields.u32le(), 8);
    appendHex (text, fields.u16le(), 4);
    appendHex (text, fields.u16le(), 4);
    for (std::size_t i = 8; i < 16; ++i)
        appendHex (text, guid[i], 2);
    return text;
}

std::string flEventText (const FlpEvents& events, const FlpEvent& event, const std::uint8_t* bytes, std::size_t length)
{
    // An event that reaches past the file reads as an empty text, which flChannelDevices treats
    // like a channel without a plugin name.
    if (bytes == nullptr || !inside (event, length))
        return {};
    std::string error;
    return readFlText (bytes + event.offset, event.size, isOldFlVersion (events.version), error);
}

std::vector<FlWrapperText> flWrapperTexts (const std::uint8_t* data, std::size_t size)
{
    std::vector<FlWrapperText> texts;
    std::size_t start = 0;
    // Runs one step past the last byte so that a text reaching the end of the data is still closed
    // and stored; the test of i < size comes first, so that step reads nothing.
    for (std::size_t i = 0; i <= size; ++i)
    {
        const bool printable = i < size && data[i] >= 0x20 && data[i] <= 0x7E;
        if (printable)
            continue;
        // Runs of one or two printable bytes are dropped as chance matches in binary data. The
        // offset is kept because flWrapperPluginName compares positions.
        if (i - start >= 3)
            texts.push_back ({start, std::string (reinterpret_cast<const char*> (data + start), i - start)});
        start = i + 1;
    }
    return texts;
}

std::string cleanFlWrapperText (std::string text)
{
    // The "3" of a VST3 bundle's ending is part of the name, not a stray digit.
    if (text.size() > 3 && endsInDigitOneToNine (text) && !endsWith (text, ".vst3"))
        text.pop_back();
    // The quotes come off after the digit because the digit stands behind the closing quote:
    // 'Lead'1 becomes 'Lead' and then Lead.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        text = text.substr (1, text.size() - 2);
    return text;
}

std::string flWrapperPluginPath (const std::vector<FlWrapperText>& texts)
{
    for (const auto& found : texts)
    {
        const auto text = cleanFlWrapperText (found.text);
        // Absolute means a leading "/" or a drive letter followed by a colon.
        const bool absolute = startsWith (text, "/") || (text.size() > 2 && text[1] == ':');
        // Returns the first match. The ending is tested on the cleaned text, since a stray digit
        // or quote behind it would hide it.
        if (absolute && hasPluginEnding (text))
            return text;
    }
    return {};
}

// The ending of the path decides when there is one. The answer "unknown" matters to the callers:
// it lets the records be tried, and a wrapped plugin that keeps it and has no path is left out of
// the device list.
std::string flWrapperFormat (const std::vector<FlWrapperText>& texts, const std::string& path)
{
    if (endsWith (path, ".dll") || endsWith (path, ".vst"))
        return "vst2";
    if (endsWith (path, ".vst3"))
        return "vst3";
    if (endsWith (path, ".component"))
        return "au";
    if (endsWith (path, ".clap"))
        return "clap";
    // Without a path, the first text with a known beginning decides, so the order of the texts
    // counts and not the order of these tests.
    for (const auto& found : texts)
    {
        const auto& text = found.text;
        if (text.size() >= 6 && startsWith (text, "audio."))
            return "clap";
        if (text.size() >= 4 && (startsWith (text, "aumu") || startsWith (text, "aufx")))
            return "au";
        if (text.size() >= 3 && startsWith (text, "VTS"))
            return "vst3";
    }
    return "unknown";
}

// Knows a vendor only by an exact match of the whole cleaned text, and is asked only when the
// vendor record gave nothing.
std::string flWrapperVendor (const std::vector<FlWrapperText>& texts)
{
    for (const auto& found : texts)
    {
        const auto text = cleanFlWrapperText (found.text);
        if (text == "Vital Audio" || text == "u-he" || text == "Image-Line")
            return text;
    }
    return {};
}

// Walks the records itself instead of using readFlPluginRecords, so a list that is damaged behind
// the vendor record still gives its vendor. Here the first record with the id wins.
std::string flWrapperRecordVendor (const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint32_t vendorRecord = 56;
    ByteCursor records (data, size);
    if (!records.skip (4))
        return {};
    while (records.fits (1, 12))
    {
        const auto id = records.u32le();
        const auto length = records.u64le();
        if (!records.fits (length))
            return {};
        // Taken before the id is tested, because this read is also what moves the cursor past
        // records that are not wanted.
        std::string text (records.text (length));
        if (id != vendorRecord)
            continue;
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
    return {};
}

std::string flWrapperPluginName (const std::vector<FlWrapperText>& texts, const std::string& path)
{
    // The offset of the first text that looks like a path or a property list. Names are looked for
    // only in front of it; if there is none, all texts are candidates.
    std::optional<std::size_t> boundary;
    for (const auto& found : texts)
    {
        const std::string_view text = found.text;
        if (text == "bplist00" || text.find (".vst") != std::string_view::npos ||
            text.find (".dll") != std::string_view::npos || text.find (".clap") != std::string_view::npos ||
            text.find (".component") != std::string_view::npos)
        {
            boundary = found.offset;
            break;
        }
    }

    std::string name;
    for (const auto& found : texts)
    {
        const std::string_view text = found.text;
        if ((text.size() >= 6 && startsWith (text, "audio.")) || (text.size() >= 3 && startsWith (text, "VTS")) ||
            text == "VST" || text == "VstW" || text == "CcnK" || text == "bplist00" ||
            text.find ('/') != std::string_view::npos || text.find (":\\") != std::string_view::npos ||
            hasPluginEnding (text) || text.size() < 3 || text.size() > 80)
            continue;
        std::string candidate (text);
        if (candidate.size() > 3 && endsInDigitOneToNine (candidate))
            candidate.pop_back();
        // Each later candidate replaces the earlier one, so the last before the boundary wins.
        // With "Abc" at 10, "Lead2" at 40 and "/x/Lead.vst3" at 90, the boundary is 90 and the
        // name is "Lead".
        if (!boundary.has_value() || found.offset < *boundary)
            name = std::move (candidate);
    }
    if (!name.empty())
        return name;

    // No text qualified, so the file name without its plugin ending serves: "/x/Lead.vst3" gives
    // "Lead". An empty path gives an empty name.
    const auto slash = path.find_last_of ("/\\");
    auto file = slash == std::string::npos ? path : path.substr (slash + 1);
    for (const auto* ending : {".vst3", ".component", ".clap", ".dll", ".vst"})
        if (endsWith (file, ending))
        {
            file.resize (file.size() - std::string_view (ending).size());
            break;
        }
    return file;
}

ProjectDevice flWrapperPluginIdentity (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                       std::size_t nameEvent, const std::string& internalName, std::int32_t channel,
                                       std::int32_t insert, std::int32_t slot,
                                       const std::vector<std::string>& insertNames, bool mixerEffect)
{
    std::vector<FlWrapperText> texts;
    const auto* data = followingEvent (events, nameEvent, pluginDataEvent);
    // Data reaching past the file count as absent: the texts stay empty and the byte reads below
    // are skipped.
    if (data != nullptr && !inside (*data, length))
        data = nullptr;
    if (data != nullptr)
        texts = flWrapperTexts (bytes + data->offset, data->size);

    ProjectDevice device;
    device.fileName = flWrapperPluginPath (texts);
    if (internalName == "Fruity Wrapper")
    {
        device.name = flWrapperPluginName (texts, device.fileName);
        device.format = flWrapperFormat (texts, device.fileName);
        device.vendor = data != nullptr ? flWrapperRecordVendor (bytes + data->offset, data->size) : std::string();
        if (device.vendor.empty())
            device.vendor = flWrapperVendor (texts);
        // Written without a path or a telling text (as Sarnik writes it), the
        // plugin is named by the wrapper's records alone.
        if (device.fileName.empty() && device.format == "unknown" && data != nullptr)
            identifyByRecords (bytes + data->offset, data->size, device);
    }
    else
    {
        // Any other internal name is a plugin of FL Studio itself, and that name also forms its
        // id.
        device.name = internalName;
        device.format = "builtin";
        device.vendor = "Image-Line";
    }
    // An id that identifyByRecords set is not overwritten by the search below: it runs only when
    // the format was "unknown", which means that no text begins with "audio.".
    if (device.format == "builtin")
        device.pluginId = "builtin:fl:" + internalName;
    else if (device.format == "clap")
        for (const auto& found : texts)
            if (found.text.size() >= 6 && startsWith (found.text, "audio."))
            {
                auto id = found.text;
                if (endsInDigitOneToNine (id))
                    id.pop_back();
                device.pluginId = "clap:" + id;
                break;
            }

    if (mixerEffect)
    {
        device.role = "audioFX";
        device.slot = slot;
        // Insert 0 is called "Master" whatever name the file gives it. An insert 3 without a name
        // becomes "Insert 3".
        if (insert == 0)
            device.channel = "Master";
        else if (insert >= 1 && (std::size_t)insert < insertNames.size() && !insertNames[(std::size_t)insert].empty())
            device.channel = insertNames[(std::size_t)insert];
        else
            device.channel = "Insert " + std::to_string (insert);
    }
    else
    {
        device.role = "instrument";
        device.track = flTrackId (channel);
    }
    return device;
}

// When eventIndexes is given, it receives the index of the name event for each device returned, in
// the same order. It is appended to and not cleared, so it must come in empty for the positions to
// match.
std::vector<ProjectDevice> flChannelDevices (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                                             std::vector<std::size_t>* eventIndexes)
{
    std::vector<ProjectDevice> devices;
    // Raised at each channel event before use, so the first channel is 0.
    std::int32_t channel = -1;
    // -1 until the channel's first type event.
    std::int64_t channelType = -1;
    // Set by the first mixer event and not reset: plugin names after it are effects, and type
    // events no longer count.
    bool mixer = false;
    // By the insert's place: a file that names its master starts its names there.
    const auto insertNames = flpInsertNames (events, bytes, length);
    for (std::size_t i = 0; i < events.events.size(); ++i)
    {
        const auto& event = events.events[i];
        if (event.id == channelEvent)
        {
            ++channel;
            channelType = -1;
        }
        else if (event.id == channelTypeEvent && !mixer && channelType < 0)
            channelType = event.value;
        else if (event.id == mixerEvent)
            mixer = true;
        else if (event.id == pluginNameEvent)
        {
            const auto internalName = flEventText (events, event, bytes, length);
            ProjectDevice device;
            if (!mixer)
            {
                if (!internalName.empty())
                    device = flWrapperPluginIdentity (events, bytes, length, i, internalName, channel, -1, -1,
                                                      insertNames, false);
                else if (channelType == layerChannel || channelType == automationChannel)
                    continue;
                else
                {
                    // A channel with an empty plugin name that is neither a layer nor an
                    // automation clip is listed as the built-in sampler.
                    device.track = flTrackId (channel);
                    device.role = "instrument";
                    device.format = "builtin";
                    device.name = "Sampler";
                    device.pluginId = "builtin:fl:Sampler";
                    device.vendor = "Image-Line";
                }
            }
            else
            {
                const auto* place = followingEvent (events, i, slotEvent);
                // An effect whose place is absent or not 52 bytes long is left out, since its
                // insert and slot cannot be told.
                if (place == nullptr || place->size != 52 || !inside (*place, length))
                    continue;
                ByteCursor fields (bytes + place->offset, place->size);
                const auto insert = fields.u32le();
                const auto slot = fields.u32le();
                // Inserts 0 to 127 and slots 0 to 31 are accepted; the limit also keeps the casts
                // to signed values below exact.
                if (insert > 127 || slot > 31)
                    continue;
                device = flWrapperPluginIdentity (events, bytes, length, i, internalName, -1, (std::int32_t)insert,
                                                  (std::int32_t)slot, insertNames, true);
            }
            // Neither path, texts nor records told what this wrapper hosts. Leaving before both
            // push_back calls keeps devices and eventIndexes in step.
            if (internalName == "Fruity Wrapper" && device.fileName.empty() && device.format == "unknown")
                continue;
            devices.push_back (std::move (device));
            if (eventIndexes != nullptr)
                eventIndexes->push_back (i);
        }
    }
    return devices;
}

} // namespace sarnik
