/*
 * Opens a DAWproject ZIP archive, parses its project.xml and walks the Structure's tracks depth
 * first, turning channel devices into records. One Walk object passes by reference through the
 * recursion and carries the archive, the flavour, the output list and the running total of kept
 * state bytes. A device first has to get a valid identity from setPluginId; only then does
 * takeState find, extract and check the file it names. A device that fails on the way still gives
 * a record that says why, while an unreadable archive or document gives an empty list.
 */
#include "Core/Export/PluginStates/DawprojectPluginStates.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>
#include <optional>

namespace sarnik
{
namespace
{
// 32 MiB for one state, compared with the size in the archive listing before the file is
// extracted.
constexpr std::uint64_t maxPluginStateSize = 33554432;
// 256 MiB for all states kept from one file, which eight states of the full 32 MiB would fill.
constexpr std::uint64_t maxProjectStateSize = 268435456;

enum class Flavour
{
    dawproject,
    cubase
};

// What one file's devices share while it is walked.
struct Walk
{
    Flavour flavour = Flavour::dawproject;
    // This reference and the one to the records point at locals of dawprojectPluginStates, so a
    // Walk must not outlive that call.
    const ZipReader& archive;
    // Grows only when a state is kept; refused files use up none of the project's budget.
    std::uint64_t stateTotal = 0;
    std::vector<PluginStateRecord>& records;
};

// A missing attribute and an empty one give the same result, so callers need no null test.
std::string attributeOrEmpty (const XmlNode& node, std::string_view name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : std::string();
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 32 digits spell 16 bytes; an id with dashes or braces is refused.
bool isHexId (std::string_view text)
{
    return text.size() == 32 && std::all_of (text.begin(), text.end(), isHexDigit);
}

// The empty test is needed because all_of is true for an empty range.
bool isDecimal (std::string_view text)
{
    return !text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

// Changes only a to f and passes other characters through, so it also accepts text that has not
// been checked as hex.
std::string upperHex (std::string_view text)
{
    std::string out (text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'f')
            c = (char)(c - 'a' + 'A');
    return out;
}

char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    // The lengths must be compared first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return asciiLower (x) == asciiLower (y); });
}

// A whole decimal number of at most 32 bits; leading zeros are allowed.
std::optional<std::uint32_t> decimalU32 (std::string_view text)
{
    if (!isDecimal (text))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const auto c : text)
    {
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot wrap. "4294967296" grows to 429496729, then passes the limit on
        // its last digit and gives nullopt.
        value = value * 10 + (std::uint64_t) (c - '0');
        if (value > 4294967295ull)
            return std::nullopt;
    }
    return (std::uint32_t)value;
}

bool isCubaseBuiltinDawprojectDevice (const XmlNode& device, Flavour flavour)
{
    return flavour == Flavour::cubase && device.name == "Vst3Plugin" &&
           isCubaseBuiltinClassId (upperHex (attributeOrEmpty (device, "deviceID")));
}

// Three outcomes: a missing element or an unexpected value such as "True" gives nullopt, so an
// unknown setting is not reported as switched off.
std::optional<bool> enabledOf (const XmlNode& device)
{
    const auto* enabled = findChild (device, "Enabled");
    if (enabled == nullptr)
        return std::nullopt;
    const auto value = attributeOrEmpty (*enabled, "value");
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

// The identity in PluginId form; false when the device's id does not fit its format.
bool setPluginId (PluginStateRecord& record, const std::string& deviceId)
{
    if (record.format == "vst3" || record.format == "au")
    {
        if (!isHexId (deviceId))
            return false;
        // Upper case gives one plugin the same pluginId whichever case the file used.
        record.pluginId = record.format + ":" + upperHex (deviceId);
        return true;
    }
    if (record.format == "vst2")
    {
        if (!isDecimal (deviceId))
            return false;
        // The digits stay as written, so "007" becomes "vst2:007"; checkDawprojectStateFile
        // compares by number.
        record.pluginId = "vst2:" + deviceId;
        return true;
    }
    if (record.format == "clap" && !deviceId.empty())
    {
        record.pluginId = "clap:" + deviceId;
        return true;
    }
    return false;
}

// Runs the checks from cheap to costly: path, listing, sizes, then extraction and content. Every
// early return leaves record.state empty and sets one reason.
void takeState (const XmlNode& device, const std::string& deviceId, PluginStateRecord& record, Walk& walk)
{
    const auto* state = findChild (device, "State");
    if (state == nullptr)
    {
        // A device without a State element gets a notice, not an omission, because there was
        // nothing to leave out.
        record.notice = pluginWithoutSettings;
        return;
    }
    if (attributeOrEmpty (*state, "external") == "true")
    {
        record.omission = "External plugin state is not supported";
        return;
    }
    // File and kind are set before the checks, so a record whose state is refused below still
    // tells which file it named.
    record.stateFile = attributeOrEmpty (*state, "path");
    record.stateKind = stateKindOfPath (record.stateFile, record.format);
    if (!isSafeArchivePath (record.stateFile))
    {
        record.omission = "Plugin state file name is invalid";
        return;
    }
    const auto* entry = walk.archive.listing().findEntry (record.stateFile);
    if (entry == nullptr)
    {
        record.omission = "Plugin state file is missing";
        return;
    }
    // The new size is compared with the room left instead of being added to the total first. With
    // 250 MiB kept, 6 MiB remain, so a 7 MiB state is refused although it is under the limit for
    // one state.
    if (entry->size > maxPluginStateSize || entry->size > maxProjectStateSize - walk.stateTotal)
    {
        record.omission = "Plugin settings exceed the size limit";
        return;
    }
    auto extracted = walk.archive.extract (record.stateFile);
    if (!extracted.bytes)
    {
        record.omission = "Plugin state file cannot be read";
        return;
    }
    // Takes the id as the device wrote it, not record.pluginId, which has a format prefix by now.
    if (!checkDawprojectStateFile (record.format, deviceId, record.stateKind, *extracted.bytes))
    {
        record.omission = "Plugin settings do not match the plugin";
        return;
    }
    // Must come before the move, after which the extracted vector no longer holds the bytes.
    walk.stateTotal += extracted.bytes->size();
    record.state = std::move (*extracted.bytes);
}

void readDawprojectPluginState (const XmlNode& channel, const std::string& trackId, Walk& walk)
{
    const auto* devices = findChild (channel, "Devices");
    if (devices == nullptr)
        return;

    std::int32_t position = 0;
    for (const auto& device : devices->children)
    {
        const auto format = dawprojectDeviceFormat (device.name);
        if (format.empty())
            continue;
        // Built-in devices are skipped only after they have taken a number, so positions match the
        // device chain: an Equalizer followed by a Vst3Plugin gives one record with position 1.
        // Elements that are no device take no number.
        const auto place = position++;
        if (format == "builtin" || isCubaseBuiltinDawprojectDevice (device, walk.flavour))
            continue;

        PluginStateRecord record;
        record.trackKey = trackId;
        record.position = place;
        record.format = std::string (format);
        // A first value only; takeState replaces it once the State element's path is known.
        record.stateKind = record.format;
        record.name = attributeOrEmpty (device, "deviceName");
        record.vendor = attributeOrEmpty (device, "deviceVendor");
        const auto deviceId = attributeOrEmpty (device, "deviceID");
        // The raw id goes in first, so a record with an invalid identifier still shows what the
        // file held.
        record.pluginId = deviceId;
        const auto role = attributeOrEmpty (device, "deviceRole");
        // Any other role text is dropped and the record keeps its default.
        if (role == "instrument" || role == "audioFX" || role == "noteFX")
            record.role = role;
        record.enabled = enabledOf (device);

        if (setPluginId (record, deviceId))
            takeState (device, deviceId, record, walk);
        else
            record.omission = "Plugin identifier is invalid";

        walk.records.push_back (std::move (record));
    }
}

// A track without an id or a channel gives no records itself, but its nested tracks are still
// visited. The parent's devices are read before the recursion, which gives the promised order.
void visitDawprojectTrack (const XmlNode& track, Walk& walk)
{
    if (track.name != "Track")
        return;
    const auto id = attributeOrEmpty (track, "id");
    const auto* channel = findChild (track, "Channel");
    if (!id.empty() && channel != nullptr)
        readDawprojectPluginState (*channel, id, walk);

    for (const auto& child : track.children)
        if (child.name == "Track")
            visitDawprojectTrack (child, walk);
}

Flavour flavourOf (const XmlNode& root)
{
    const auto* application = findChild (root, "Application");
    if (application == nullptr)
        return Flavour::dawproject;
    const auto name = attributeOrEmpty (*application, "name");
    // A case-sensitive search inside the name, so "Cubase Pro" matches too.
    return name.find ("Cubase") != std::string::npos || name.find ("Nuendo") != std::string::npos ? Flavour::cubase
                                                                                                  : Flavour::dawproject;
}

// The big-endian 32-bit number at the offset.
std::uint32_t readU32BE (const std::uint8_t* bytes)
{
    // Each byte is widened before the shift, since a byte of 128 or more shifted by 24 would not
    // fit a signed int. The caller must provide four bytes; 00 00 01 02 gives 258.
    return ((std::uint32_t)bytes[0] << 24) | ((std::uint32_t)bytes[1] << 16) | ((std::uint32_t)bytes[2] << 8) |
           (std::uint32_t)bytes[3];
}
} // namespace

// The views point at string literals and stay valid for the whole run. An empty result makes the
// device loop skip the element.
std::string_view dawprojectDeviceFormat (std::string_view elementName)
{
    if (elementName == "Vst2Plugin")
        return "vst2";
    if (elementName == "Vst3Plugin")
        return "vst3";
    if (elementName == "ClapPlugin")
        return "clap";
    if (elementName == "AuPlugin")
        return "au";
    if (elementName == "BuiltinDevice" || elementName == "Equalizer" || elementName == "Compressor" ||
        elementName == "NoiseGate" || elementName == "Limiter")
        return "builtin";
    return {};
}

bool isSafeArchivePath (std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find ('\\') != std::string_view::npos)
        return false;

