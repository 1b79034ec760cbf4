/*
 * Turns the plugin devices of a Live set into plugin-state records. The file's bytes become one
 * XML tree, by conversion of the binary form or by unpacking and parsing; the accepted tracks and
 * then the main track are searched for plugin devices, and each device goes to the reader for
 * VST3, Audio Unit or VST2. A reader pushes one record per device, with an omission reason when
 * the state cannot be used. One running byte count passes through all tracks in order, so large
 * states early in the set can leave no room for later ones.
 */
#include "Core/Export/PluginStates/AbletonPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Formats/Gzip.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Ableton/AbletonBinaryConversion.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/BinarySetReader.h"

#include <optional>

namespace sarnik
{
namespace
{
// Counts digits, not bytes: at two digits a byte, decoded data reaches at most 33554432 bytes.
constexpr std::size_t maxHexDigits = 67108864;
constexpr std::uint32_t chunkBankType = 1178747752;     // "FBCh"
constexpr std::uint32_t parameterBankType = 1182286443; // "FxBk"

const char* const vst3IdInvalid = "Ableton VST3 class identifier is invalid";
const char* const vst3ProcessorInvalid = "Ableton VST3 processor state is missing or invalid";
const char* const vst3ControllerInvalid = "Ableton VST3 controller state is invalid";
const char* const vst3NotWritten = "Ableton VST3 state cannot be written";
const char* const vst2IdInvalid = "Ableton VST2 identifier is invalid";
const char* const vst2TypeUnknown = "Ableton VST2 state type is unknown";
const char* const vst2Invalid = "Ableton VST2 state is invalid";
const char* const auBinaryUnsupported = "Ableton Audio Unit plugin states are not supported";

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text other than exactly "true" or "false" leaves the switch unknown rather than off.
std::optional<bool> switchOf (const XmlNode* device)
{
    const auto value = xmlValueAttribute (xmlChildAtPath (device, {"On", "Manual"}));
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

// The argument is the number of bytes already used, not what remains. The comparison comes first
// because the unsigned subtraction would otherwise wrap round to a huge allowance.
std::uint64_t budgetLeft (std::uint64_t budget)
{
    return budget >= maxProjectStateBytes ? 0 : maxProjectStateBytes - budget;
}

// The buffer's hex text: its own text, or its "Value" when the text is empty.
std::string bufferText (const XmlNode& buffer)
{
    if (!buffer.text.empty())
        return buffer.text;
    if (const auto* value = findAttribute (buffer, "Value"))
        return *value;
    return {};
}

// Does not check that the characters are hex digits; it only gives the size, so that a caller can
// refuse a huge text before decoding it.
std::size_t hexCharacterCount (std::string_view text)
{
    std::size_t count = 0;
    for (const auto c : text)
        if (!isBlank (c))
            ++count;
    return count;
}

// Parses a decimal with an optional minus and returns its two's complement bits: "-1" gives
// 4294967295. On failure value keeps what it held.
bool readSignedField (const XmlNode* field, std::uint32_t& value)
{
    const auto text = xmlValueAttribute (field);
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    // Catches both an empty text and a lone minus.
    if (text.size() == first)
        return false;
    std::int64_t number = 0;
    for (auto at = first; at < text.size(); ++at)
    {
        if (text[at] < '0' || text[at] > '9')
            return false;
        number = number * 10 + (text[at] - '0');
        // Leading zeros are allowed; the value must stay within 32 signed bits.
        if (number > 2147483648ll)
            return false;
    }
    if (negative)
        number = -number;
    // The loop lets 2147483648 through because -2147483648 is a valid value; without the minus it
    // is one too many.
    if (number > 2147483647ll)
        return false;
    value = (std::uint32_t) (std::int32_t)number;
    return true;
}

// Copies exactly four characters and no terminator, so text must hold at least four.
void appendAscii (std::vector<std::uint8_t>& out, const char* text)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t)text[i]);
}

