/*
 * Walks the Structure element in document order and appends a ProjectDevice for each recognised
 * device in the channels found there. The application name must already be in the project, because
 * readDevices derives the workstation key from it. That key switches on the Cubase special cases
 * and becomes part of the ids of built-in devices. Tracks are read depth first, a track's own
 * devices before those of its nested tracks, while a channel directly under Structure owns its
 * devices without a track.
 */
#include "Core/Readers/Common/DeviceReader.h"

#include "Core/Formats/XmlNode.h"
#include "Core/Plugins/PluginClassIds.h"

#include <algorithm>

namespace sarnik
{
namespace
{

// For a track's channel, `track` holds the track's id, or none if it has no id, and `channel`
// stays empty. For a channel directly under Structure, `track` is none and `channel` holds its
// label.
struct DeviceOwner
{
    OptionalText track;
    std::string channel;
};

bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts bare hex digits only: a GUID written with hyphens has 36 characters and fails.
bool isClassIdText (std::string_view text) noexcept
{
    return text.size() == 32 && std::all_of (text.begin(), text.end(), isHexDigit);
}

// Brings class ids to one spelling, so that ids differing only in letter case give the same plugin
// id.
std::string upperHex (std::string_view text)
{
    std::string result (text);

    for (auto& c : result)
        if (c >= 'a' && c <= 'f')
            c = (char)(c - 'a' + 'A');

    return result;
}

bool contains (std::string_view text, std::string_view part)
{
    return text.find (part) != std::string_view::npos;
}

// Three results: true, false, or none when the Enabled child or its value is missing or the text
// is anything else, such as "True".
std::optional<bool> enabledValue (const DawNode& device)
{
    const auto* enabled = findChild (device, "Enabled");
    const auto* value = enabled != nullptr ? findAttribute (*enabled, "value") : nullptr;

    if (value == nullptr)
        return std::nullopt;

    if (*value == "true" || *value == "1")
        return true;

    if (*value == "false" || *value == "0")
        return false;

    return std::nullopt;
}

/** Cubase writes some device names between "!!! " and " !!!"; the name is what lies between. */
std::string withoutMissingMarks (std::string name)
{
    constexpr std::string_view head = "!!! ";
    constexpr std::string_view tail = " !!!";

    // The two marks take 8 characters, so "!!! Synth !!!" with 13 gives the 5 from position 4. The
    // size test also keeps out "!!! !!!", where both marks match by sharing one space and the
    // length 7 - 8 would wrap around.
    if (name.size() > 8 && name.starts_with (head) && name.ends_with (tail))
        return name.substr (head.size(), name.size() - head.size() - tail.size());

    return name;
}

void readChannelDevices (const DawNode& channel, const DeviceOwner& owner, const std::string& workstationKey,
                         bool cubase, Project& project)
{
    const auto* devices = findChild (channel, "Devices");

    if (devices == nullptr)
        return;

    std::int32_t slotCounter = 0;

    for (const auto& element : devices->children)
    {
        const auto format = deviceFormat (element);

        if (format.empty())
            continue;

        // Elements without a format take no number, recognised ones do even if skipped below: in a
        // Cubase project Vst3Plugin, Equalizer, Vst2Plugin give the slots 0 and 2.
        const auto slot = slotCounter++;

        // Not recorded for Cubase projects, but the slot number stays used.
        if (cubase && isStandardDeviceElement (element.name))
            continue;

        const auto deviceId = attributeText (element, "deviceID").value_or (std::string());

        ProjectDevice device;
        device.track = owner.track;
        device.channel = owner.channel;
        device.slot = slot;
        device.format = format;

        if (cubase && format == "vst3" && isClassIdText (deviceId))
        {
            const auto classId = upperHex (deviceId);

            // The id set here keeps the general rule further down from running, which would still
            // see "vst3" in the local `format`.
            if (isCubaseBuiltinClassId (classId))
            {
                device.format = "builtin";
                device.pluginId = "builtin:cubase:" + classId;
            }
        }

        // Any other role text leaves the field at its default.
        if (const auto* role = findAttribute (element, "deviceRole"))
            if (*role == "instrument" || *role == "audioFX" || *role == "noteFX")
                device.role = *role;

        device.enabled = enabledValue (element);
        device.name = attributeText (element, "deviceName").value_or (std::string());

        // Has to come before the plugin id is formed, since a built-in device without deviceID is
        // identified by its name.
        if (cubase)
            device.name = withoutMissingMarks (std::move (device.name));

        device.vendor = attributeText (element, "deviceVendor").value_or (std::string());

        if (device.pluginId.empty())
            device.pluginId = pluginIdOf (format, deviceId, device.name, workstationKey);

        project.devices.push_back (std::move (device));
    }
}

void readTrackDevices (const DawNode& track, const std::string& workstationKey, bool cubase, Project& project)
{
    if (const auto* channel = findChild (track, "Channel"))
        readChannelDevices (*channel, {attributeText (track, "id"), {}}, workstationKey, cubase, project);

    for (const auto& child : track.children)
        if (child.name == "Track")
            readTrackDevices (child, workstationKey, cubase, project);
}

// The name, else the role, else empty text.
std::string channelLabel (const DawNode& channel)
{
    if (auto name = attributeText (channel, "name"))
        return std::move (*name);

    return attributeText (channel, "role").value_or (std::string());
}

} // namespace

void readDevices (const DawNode& projectNode, Project& project)
{
    const auto* structure = findChild (projectNode, "Structure");

    if (structure == nullptr)
        return;

    const auto workstationKey = applicationKey (project.applicationName);
    const bool cubase = workstationKey == "cubase";

    for (const auto& child : structure->children)
    {
        if (child.name == "Track")
            readTrackDevices (child, workstationKey, cubase, project);
        else if (child.name == "Channel")
            readChannelDevices (child, {std::nullopt, channelLabel (child)}, workstationKey, cubase, project);
    }
}

// The known names are matched case-sensitively anywhere in the text, and the first match wins. Any
// other name is reduced to its ASCII letters, in lower case, and digits: "My DAW 5" becomes
// "mydaw5".
std::string applicationKey (const OptionalText& applicationName)
{
    if (! applicationName.has_value())
        return "dawproject";

    const std::string_view name = *applicationName;

    if (contains (name, "Bitwig"))
        return "bitwig";

    if (contains (name, "Studio One") || contains (name, "Studio Pro"))
        return "studioone";

    if (contains (name, "Cubase") || contains (name, "Nuendo"))
        return "cubase";

    std::string key;

    for (const char c : name)
    {
        if (c >= 'A' && c <= 'Z')
            key += (char)(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
    }

    // A name without a single ASCII letter or digit ends up like a missing one.
    return key.empty() ? std::string ("dawproject") : key;
}

// Empty text means the element is no device; readChannelDevices relies on this to pass it over.
std::string deviceFormat (const DawNode& device)
{
    const std::string_view name = device.name;

    if (name == "Vst2Plugin")
        return "vst2";
    if (name == "Vst3Plugin")
        return "vst3";
    if (name == "AuPlugin")
        return "au";
    if (name == "ClapPlugin")
        return "clap";
    if (name == "BuiltinDevice" || isStandardDeviceElement (name))
        return "builtin";

    return {};
}

bool isStandardDeviceElement (std::string_view elementName)
{
    return elementName == "Equalizer" || elementName == "Compressor" || elementName == "NoiseGate" ||
           elementName == "Limiter";
}

// Empty when the id does not have the form its format needs, for example a "vst2" id with a minus
// sign or a "vst3" id that is not 32 hex digits.
std::string pluginIdOf (std::string_view format, std::string_view deviceId, std::string_view name,
                        std::string_view workstationKey)
{
    // The test for empty is needed because all_of is true for an empty range.
    const bool decimalId = ! deviceId.empty() &&
                           std::all_of (deviceId.begin(), deviceId.end(), [] (char c) { return c >= '0' && c <= '9'; });

    if (format == "vst2" && decimalId)
        return "vst2:" + std::string (deviceId);

    if (format == "vst3" && isClassIdText (deviceId))
        return "vst3:" + upperHex (deviceId);

    if (format == "au" && isClassIdText (deviceId))
        return auPluginIdOf (deviceId);

    if (format == "clap" && ! deviceId.empty())
        return "clap:" + std::string (deviceId);

    // This format always gives an id: without a deviceID, a device named "Delay" under the key
    // "bitwig" becomes "builtin:bitwig:Delay".
    if (format == "builtin")
        return "builtin:" + std::string (workstationKey) + ":" + std::string (deviceId.empty() ? name : deviceId);

    return {};
}

// Uses the Audio Unit id that the class id yields; if it yields none, the upper-case class id
// itself follows "au:", so the device still gets an id.
std::string auPluginIdOf (std::string_view deviceId)
{
    if (auto audioUnit = auIdFromVst3ClassId (deviceId))
        return std::move (*audioUnit);

    return "au:" + upperHex (deviceId);
}

} // namespace sarnik
