/*
 * Checks plugin states of each format and writes the accepted ones into records. A reader starts a
 * record with pluginStateFromDevice, then calls the taker for the format, which compares the
 * identity inside the state with the device's or, for Audio Units, derives it from the preset.
 * Takers return false with a reason and leave the record untouched on failure. An Audio Unit
 * preset takes two more steps: parseAuPluginId matches it with the device and appendPluginState
 * lays it over the started record. The remaining functions are text, base64 and property-list
 * helpers.
 */
#include "Core/Export/PluginStates/PluginStateTakers.h"

#include "Core/Formats/PlistWriter.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <cctype>
#include <optional>

namespace sarnik
{
namespace
{
// Packs four characters with the first one highest, so "aumu" is 0x61756D75, the same order
// bigEndianAt reads. The casts through unsigned char stop a character above 127 from spreading its
// sign bit.
constexpr std::uint32_t fourCc (const char* code)
{
    return ((std::uint32_t) (unsigned char)code[0] << 24) | ((std::uint32_t) (unsigned char)code[1] << 16) |
           ((std::uint32_t) (unsigned char)code[2] << 8) | (std::uint32_t) (unsigned char)code[3];
}

// A type without a role here makes takeAuPresetState refuse the preset as an unknown identity.
std::optional<std::string> auRoleOfType (std::uint32_t type)
{
    if (type == fourCc ("aumu"))
        return std::string ("instrument");
    if (type == fourCc ("aufx") || type == fourCc ("aumf"))
        return std::string ("audioFX");
    return std::nullopt;
}

bool startsWith (std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && text.substr (0, head.size()) == head;
}

std::uint32_t bigEndianAt (const std::uint8_t* bytes)
{
    return ((std::uint32_t)bytes[0] << 24) | ((std::uint32_t)bytes[1] << 16) | ((std::uint32_t)bytes[2] << 8) |
           (std::uint32_t)bytes[3];
}

std::string_view textOf (const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*> (bytes.data()), bytes.size()};
}

// Knows only the standard alphabet. Padding and white space also give -1, so the decoder must
// handle them before calling.
int base64Value (char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The property-list DOCTYPE lines that Apple's tools write, now and before.
constexpr std::string_view plistDoctypes[] = {
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
};

// Takes no sign, space or hexadecimal form and leaves value alone on failure; 4294967295 passes
// and 4294967296 does not.
bool isPlainDecimal (std::string_view text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    std::uint64_t number = 0;
    for (const auto c : text)
    {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (std::uint64_t) (c - '0');
        if (number > 4294967295u)
            return false;
    }
    value = (std::uint32_t)number;
    return true;
}

// True only if the key occurs once in this dict and its integer equals expected. A repeated key is
// refused even when both values agree, since readers could differ on which one counts.
bool dictHoldsOnce (const XmlNode& dict, std::string_view key, std::uint32_t expected)
{
    const XmlNode* valueNode = nullptr;
    int found = 0;
    for (std::size_t i = 0; i < dict.children.size(); ++i)
    {
        const auto& child = dict.children[i];
        if (child.name != "key" || child.text != key)
            continue;
        ++found;
        // A property-list dict stores key and value as neighbouring children, so the value is the
        // next child; a key at the very end has none.
        valueNode = i + 1 < dict.children.size() ? &dict.children[i + 1] : nullptr;
    }
    if (found != 1 || valueNode == nullptr || valueNode->name != "integer" || !valueNode->children.empty())
        return false;
    std::uint32_t value = 0;
    return isPlainDecimal (valueNode->text, value) && value == expected;
}
} // namespace

PluginStateRecord pluginStateFromDevice (const ProjectDevice& device, PluginPositionCounters& counters)
{
    PluginStateRecord record;
    record.name = device.name;
    record.vendor = device.vendor;
    record.format = device.format;
    record.role = device.role.value_or (std::string());
    record.enabled = device.enabled;

    if (device.track.has_value() && !device.track->empty())
    {
        record.trackKey = *device.track;
        auto& counter = counters[record.trackKey];
        // The slot wins over the track's counter, but the counter moves on either way. With the
        // counter at 2, a device without a slot gets 2 and one with slot 7 gets 7, and both leave
        // it at 3.
        record.position = device.slot.value_or (counter);
        ++counter;
    }
    else
    {
        // Without one track there is no position to give. The callers see this omission and do not
        // try to take a state.
        record.omission = pluginStateReason::notOnSingleTrack;
    }
    return record;
}

bool takeVst2State (const std::vector<std::uint8_t>& state, std::uint32_t vst2Id, PluginStateRecord& record,
                    std::string& reason)
{
    if (state.empty())
    {
        reason = pluginStateReason::missing;
        return false;
    }
    if (vst2Id == 0)
    {
        reason = pluginStateReason::mismatch;
        return false;
    }

    // The parameter program is tried first; only if that fails is the state read as a chunk, whose
    // id is compared separately.
    const bool isProgram = isFxProgramWithParams (state.data(), state.size(), vst2Id);
    bool isChunk = false;
    // The id is the four bytes at 16 to 19, so fewer than 20 bytes cannot be compared.
    if (!isProgram && state.size() >= 20)
    {
        std::vector<std::uint8_t> chunk;
        isChunk = readFxChunk (state.data(), state.size(), chunk) && bigEndianAt (state.data() + 16) == vst2Id;
    }
    if (!isProgram && !isChunk)
    {
        reason = pluginStateReason::mismatch;
        return false;
    }

    record.format = "vst2";
    record.stateKind = isProgram ? "fxp" : "fxb";
    record.pluginId = "vst2:" + std::to_string (vst2Id);
    record.state = state;
    return true;
}

bool takeVstPresetState (const std::vector<std::uint8_t>& state, std::string_view deviceClassId,
                         PluginStateRecord& record, std::string& reason)
{
    if (state.empty())
    {
        reason = pluginStateReason::missing;
        return false;
    }
    Vst3State preset;
    // The class id must be 32 characters and equal the preset's, ignoring case. The record stores
    // it in capitals, while the state itself is kept byte for byte.
    if (deviceClassId.size() != 32 || !readVstPresetFile (state.data(), state.size(), preset) ||
        upperCaseText (preset.classId) != upperCaseText (deviceClassId))
    {
        reason = pluginStateReason::mismatch;
        return false;
    }

    record.format = "vst3";
    record.stateKind = "vstpreset";
    record.pluginId = "vst3:" + upperCaseText (deviceClassId);
    record.state = state;
    return true;
}

bool takeAuPresetState (const std::vector<std::uint8_t>& state, PluginStateRecord& record, std::string& reason)
{
    if (state.empty())
    {
        reason = pluginStateReason::missing;
        return false;
    }

    std::string xml;
    // A binary property list is turned into XML first, so the identity is read from one form and
    // the record holds XML whichever form came in.
    if (startsWith (textOf (state), "bplist"))
    {
        if (!PlistWriter (state.data(), state.size(), xml))
        {
            reason = pluginStateReason::mismatch;
            return false;
        }
    }
    else
    {
        if (state.size() <= 4 || !startsWith (textOf (state), "<?xml"))
        {
            reason = pluginStateReason::mismatch;
            return false;
        }
        xml.assign (textOf (state));
    }

    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (!readAuIdentityFromPlist (xml, type, subtype, manufacturer))
    {
        reason = pluginStateReason::unknownIdentity;
        return false;
    }
    // The three codes become one class id, which is what the record's identifier carries instead
    // of the codes. A device identifier must go through the same mapping before the two can be
    // compared.
    const auto classId = auVst3ClassId (type, subtype, manufacturer);
    const auto role = auRoleOfType (type);
    if (!classId || !role)
    {
        reason = pluginStateReason::unknownIdentity;
        return false;
    }

    record.format = "au";
    record.stateKind = "aupreset";
    record.pluginId = "au:" + *classId;
    record.role = *role;
    record.state.assign (xml.begin(), xml.end());
    return true;
}

// Tells whether both identifiers mean the same Audio Unit. The device's has the form
// "au:aumu:abcd:Wxyz": 17 characters, with codes at 3, 8 and 13 and colons at 7 and 12. The
// record's is "au:" and a class id, so the codes are mapped before comparing.
bool parseAuPluginId (std::string_view deviceId, std::string_view recordId)
{
    if (deviceId.size() != 17 || !startsWith (deviceId, "au:") || deviceId[7] != ':' || deviceId[12] != ':')
        return false;
    const auto code = [&] (std::size_t at)
    { return bigEndianAt (reinterpret_cast<const std::uint8_t*> (deviceId.data() + at)); };
    const auto classId = auVst3ClassId (code (3), code (8), code (13));
    return classId && recordId == "au:" + *classId;
}

// Nothing is joined: the format, kind, identifier, role and state of taken replace those of
// prepared. Name, vendor, track, position, enabled flag and omission stay as prepared, because a
// scratch record has none of them.
PluginStateRecord appendPluginState (PluginStateRecord prepared, const PluginStateRecord& taken)
{
    prepared.format = taken.format;
    prepared.stateKind = taken.stateKind;
    prepared.pluginId = taken.pluginId;
    prepared.role = taken.role;
    prepared.state = taken.state;
    return prepared;
}

// Tells whether an XML preset names exactly the three expected codes. Binary lists, a root other
// than a plist holding a single dict, and missing or repeated keys all give false.
bool readAuPresetIdentity (const std::vector<std::uint8_t>& bytes, std::uint32_t type, std::uint32_t subtype,
                           std::uint32_t manufacturer)
{
    const auto text = textOf (bytes);
    if (startsWith (text, "bplist") || !startsWith (text, "<?xml"))
        return false;
    const auto declarationEnd = text.find ("?>");
    if (declarationEnd == std::string_view::npos)
        return false;
    // Skips one line end after the declaration, be it CR, LF or both, so that a DOCTYPE on the
    // next line stands at the start of body.
    auto bodyAt = declarationEnd + 2;
    if (bodyAt < text.size() && text[bodyAt] == '\r')
        ++bodyAt;
    if (bodyAt < text.size() && text[bodyAt] == '\n')
        ++bodyAt;

    // The XML reader takes no DOCTYPE: drop the standard one, refuse any other.
    std::string body (text.substr (bodyAt));
    if (startsWith (body, "<!DOCTYPE"))
    {
        std::size_t doctypeLength = 0;
        for (const auto doctype : plistDoctypes)
            if (startsWith (body, doctype))
                doctypeLength = doctype.size();
        if (doctypeLength == 0)
            return false;
        // The line end goes with the DOCTYPE. compare may start at the very end of body without
        // throwing, so a text that stops after the DOCTYPE is fine here.
        if (body.compare (doctypeLength, 2, "\r\n") == 0)
            doctypeLength += 2;
        else if (doctypeLength < body.size() && (body[doctypeLength] == '\n' || body[doctypeLength] == '\r'))
            ++doctypeLength;
        body.erase (0, doctypeLength);
    }
    // Catches a second DOCTYPE, or one behind a comment or blank line, which the test at the start
    // of body does not see.
    if (body.find ("<!DOCTYPE") != std::string::npos)
        return false;

    const auto parsed = parseXmlText (body);
    if (!parsed.root || parsed.root->name != "plist" || parsed.root->children.size() != 1 ||
        parsed.root->children.front().name != "dict")
        return false;
    const auto& dict = parsed.root->children.front();
    return dictHoldsOnce (dict, "type", type) && dictHoldsOnce (dict, "subtype", subtype) &&
           dictHoldsOnce (dict, "manufacturer", manufacturer);
}

// Decodes into out, at most limit bytes, and empties out on failure. White space is skipped
// anywhere, padding may be left off, and an empty text succeeds with no bytes.
bool decodeBase64Limited (std::string_view text, std::vector<std::uint8_t>& out, std::size_t limit)
{
    out.clear();
    std::uint32_t block = 0;
    int pending = 0;
    int pads = 0;
    const auto fail = [&out]
    {
        out.clear();
        return false;
    };

    for (const auto c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '=')
        {
            ++pads;
            continue;
        }
        const auto value = base64Value (c);
        // Once a pad was seen, only pads and white space may follow.
        if (value < 0 || pads > 0)
            return fail();
        block = (block << 6) | (std::uint32_t)value;
        if (++pending == 4)
        {
            // Tested before the bytes are added, so out never grows past the limit, however long
            // the text is.
            if (out.size() + 3 > limit)
                return fail();
            out.push_back ((std::uint8_t) (block >> 16));
            out.push_back ((std::uint8_t) (block >> 8));
            out.push_back ((std::uint8_t)block);
            block = 0;
            pending = 0;
        }
    }