// A refused plugin is still pushed, so that the report can name it. The budget grows only when a
// preset was written.
void readVst3 (const AbletonChainDevice& entry, const XmlNode* info, const std::string& trackKey, std::uint64_t& budget,
               std::vector<PluginStateRecord>& records)
{
    PluginStateRecord record;
    record.trackKey = trackKey;
    record.position = entry.slot;
    record.format = "vst3";
    record.stateKind = "vstpreset";
    const auto* preset = xmlChildAtPath (info, {"Preset", "Vst3Preset"});
    record.name = xmlValueAttribute (xmlFirstChild (info, "Name"));
    if (record.name.empty())
        record.name = xmlValueAttribute (xmlFirstChild (preset, "Name"));
    // A rack that is switched off silences the device whatever its own switch says.
    record.enabled = entry.insideSwitchedOffRack ? std::optional<bool> (false) : switchOf (entry.device);

    Vst3State state;
    if (!readAbletonVst3ClassId (info, state.classId))
    {
        record.omission = vst3IdInvalid;
        records.push_back (std::move (record));
        return;
    }
    record.pluginId = "vst3:" + state.classId;
    const auto deviceType = xmlValueAttribute (xmlFirstChild (info, "DeviceType"));
    if (deviceType == "1")
        record.role = "instrument";
    else if (deviceType == "2")
        record.role = "audioFX";

    const auto* processor = xmlFirstChild (preset, "ProcessorState");
    const auto* controller = xmlFirstChild (preset, "ControllerState");
    // The conditions decode as they test, so their order matters: the processor state must exist,
    // decode and fit before the controller's text is decoded at all. The processor state is
    // required, while a missing controller state is accepted.
    if (processor == nullptr || !decodeHexText (processor->text, state.componentState) || state.componentState.empty())
        record.omission = vst3ProcessorInvalid;
    else if (state.componentState.size() > budgetLeft (budget))
        record.omission = pluginStateReason::tooLarge;
    else if (controller != nullptr && !decodeHexText (controller->text, state.controllerState))
        record.omission = vst3ControllerInvalid;
    else
    {
        // Each part may fit alone and the two together not, so the sum is tested against the limit
        // for one plugin and against what the set has left. The budget is charged with this sum,
        // not with the length of the finished preset.
        const auto size = (std::uint64_t)state.componentState.size() + state.controllerState.size();
        // A controller element with blank text decodes to no bytes and counts as having no
        // controller state.
        state.hasControllerState = !state.controllerState.empty();
        if (size > maxPluginStateBytes || size > budgetLeft (budget))
            record.omission = pluginStateReason::tooLarge;
        else if (!state.writeVstPreset (record.state))
            record.omission = vst3NotWritten;
        else
            budget += size;
    }
    records.push_back (std::move (record));
}
} // namespace

// Ignores blanks and works in two passes: the first checks and counts the digits, the second
// builds the bytes. Therefore out changes only on success. A text without digits succeeds with no
// bytes, so callers that need data must test for that themselves.
bool decodeHexText (std::string_view text, std::vector<std::uint8_t>& out)
{
    std::size_t digits = 0;
    for (const auto c : text)
    {
        if (isBlank (c))
            continue;
        if (hexValue (c) < 0 || ++digits > maxHexDigits)
            return false;
    }
    if (digits % 2 != 0)
        return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve (digits / 2);
    // Holds the first digit of a pair, or -1 when none is waiting. For "4A" it keeps 4, then 4 *
    // 16 + 10 gives the byte 74.
    int high = -1;
    for (const auto c : text)
    {
        if (isBlank (c))
            continue;
        const auto value = hexValue (c);
        if (high < 0)
            high = value;
        else
        {
            bytes.push_back ((std::uint8_t) (high * 16 + value));
            high = -1;
        }
    }
    out = std::move (bytes);
    return true;
}

// Accepts decimal digits only, so a sign or a blank makes it fail, and value is then left as it
// was.
bool readUnsignedValue (const XmlNode* element, std::uint32_t& value)
{
    const auto text = xmlValueAttribute (element);
    if (text.empty())
        return false;
    std::uint64_t number = 0;
    for (const auto c : text)
    {
        if (c < '0' || c > '9')
            return false;
        // Testing the limit after each digit keeps the 64-bit number from overflowing, however
        // long the text is.
        number = number * 10 + (std::uint64_t) (c - '0');
        if (number > 4294967295ull)
            return false;
    }
    value = (std::uint32_t)number;
    return true;
}

// The class id is stored as four signed 32-bit decimals. All four must be readable, or classId
// stays unchanged.
bool readAbletonVst3ClassId (const XmlNode* info, std::string& classId)
{
    const auto* uid = xmlFirstChild (info, "Uid");
    if (uid == nullptr)
        return false;
    std::uint8_t bytes[16]{};
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t field = 0;
        if (!readSignedField (xmlFirstChild (uid, "Fields." + std::to_string (i)), field))
            return false;
        // Takes the highest byte first: the field 305419896, which is 0x12345678, gives the bytes
        // 12 34 56 78.
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = (std::uint8_t) (field >> (24 - 8 * b));
    }
    classId = hexText16 (bytes);
    return true;
}

