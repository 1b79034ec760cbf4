/*
 * Turns one plugin record into the data of an FL Studio plugin wrapper and puts it into a channel
 * block. buildFlPluginWrapperData picks a builder by the record's format. Each builder checks the
 * whole record before it writes, then lays down a shared head and a run of records, each framed by
 * appendFlWrapperRecord. A refusal gives empty bytes and a text in error. writeFlPluginWrapper
 * then swaps the finished bytes into a copy of an existing synth block.
 */
#include "Core/Export/FlStudio/FlWriter.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <juce_core/juce_core.h>

namespace sarnik
{
namespace
{
const char* const auRefusal = "FL Studio export: Audio Unit settings are not in a readable form";
const char* const clapRefusal = "FL Studio export: CLAP settings are not in a readable form";
const char* const vst3Refusal = "FL Studio export: VST3 settings are not in a readable form";

// Lets a builder leave in one statement with the error set and nothing built. A build that
// succeeds does not touch error, so an old text in it survives.
FlBytes refuse (std::string& error, const char* text)
{
    error = text;
    return {};
}

// 20 bytes: eight of 0xFF, one 0x0C, and eleven zeros from the resize.
FlBytes flWrapperRecord1Bytes()
{
    FlBytes bytes (8, 0xFF);
    bytes.push_back (0x0C);
    bytes.resize (20, 0);
    return bytes;
}

// 25 bytes: four 32-bit words, one 64-bit word and a closing zero byte.
FlBytes flWrapperRecord2Bytes()
{
    FlBytes bytes;
    appendU32LE (bytes, 0x0000A000);
    appendU32LE (bytes, 0x00001900);
    appendU32LE (bytes, 0x007D8C00);
    appendU32LE (bytes, 0x000000A4);
    appendU64LE (bytes, 0x100);
    bytes.push_back (0);
    return bytes;
}

FlBytes flWrapperRecord31Bytes()
{
    FlBytes bytes (12, 0);
    bytes[4] = 1;
    return bytes;
}

// Zeros with at most one byte set; a position at or past the size leaves them all zero.
FlBytes sized (std::size_t size, std::size_t at = 0, std::uint8_t value = 0)
{
    FlBytes bytes (size, 0);
    if (at < size)
        bytes[at] = value;
    return bytes;
}

/** Records 1, 2, 30 and, for effects, 31: the head that every form shares. */
FlBytes wrapperHead (bool effect, bool clap)
{
    FlBytes data;
    // This 12 stands bare in front of the records, without the id and length that frame the rest.
    appendU32LE (data, 12);
    appendFlWrapperRecord (data, 1, flWrapperRecord1Bytes());
    appendFlWrapperRecord (data, 2, flWrapperRecord2Bytes());
    auto record30 = sized (16, 4, 1);
    if (effect && ! clap)
        record30[0] = 1;
    appendFlWrapperRecord (data, 30, record30);
    if (effect && ! clap)
        appendFlWrapperRecord (data, 31, flWrapperRecord31Bytes());
    return data;
}

FlBytes nameBytes (const std::string& name)
{
    return FlBytes (name.begin(), name.end());
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Looks only at both ends of the text and parses nothing. Blanks are allowed after the closing tag
// but not before the XML declaration.
bool isPropertyList (const std::string& text)
{
    if (text.size() < 5 || text.compare (0, 5, "<?xml") != 0)
        return false;
    auto end = text.size();
    while (end > 0 && isBlank (text[end - 1]))
        --end;
    static const std::string close = "</plist>";
    // The closing tag has 8 characters, so the first test keeps the subtraction from wrapping
    // below zero on a short text.
    return end >= 8 && text.compare (end - close.size(), close.size(), close) == 0;
}

/** An identity key found twice leaves the plugin unknown; the lookup takes the first. */
bool identityKeysOnce (const std::string& text)
{
    // The opening tag is part of each search text, so "subtype" does not count as a second "type".
    // A key that is absent passes here.
    for (const char* key : {"<key>type</key>", "<key>subtype</key>", "<key>manufacturer</key>"})
    {
        const auto first = text.find (key);
        if (first != std::string::npos && text.find (key, first + 1) != std::string::npos)
            return false;
    }
    return true;
}
} // namespace

// Frames a payload with 12 bytes: id, length and a zero word. The length has 32 bits, so a payload
// has to stay below 4 GiB.
void appendFlWrapperRecord (FlBytes& data, std::uint32_t id, const FlBytes& bytes)
{
    appendU32LE (data, id);
    appendU32LE (data, (std::uint32_t)bytes.size());
    appendU32LE (data, 0);
    data.insert (data.end(), bytes.begin(), bytes.end());
}

// Reads 32 hex digits without braces or dashes. The bytes are gathered in a local array first, so
// a bad digit leaves data as it was.
bool appendVst3ClassIdBytes (std::string_view text, FlBytes& data)
{
    if (text.size() != 32)
        return false;
    std::uint8_t b[16];
    for (std::size_t i = 0; i < 16; ++i)
    {
        int value = 0;
        for (std::size_t k = 0; k < 2; ++k)
        {
            const auto c = text[2 * i + k];
            // Two digits make one byte: "A7" gives 10, then 10 * 16 + 7 = 167.
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        b[i] = (std::uint8_t)value;
    }
    // The first three fields of the id (4, 2 and 2 bytes) are stored little-endian, the last eight
    // bytes as written. An id that starts 0123456789ABCDEF becomes 67 45 23 01 AB 89 EF CD.
    const std::uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (const auto index : order)
        data.push_back (b[index]);
    return true;
}

// Brings two spellings of a class id to one form for comparing: "vst3:ab12" and "AB12" both give
// "AB12". It checks neither length nor digits; appendVst3ClassIdBytes does that.
std::string normalizeVst3ClassIdText (std::string text)
{
    if (text.size() > 4 && text.compare (0, 5, "vst3:") == 0)
        text.erase (0, 5);
    for (auto& c : text)
        if (c >= 'a' && c <= 'f')
            c = (char) (c - 'a' + 'A');
    return text;
}

// Wraps the processor state for record 53. Five words take 20 bytes, zeros fill up to 80, then
// come a 3 and the 64-bit size, so the state starts at byte 92. A state of 100 bytes gives a
// record of 192.
FlBytes buildFlVst3StateRecord (const FlBytes& componentState)
{
    FlBytes record;
    for (const std::uint32_t value : {1u, 1u, 64u, 0u, 1u})
        appendU32LE (record, value);
    record.resize (80, 0);
    appendU32LE (record, 3);
    appendU64LE (record, componentState.size());
    record.insert (record.end(), componentState.begin(), componentState.end());
    return record;
}

// Empty when there is nothing to report, which includes a preset that can't be read. It judges the
// record alone, not whether a wrapper was built from it. A plugin "Pad" on track "Keys" is
// reported as "Pad (track Keys): ...".
std::string flControllerLeftOutNotice (const PluginStateRecord& record, const std::string& trackName)
{
    Vst3State preset;
    if (record.format != "vst3" || record.state.empty()
        || ! readVstPresetFile (record.state.data(), record.state.size(), preset) || preset.controllerState.empty())
        return {};
    auto item = record.name.empty() ? std::string ("Plugin") : record.name;
    if (! trackName.empty())
        item += " (track " + trackName + ")";
    return item + ": "
           + juce::translate ("FL Studio's plugin wrapper holds only the processor state; the plugin's controller state "
                              "was left out")
                 .toStdString();
}

FlBytes buildFlAuWrapperData (const PluginStateRecord& record, std::string& error)
{
    const std::string text (record.state.begin(), record.state.end());
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    const bool effect = record.role == "audioFX";
    // The identity is read last, once format, role, size and the uniqueness of the keys are
    // settled. The three codes are used only after this condition has let the record through.
    if (record.format != "au" || (record.role != "instrument" && ! effect) || ! isPropertyList (text)
        || text.size() > 4294967295ull || ! identityKeysOnce (text) || ! readAuIdentityFromPlist (text, type, subtype, manufacturer))
        return refuse (error, auRefusal);
    auto data = wrapperHead (effect, false);
    appendFlWrapperRecord (data, 32, FlBytes (12, 0));
    // The first byte of record 50 depends on format and role: 9 or 10 here, 7 or 8 for VST3, 12
    // for CLAP.
    appendFlWrapperRecord (data, 50, sized (16, 0, effect ? 9 : 10));
    appendFlWrapperRecord (data, 51, FlBytes (4, 0));
    FlBytes identity;
    // The order here is manufacturer, type, subtype, unlike the order in which the reader returns
    // them.
    appendU32LE (identity, manufacturer);
    appendU32LE (identity, type);
    appendU32LE (identity, subtype);
    appendU32LE (identity, 0);
    appendFlWrapperRecord (data, 52, identity);
    appendFlWrapperRecord (data, 54, nameBytes (record.name));
    // The property list goes in unchanged behind three words: zero, its length and zero. As in the
    // other builders, record 53 comes after the name in record 54.
    FlBytes state;
    appendU32LE (state, 0);
    appendU32LE (state, (std::uint32_t)text.size());
    appendU32LE (state, 0);
    state.insert (state.end(), record.state.begin(), record.state.end());
    appendFlWrapperRecord (data, 53, state);
    return data;
}

// Takes instruments only. The id comes from the preset's header or, for a plugin on its defaults,
// from the record's plugin id.
FlBytes buildFlClapWrapperData (const PluginStateRecord& record, std::string& error)
{
    std::string id;
    std::size_t offset = 0;
    // Without settings in the source the wrapper holds no state record and FL starts the plugin from its defaults.
    const bool defaults = playsWithDefaults (record) && record.pluginId.size() > 5 && record.pluginId.rfind ("clap:", 0) == 0;
    if (defaults)
        id = record.pluginId.substr (5);
    // With settings present, the id in the preset must equal the record's own, and at least one
    // byte must follow the header. A preset that is only a header is refused.
    if (record.format != "clap" || record.role != "instrument"
        || (! defaults
            && (! readClapPresetHeader (record.state.data(), record.state.size(), id, offset) || id.empty()
                || "clap:" + id != record.pluginId || offset >= record.state.size())))
        return refuse (error, clapRefusal);
    auto data = wrapperHead (false, true);
    appendFlWrapperRecord (data, 32, sized (12, 4, 1));
    appendFlWrapperRecord (data, 50, sized (16, 0, 12));
    appendFlWrapperRecord (data, 58, nameBytes (id));
    appendFlWrapperRecord (data, 54, nameBytes (record.name));
    if (defaults)
        return data;
    // The preset's header is left out: only the bytes from offset on are copied, behind a zero
    // word.
    FlBytes state;
    appendU32LE (state, 0);
    state.insert (state.end(), record.state.begin() + (std::ptrdiff_t)offset, record.state.end());
    appendFlWrapperRecord (data, 53, state);
    return data;
}

FlBytes buildFlVst3WrapperData (const PluginStateRecord& record, std::string& error)
{
    const bool effect = record.role == "audioFX";
    if (record.format != "vst3" || (record.role != "instrument" && ! effect))
        return refuse (error, vst3Refusal);
    FlBytes classId;
    FlBytes stateRecord;
    bool withState = false;
    // Without a state the class id can only come from the plugin id. An empty state that doesn't
    // meet this condition falls to the other branch and is refused there.
    if (((record.isExportInstrument && record.role == "instrument") || playsWithDefaults (record))
        && record.state.empty() && record.pluginId.compare (0, 5, "vst3:") == 0)
    {
        if (! appendVst3ClassIdBytes (std::string_view (record.pluginId).substr (5), classId))
            return refuse (error, vst3Refusal);
    }
    else
    {
        Vst3State preset;
        // The size limit keeps the state and the 92 bytes in front of it within the record's
        // 32-bit length. The last test refuses a preset that belongs to another plugin class than
        // the record names.
        if (record.state.empty() || ! readVstPresetFile (record.state.data(), record.state.size(), preset)
            || preset.componentState.empty() || preset.componentState.size() > 2147483647ull
            || ! appendVst3ClassIdBytes (preset.classId, classId)
            || normalizeVst3ClassIdText (preset.classId) != normalizeVst3ClassIdText (record.pluginId))
            return refuse (error, vst3Refusal);
        // Only the processor state is passed on; flControllerLeftOutNotice words the loss of the
        // controller state.
        stateRecord = buildFlVst3StateRecord (preset.componentState);
        withState = true;
    }
    auto data = wrapperHead (effect, false);
    appendFlWrapperRecord (data, 32, sized (12, 4, 1));
    appendFlWrapperRecord (data, 50, sized (16, 0, effect ? 7 : 8));
    appendFlWrapperRecord (data, 52, classId);
    appendFlWrapperRecord (data, 54, nameBytes (record.name));
    if (withState)
        appendFlWrapperRecord (data, 53, stateRecord);
    return data;
}

FlBytes buildFlPluginWrapperData (const PluginStateRecord& record, std::string& error)
{
    if (record.format == "clap")
        return buildFlClapWrapperData (record, error);
    if (record.format == "vst3")
        return buildFlVst3WrapperData (record, error);
    // Other formats land here too. The AU builder accepts only "au", so an unknown format is
    // refused with the Audio Unit text.
    return buildFlAuWrapperData (record, error);
}

// Rewrites events but adds none, so the block must already hold 0xC9 and 0xD5, as the 3x Osc
// channel of the templates does.
FlEventList writeFlPluginWrapper (const FlEventList& synthBlock, std::int32_t channelNumber, std::string_view name,
                                  const FlBytes& wrapperData)
{
    auto block = copyFlChannelBlock (synthBlock, channelNumber, name);
    for (auto& event : block)
    {
        if (event.id == 0xC9)
        {
            event.payload = flUtf16Text ("Fruity Wrapper");
            // The stored length prefix belongs to the replaced payload, so it is dropped together
            // with it.
            event.lengthPrefix.clear();
        }
        else if (event.id == 0xD5)
        {
            event.payload = wrapperData;
            event.lengthPrefix.clear();
        }
        else if (event.id == 0xD4 && event.payload.size() > 16)
            event.payload[16] = 0x50;
    }
    return block;
}

} // namespace sarnik