    // One leftover character has only 6 bits, too few for a byte. Pads after a complete group, or
    // two pads after three characters, do not fit either.
    if (pending == 1 || pads > 2 || (pending == 0 && pads > 0) || (pending == 3 && pads > 1))
        return fail();
    if (pending == 2)
    {
        if (out.size() + 1 > limit)
            return fail();
        // Two characters hold 12 bits: the upper 8 are the byte and the last 4 are dropped. "TQ=="
        // gives "M".
        out.push_back ((std::uint8_t) (block >> 4));
    }
    else if (pending == 3)
    {
        if (out.size() + 2 > limit)
            return fail();
        // Three characters hold 18 bits: two bytes, with the last 2 bits dropped. "TWE=" gives
        // "Ma".
        out.push_back ((std::uint8_t) (block >> 10));
        out.push_back ((std::uint8_t) (block >> 2));
    }
    return true;
}

std::string upperCaseText (std::string_view text)
{
    std::string upper (text);
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (auto& c : upper)
        c = (char)std::toupper ((unsigned char)c);
    return upper;
}

// Changes a to f only, so other letters keep their case and, unlike with toupper, the locale plays
// no part: "vst3:0af" becomes "vst3:0AF".
std::string upperCaseHexLetters (std::string_view text)
{
    std::string upper (text);
    for (auto& c : upper)
        if (c >= 'a' && c <= 'f')
            c = (char)(c - 'a' + 'A');
    return upper;
}

} // namespace sarnik