// Builds a complete VST2 bank from the set's raw buffer, where each program is a 28-byte name
// followed by four bytes per parameter. Every program gets its own header in the result, and out
// is set only on success.
bool writeFxbParameterBank (std::uint32_t pluginId, std::uint32_t pluginVersion, std::uint32_t programCount,
                            std::uint32_t parameterCount, const std::vector<std::uint8_t>& buffer,
                            std::vector<std::uint8_t>& out)
{
    // The range tests run first, so parameterCount + 7 cannot wrap. The 7 is the name counted in
    // four-byte words: 2 programs of 3 parameters need exactly 2 * 10 * 4 = 80 bytes. The exact
    // match also keeps the copying below within the buffer.
    if (programCount < 1 || programCount > 4096 || parameterCount > 65536 ||
        (std::uint64_t)buffer.size() != (std::uint64_t)programCount * (parameterCount + 7) * 4)
        return false;
    // A program takes 56 bytes of header, name included, plus its parameters: 68 bytes for 3
    // parameters, so 2 such programs make a bank of 156 + 136 = 292 bytes.
    const std::size_t programSize = 56 + 4 * (std::size_t)parameterCount;
    const std::size_t total = 156 + programCount * programSize;
    std::vector<std::uint8_t> bank;
    bank.reserve (total);
    appendAscii (bank, "CcnK");
    // The size field leaves out the magic and itself, hence 284 for a bank of 292 bytes.
    appendBigEndian32 (bank, (std::uint32_t) (total - 8));
    appendAscii (bank, "FxBk");
    appendBigEndian32 (bank, 2);
    appendBigEndian32 (bank, pluginId);
    appendBigEndian32 (bank, pluginVersion);
    appendBigEndian32 (bank, programCount);
    // The seven fields so far take 28 bytes; zeros fill the header up to where the first program
    // must start.
    bank.resize (156, 0);
    std::size_t at = 0;
    for (std::uint32_t p = 0; p < programCount; ++p)
    {
        appendAscii (bank, "CcnK");
        // Again the size without the first 8 bytes: 60 for a program of 68.
        appendBigEndian32 (bank, 4 * parameterCount + 48);
        appendAscii (bank, "FxCk");
        appendBigEndian32 (bank, 1);
        appendBigEndian32 (bank, pluginId);
        appendBigEndian32 (bank, pluginVersion);
        appendBigEndian32 (bank, parameterCount);
        bank.insert (bank.end(), buffer.begin() + (std::ptrdiff_t)at, buffer.begin() + (std::ptrdiff_t) (at + 28));
        at += 28;
        // Reverses each parameter's bytes, as the bank stores its numbers high byte first: 00 00
        // 80 3F, the float 1.0, becomes 3F 80 00 00.
        for (std::uint32_t i = 0; i < parameterCount; ++i, at += 4)
            bank.insert (bank.end(), {buffer[at + 3], buffer[at + 2], buffer[at + 1], buffer[at]});
    }
    out = std::move (bank);
    return true;
}

