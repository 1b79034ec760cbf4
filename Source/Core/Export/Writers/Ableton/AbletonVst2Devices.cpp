/*
 * Turns a stored VST2 preset into the plugin settings of a Live device element. One function
 * supplies a device copied from the built-in templates, and another fills it: it parses the plugin
 * id, picks a branch by the preset's four-byte tag and gathers a byte buffer, which is either the
 * opaque chunk or the names and parameters of the programs. Header numbers are big-endian, while
 * parameter floats are reversed on their way into the buffer. The element is changed only after
 * the last check has passed.
 */
#include "Core/Export/Writers/Ableton/AbletonVst2Devices.h"

#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Plugins/PluginStateCodecs.h"

#include <cstring>
#include <string_view>

namespace sarnik
{
namespace
{
constexpr std::uint32_t opaqueChunkType = 1178747752; // "FBCh"
constexpr std::uint32_t parameterBankType = 1182286443; // "FxBk"
// Bounds a count read from the preset, so that 48 + 4 * n stays far within 32 bits: at most
// 262192.
constexpr std::uint32_t maxParameters = 65536;
// Bytes ahead of a program's first parameter: 28 bytes of fields, then the 28-byte name field.
constexpr std::size_t programHeader = 56;

// Widens each byte before shifting, so a top byte of 0x80 or more does not run into the sign bit
// of an int. Needs four readable bytes.
std::uint32_t be32 (const std::uint8_t* bytes)
{
    return ((std::uint32_t) bytes[0] << 24) | ((std::uint32_t) bytes[1] << 16) | ((std::uint32_t) bytes[2] << 8)
           | (std::uint32_t) bytes[3];
}

bool hasTag (const std::uint8_t* bytes, const char* tag)
{
    return std::memcmp (bytes, tag, 4) == 0;
}

bool isVersion (const std::uint8_t* bytes, std::uint8_t version)
{
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == version;
}

/** The program's name field, then its parameters with each float's bytes reversed. */
void appendProgram (const std::uint8_t* program, std::uint32_t parameters, std::vector<std::uint8_t>& buffer)
{
    // Copies bytes 28 to 55 whole, whatever the length of the name in them, so programs keep a
    // fixed size in the buffer.
    buffer.insert (buffer.end(), program + 28, program + programHeader);
    for (std::uint32_t i = 0; i < parameters; ++i)
    {
        // For example, 1.0 is stored as 3F 80 00 00 and goes out as 00 00 80 3F.
        const auto* value = program + programHeader + 4 * (std::size_t) i;
        buffer.insert (buffer.end(), {value[3], value[2], value[1], value[0]});
    }
}

/** The VST2 id after "vst2:": one or more decimal digits within 32 bits. */
bool parseVst2Id (std::string_view pluginId, std::uint32_t& id)
{
    // The prefix is optional: "1234" and "vst2:1234" give the same id.
    if (pluginId.substr (0, 5) == "vst2:")
        pluginId.remove_prefix (5);
    if (pluginId.empty())
        return false;
    std::uint64_t value = 0;
    for (const char c : pluginId)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (std::uint64_t) (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // 4294967295 passes, 4294967296 fails.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    id = (std::uint32_t) value;
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> abletonVst2DeviceTemplate()
{
    const auto text = abletonPluginTemplates();
    const auto parsed = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (parsed == nullptr)
        return nullptr;
    // The match is copied because the parsed document is freed on return.
    for (auto* device : parsed->getChildWithTagNameIterator ("PluginDevice"))
        if (findXmlPath (device, "PluginDesc/VstPluginInfo") != nullptr)
            return std::make_unique<juce::XmlElement> (*device);
    return nullptr;
}

bool readFxBankPrograms (const std::vector<std::uint8_t>& state, std::uint32_t vst2Id, std::uint32_t& programCount,
                         std::uint32_t& parameterCount, std::uint32_t& currentProgram,
                         std::vector<std::uint8_t>& buffer)
{
    const auto* bytes = state.data();
    const auto length = state.size();
    // The size field leaves out the first 8 bytes. The sum is made in 64 bits, so a field near the
    // 32-bit limit cannot wrap round to a matching length.
    if (length < 156 || ! hasTag (bytes, "CcnK") || ! hasTag (bytes + 8, "FxBk")
        || (std::uint64_t) be32 (bytes + 4) + 8 != length || ! isVersion (bytes + 12, 2) || be32 (bytes + 16) != vst2Id)
        return false;
    const auto programs = be32 (bytes + 24);
    // 212 is the 156-byte bank header plus one 56-byte program without parameters.
    if (programs < 1 || programs > 4096 || length < 212)
        return false;

    std::vector<std::uint8_t> out;
    std::uint32_t parameters = 0;
    std::size_t at = 156;
    for (std::uint32_t p = 0; p < programs; ++p)
    {
        // The offset never passes the length, because a program's full size is checked before it
        // is added; the unsigned subtraction therefore cannot wrap.
        if (length - at < programHeader)
            return false;
        const auto* program = bytes + at;
        if (! hasTag (program, "CcnK") || ! hasTag (program + 8, "FxCk") || ! isVersion (program + 12, 1)
            || be32 (program + 16) != vst2Id || std::memcmp (program + 20, bytes + 20, 4) != 0)
            return false;
        const auto n = be32 (program + 24);
        // With 2 parameters a program takes 64 bytes and its size field must read 56.
        if (n > maxParameters || be32 (program + 4) != 48 + 4 * n)
            return false;
        const auto size = programHeader + 4 * (std::size_t) n;
        // The preset has a single parameter count for the whole bank, so programs that differ in
        // theirs are refused.
        if (length - at < size || (p > 0 && n != parameters))
            return false;
        parameters = n;
        appendProgram (program, n, out);
        at += size;
    }
    // Bytes left after the last program fail the bank. The outputs are set below this point, so a
    // failed call leaves them as they were.
    if (at != length)
        return false;
    programCount = programs;
    parameterCount = parameters;
    currentProgram = 0;
    buffer = std::move (out);
    return true;
}

// On false the device is unchanged, as the first value is set after the last failing return.
bool writeVstPluginInfo (const PluginStateRecord& record, juce::XmlElement& device)
{
    std::uint32_t vst2Id = 0;
    if (! parseVst2Id (record.pluginId, vst2Id))
        return false;
    auto* info = findXmlPath (&device, "PluginDesc/VstPluginInfo");
    // A missing VstPluginInfo is caught here too, since findXmlPath passes a null element through.
    auto* preset = findXmlPath (info, "Preset/VstPreset");
    if (preset == nullptr)
        return false;

    const auto& state = record.state;
    const auto* bytes = state.data();
    const auto length = state.size();
    if (length < 28 || ! hasTag (bytes, "CcnK") || (std::uint64_t) be32 (bytes + 4) + 8 != length)
        return false;

    std::uint32_t type = opaqueChunkType, programs = 1, parameters = 0, programNumber = 0;
    std::vector<std::uint8_t> buffer;
    const auto pluginVersion = (std::int32_t) be32 (bytes + 20);
    if (hasTag (bytes + 8, "FBCh"))
    {
        // The minimum length also covers the read at offset 28 below.
        if (length < 160 || be32 (bytes + 16) != vst2Id || ! readFxChunk (bytes, length, buffer))
            return false;
        programNumber = be32 (bytes + 28);
    }
    else if (hasTag (bytes + 8, "FxBk"))
    {
        std::uint32_t current = 0;
        if (! readFxBankPrograms (state, vst2Id, programs, parameters, current, buffer))
            return false;
        type = parameterBankType;
        programNumber = current;
    }
    else if (hasTag (bytes + 8, "FPCh"))
    {
        if (be32 (bytes + 16) != vst2Id || ! readFxChunk (bytes, length, buffer))
            return false;
    }
    else if (hasTag (bytes + 8, "FxCk"))
    {
        if (! isVersion (bytes + 12, 1) || be32 (bytes + 16) != vst2Id)
            return false;
        const auto n = be32 (bytes + 24);
        if (n > maxParameters || length != programHeader + 4 * (std::size_t) n)
            return false;
        type = parameterBankType;
        parameters = n;
        appendProgram (bytes, n, buffer);
    }
    else
        return false;
    // The parameter forms bring at least one 28-byte name, so this catches an opaque chunk without
    // content.
    if (buffer.empty())
        return false;

    const auto name = juce::String::fromUTF8 (record.name.data(), (int) record.name.size());
    const auto fileName = record.fileName.empty() ? name + ".dll"
                                                  : juce::String::fromUTF8 (record.fileName.data(), (int) record.fileName.size());
    const auto id = juce::String ((juce::uint64) vst2Id);
    setXmlPathValue (info, "PlugName", name);
    setXmlPathValue (info, "UniqueId", id);
    setXmlPathValue (info, "FileName", fileName);
    setXmlPathValue (info, "NumberOfPrograms", juce::String (programs));
    setXmlPathValue (info, "NumberOfParameters", juce::String (parameters));
    setXmlPathValue (preset, "Type", juce::String ((std::int32_t) type));
    setXmlPathValue (preset, "ProgramCount", juce::String (programs));
    setXmlPathValue (preset, "ParameterCount", juce::String (parameters));
    setXmlPathValue (preset, "ProgramNumber", juce::String (programNumber));
    setXmlPathValue (preset, "PluginVersion", juce::String (pluginVersion));
    setXmlPathValue (preset, "UniqueId", id);
    setXmlPathValue (preset, "ByteOrder", "2");
    if (auto* bufferElement = preset->getChildByName ("Buffer"))
    {
        // Added text is appended, so text from the template has to go first.
        bufferElement->deleteAllTextElements();
        bufferElement->addTextElement (upperHexText (buffer.data(), buffer.size()));
    }
    return true;
}

} // namespace sarnik