    std::size_t start = 0;
    while (true)
    {
        // On the last part find gives npos, which min turns into the path's length. "a/b.fxb" is
        // read as "a" and "b.fxb"; "a//b" and "a/" fail on an empty part.
        const auto end = std::min (path.find ('/', start), path.size());
        const auto part = path.substr (start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

std::string stateKindOfPath (std::string_view path, std::string_view format)
{
    const auto dot = path.rfind ('.');
    const auto slash = path.rfind ('/');
    // The dot counts only behind the last slash and with text after it: "x/state.fxp" gives "fxp",
    // while "a.b/state" and "state." fall back to the format's usual kind. The case of the
    // extension is kept.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) && dot + 1 < path.size())
        return std::string (path.substr (dot + 1));
    if (format == "vst3")
        return "vstpreset";
    if (format == "vst2")
        return "fxb";
    if (format == "au")
        return "aupreset";
    return "clap-preset";
}

bool checkDawprojectStateFile (std::string_view format, std::string_view deviceId, std::string_view stateKind,
                               const std::vector<std::uint8_t>& bytes)
{
    if (format == "vst3")
    {
        Vst3State preset;
        // The order matters: preset.classId is compared only after the reader has filled it.
        return stateKind == "vstpreset" && readVstPresetFile (bytes.data(), bytes.size(), preset) &&
               sameIgnoringAsciiCase (preset.classId, deviceId);
    }
    if (format == "clap")
    {
        std::string presetId;
        std::size_t stateOffset = 0;
        // Unlike the VST3 class id, the CLAP id must match in case as well.
        return stateKind == "clap-preset" && readClapPresetHeader (bytes.data(), bytes.size(), presetId, stateOffset) &&
               presetId == deviceId && stateOffset < bytes.size();
    }
    if (format == "vst2")
    {
        if (stateKind != "fxp" && stateKind != "fxb")
            return true;
        const auto id = decimalU32 (deviceId);
        // The id sits at bytes 16 to 19, so the test for 20 bytes has to come before both reads.
        return id && bytes.size() >= 20 && std::string_view ((const char*)bytes.data(), 4) == "CcnK" &&
               readU32BE (bytes.data() + 16) == *id;
    }
    return format == "au";
}

std::vector<PluginStateRecord> dawprojectPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    if (bytes == nullptr || length == 0)
        return records;

    const ZipReader archive (bytes, length);
    if (!archive.listing().error.empty())
        return records;
    auto document = archive.extract ("project.xml");
    if (!document.bytes)
        return records;
    auto parsed = parseOwnedXmlBytes (*document.bytes);
    if (!parsed.root)
        return records;
    const auto* structure = findChild (*parsed.root, "Structure");
    if (structure == nullptr)
        return records;

    // The flavour is read from the root before any track is visited, because the device loop needs
    // it to skip Cubase's own devices.
    Walk walk{flavourOf (*parsed.root), archive, 0, records};
    for (const auto& child : structure->children)
        if (child.name == "Track")
            visitDawprojectTrack (child, walk);
    return records;
}

} // namespace sarnik