// Checks identity, then type, then data, and stops at the first failure, so a refused record holds
// only the fields read up to there.
void readAbletonVst2State (const XmlNode* device, const XmlNode* info, const std::string& trackKey,
                           std::int32_t position, std::uint64_t& budget, std::vector<PluginStateRecord>& records)
{
    PluginStateRecord record;
    record.trackKey = trackKey;
    record.position = position;
    record.format = "vst2";
    record.stateKind = "fxb";
    record.name = xmlValueAttribute (xmlFirstChild (info, "PlugName"));
    record.fileName = xmlValueAttribute (xmlFirstChild (info, "FileName"));
    if (record.fileName.empty())
    {
        const auto path = xmlValueAttribute (xmlFirstChild (info, "Path"));
        const auto cut = path.find_last_of ("/\\");
        // Either separator ends the folder part: C:\VST\Synth.dll and /VST/Synth.dll both give
        // Synth.dll.
        record.fileName = cut == std::string::npos ? path : path.substr (cut + 1);
    }
    record.enabled = switchOf (device);

    // Moves the record away, so each call must be the last thing its path does.
    const auto finish = [&] (const char* omission)
    {
        if (omission != nullptr)
            record.omission = omission;
        records.push_back (std::move (record));
    };

    const auto* preset = xmlChildAtPath (info, {"Preset", "VstPreset"});
    std::uint32_t id = 0, presetId = 0;
    // The plugin's description and its preset each carry the id; when they differ, the state
    // cannot be tied to this plugin.
    if (!readUnsignedValue (xmlFirstChild (info, "UniqueId"), id) ||
        !readUnsignedValue (xmlFirstChild (preset, "UniqueId"), presetId) || id != presetId)
        return finish (vst2IdInvalid);
    record.pluginId = "vst2:" + std::to_string (id);
    if (const auto role = abletonDeviceRole (xmlValueAttribute (xmlFirstChild (info, "Category"))))
        record.role = *role;

    std::uint32_t type = 0, version = 0, program = 0;
    if (!readUnsignedValue (xmlFirstChild (preset, "Type"), type) ||
        (type != chunkBankType && type != parameterBankType))
        return finish (vst2TypeUnknown);
    if (!readUnsignedValue (xmlFirstChild (preset, "PluginVersion"), version) ||
        !readUnsignedValue (xmlFirstChild (preset, "ProgramNumber"), program))
        return finish (vst2Invalid);

    const auto* buffer = xmlFirstChild (preset, "Buffer");
    if (buffer == nullptr)
        return finish (pluginStateReason::missing);
    const auto text = bufferText (*buffer);
    const auto digits = hexCharacterCount (text);
    if (digits == 0)
        return finish (pluginStateReason::missing);
    // One digit over the limit passes here and is then refused by decodeHexText as invalid; from
    // two over, the reason is the size.
    if (digits >= maxHexDigits + 2 || digits / 2 > budgetLeft (budget))
        return finish (pluginStateReason::tooLarge);
    std::vector<std::uint8_t> data;
    if (!decodeHexText (text, data))
        return finish (vst2Invalid);

    // Both counts must be readable for either type, though only the parameter bank is built from
    // them.
    std::uint32_t programCount = 0, parameterCount = 0;
    if (!readUnsignedValue (xmlFirstChild (preset, "ProgramCount"), programCount) ||
        !readUnsignedValue (xmlFirstChild (preset, "ParameterCount"), parameterCount))
        return finish (vst2Invalid);
    if (type == chunkBankType)
    {
        if (!writeFxbChunk (id, version, program, data, record.state))
            return finish (vst2Invalid);
    }
    else
    {
        if (!writeFxbParameterBank (id, version, programCount, parameterCount, data, record.state))
            return finish (vst2Invalid);
        // Live writes parameter banks in one byte order only; the state stays, refused.
        std::uint32_t byteOrder = 0;
        if (!readUnsignedValue (xmlFirstChild (preset, "ByteOrder"), byteOrder) || byteOrder != 2)
            return finish (vst2Invalid);
    }
    // The earlier test measured the raw data, but the bank's headers count too: the 80 bytes of
    // the example above become 292. The finished size is what the budget is charged with.
    if (record.state.size() > budgetLeft (budget))
        return finish (pluginStateReason::tooLarge);
    budget += record.state.size();
    finish (nullptr);
}

// The decoded buffer becomes the state unchanged, so the size tested before decoding is also the
// size charged.
void readAbletonAuState (const XmlNode* device, const XmlNode* info, const std::string& trackKey, std::int32_t position,
                         std::uint64_t& budget, std::vector<PluginStateRecord>& records)
{
    PluginStateRecord record;
    record.trackKey = trackKey;
    record.position = position;
    record.format = "au";
    record.stateKind = "aupreset";
    record.name = xmlValueAttribute (xmlFirstChild (info, "Name"));
    record.vendor = xmlValueAttribute (xmlFirstChild (info, "Manufacturer"));
    record.enabled = switchOf (device);

    const auto finish = [&] (const char* omission)
    {
        if (omission != nullptr)
            record.omission = omission;
        records.push_back (std::move (record));
    };

    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (!readUnsignedValue (xmlFirstChild (info, "ComponentType"), type) ||
        !readUnsignedValue (xmlFirstChild (info, "ComponentSubType"), subtype) ||
        !readUnsignedValue (xmlFirstChild (info, "ComponentManufacturer"), manufacturer))
        return finish (pluginStateReason::unknownIdentity);
    // The codes are four ASCII letters packed high byte first and stored as a decimal, so "aumu"
    // arrives as 1635085685. Any other type is refused.
    if (type == 0x61756678u || type == 0x61756d66u) // "aufx", "aumf"
        record.role = "audioFX";
    else if (type == 0x61756d75u) // "aumu"
        record.role = "instrument";
    else
        return finish (pluginStateReason::unknownIdentity);
    const auto classId = auVst3ClassId (type, subtype, manufacturer);
    if (!classId)
        return finish (pluginStateReason::unknownIdentity);
    record.pluginId = "au:" + *classId;

    const auto* buffer = xmlChildAtPath (info, {"Preset", "AuPreset", "Buffer"});
    const auto text = buffer != nullptr ? bufferText (*buffer) : std::string();
    const auto digits = hexCharacterCount (text);
    if (digits == 0)
        return finish (pluginStateReason::missing);
    // Unlike the VST2 test, this one already reports a single digit over the limit as too large.
    if (digits > maxHexDigits || digits / 2 > budgetLeft (budget))
        return finish (pluginStateReason::tooLarge);
    std::vector<std::uint8_t> data;
    if (!decodeHexText (text, data) || data.empty())
        return finish (pluginStateReason::mismatch);
    // These six bytes open a binary property list. Testing for them before the identity is read
    // gives the report the precise reason instead of a mismatch.
    if (data.size() >= 6 && std::string_view (reinterpret_cast<const char*> (data.data()), 6) == "bplist")
        return finish (auBinaryUnsupported);
    if (!readAuPresetIdentity (data, type, subtype, manufacturer))
        return finish (pluginStateReason::mismatch);
    budget += data.size();
    record.state = std::move (data);
    finish (nullptr);
}

// When a device carries several descriptions, VST3 wins over Audio Unit and Audio Unit over VST2.
// A device with none of them adds no record.
void readAbletonPluginState (const AbletonChainDevice& entry, const std::string& trackKey, std::uint64_t& budget,
                             std::vector<PluginStateRecord>& records)
{
    const auto* vst3 = xmlChildAtPath (entry.device, {"PluginDesc", "Vst3PluginInfo"});
    const auto* vst2 = xmlChildAtPath (entry.device, {"PluginDesc", "VstPluginInfo"});
    const auto* au = xmlChildAtPath (entry.device, {"PluginDesc", "AuPluginInfo"});
    if (vst3 != nullptr)
        return readVst3 (entry, vst3, trackKey, budget, records);
    if (au == nullptr && vst2 == nullptr)
        return;
    if (au != nullptr)
        readAbletonAuState (entry.device, au, trackKey, entry.slot, budget, records);
    else
        readAbletonVst2State (entry.device, vst2, trackKey, entry.slot, budget, records);
    // Overrides the device's own switch. Taking the last record is sound because both readers push
    // one on every path; VST3 has returned by now, having dealt with the rack itself.
    if (entry.insideSwitchedOffRack)
        records.back().enabled = false;
}

void abletonTrackPluginStates (const XmlNode* track, const std::string& trackKey, std::uint64_t& budget,
                               std::vector<PluginStateRecord>& records)
{
    const auto* chain = abletonDeviceChain (track);
    // Live 8 names the main track's chain MasterChain, as the reader knows.
    if (chain == nullptr && trackKey == "als_main_track")
        chain = abletonDevicesElement (xmlChildAtPath (track, { "MasterChain", "DeviceChain" }));
    for (const auto& entry : collectAbletonDevices (chain))
        if (entry.device->name == "PluginDevice" || entry.device->name == "AuPluginDevice")
            readAbletonPluginState (entry, trackKey, budget, records);
}

// Bytes that cannot be read give an empty list, the same result as a set without plugins. The
// length limit applies to the file as stored, before unpacking.
std::vector<PluginStateRecord> abletonPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0 || length > maxProjectStateBytes)
        return {};

    std::optional<XmlNode> root;
    if (isAbletonBinarySet (bytes, length))
    {
        auto converted = convertAbletonBinarySet (bytes, length);
        if (!converted.error.empty() || !converted.document)
            return {};
        root = std::move (converted.document);
    }
    else
    {
        auto unpacked = gunzipLimited (bytes, length);
        if (!unpacked.bytes)
            return {};
        auto parsed = parseOwnedXmlBytes (*unpacked.bytes);
        if (!parsed.root)
            return {};
        root = std::move (parsed.root);
    }
    return abletonPluginStatesOf (*root);
}

std::vector<PluginStateRecord> abletonPluginStatesOf (const XmlNode& root)
{
    std::vector<PluginStateRecord> records;
    std::uint64_t budget = 0;
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    if (liveSet == nullptr)
        return {};
    // The keys the reader gives the same tracks.
    std::uint64_t index = 0;
    // The index moves on only for accepted tracks. Were a skipped element counted too, all later
    // keys would shift and their plugins would land on the wrong tracks.
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
        if (abletonTrackContentKind (track->name).has_value())
            abletonTrackPluginStates (track, abletonTrackId (index++), budget, records);
    // Read last, so the main track gets only the budget the other tracks have left.
    if (const auto* main = findAbletonMainTrack (*liveSet))
        abletonTrackPluginStates (main, "als_main_track", budget, records);
    return records;
}

} // namespace sarnik
