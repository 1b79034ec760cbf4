/*
 * Reads fixed fader and pan positions from the parsed XML tree, and the track number an output is
 * routed to. The volume reader picks the element's volume plugin and asks for each parameter
 * whether something drives it before trusting the stored number; the master goes through the same
 * reader. The functions keep no state and signal doubt by leaving values empty.
 */
#include "Core/Readers/Tracktion/TracktionMixer.h"

#include "Core/Formats/NumberText.h"

#include <vector>

namespace sarnik
{
namespace
{
bool isPlugin (const XmlNode& node)
{
    return node.name == "PLUGIN" || node.name == "FILTER";
}

// An entry without a paramID counts as naming every parameter, so an unclear assignment makes the
// value doubtful rather than fixed.
bool namesParameter (const XmlNode& node, std::string_view parameter)
{
    const auto* id = findAttribute (node, "paramID");
    return id == nullptr || *id == parameter || *id == "master " + std::string (parameter);
}
} // namespace

std::string pluginTypeText (const XmlNode& plugin)
{
    return attributeText (plugin, "type").value_or (std::string());
}

bool folderHasProcessing (const XmlNode& folder)
{
    for (const auto& child : folder.children)
        if (isPlugin (child))
        {
            // Only direct children are looked at. A plugin without a type counts as processing.
            const auto type = pluginTypeText (child);
            if (type != "vca" && type != "text")
                return true;
        }
    return false;
}

bool isParameterControlled (const XmlNode& plugin, std::string_view parameter)
{
    for (const auto& child : plugin.children)
    {
        if (child.name == "AUTOMATIONCURVE" && namesParameter (child, parameter))
            return true;
        if (child.name == "MODIFIERASSIGNMENTS")
            for (const auto& assignment : child.children)
                if (namesParameter (assignment, parameter))
                    return true;
        // Macros are not matched to a parameter: any entry marks both volume and pan as
        // controlled.
        if (child.name == "MACROPARAMETERS" && !child.children.empty())
            return true;
    }
    return false;
}

TracktionMixerValues readVolumePluginValues (const XmlNode& element)
{
    TracktionMixerValues values;
    const XmlNode* volumePlugin = nullptr;
    for (const auto& child : element.children)
        if (isPlugin (child) && pluginTypeText (child) == "volume")
        {
            // With two volume plugins neither can be taken as the fader, so the still empty values
            // are returned.
            if (volumePlugin != nullptr)
                return values;
            volumePlugin = &child;
        }
    if (volumePlugin == nullptr)
        return values;
    // Only "0" switches the plugin off; a missing attribute counts as enabled.
    if (const auto* enabled = findAttribute (*volumePlugin, "enabled"); enabled != nullptr && *enabled == "0")
        return values;

    if (!isParameterControlled (*volumePlugin, "volume"))
    {
        // An absent attribute means the default position, but one that is unreadable or out of
        // range leaves the value empty. A position of 0 is also left empty.
        if (const auto* text = findAttribute (*volumePlugin, "volume"))
        {
            if (const auto volume = parseNumberText (*text); volume && *volume > 0.0 && *volume <= 1.0)
                values.volume = *volume;
        }
        else
            values.volume = tracktionUnityFader;
    }
    if (!isParameterControlled (*volumePlugin, "pan"))
    {
        if (const auto* text = findAttribute (*volumePlugin, "pan"))
        {
            if (const auto pan = parseNumberText (*text); pan && *pan >= -1.0 && *pan <= 1.0)
                values.pan = *pan;
        }
        else
            values.pan = 0.0;
    }
    return values;
}

// Nothing is returned for no or several MASTERVOLUME nodes, whereas a single one without a usable
// plugin returns a result with empty values.
std::optional<TracktionMixerValues> readMasterVolume (const XmlNode& root)
{
    const XmlNode* master = nullptr;
    for (const auto& child : root.children)
        if (child.name == "MASTERVOLUME")
        {
            if (master != nullptr)
                return std::nullopt;
            master = &child;
        }
    if (master == nullptr)
        return std::nullopt;
    return readVolumePluginValues (*master);
}

std::optional<std::uint32_t> readOutputTrackNumber (const XmlNode& track)
{
    const XmlNode* outputs = nullptr;
    for (const auto& child : track.children)
        if (child.name == "OUTPUTDEVICES")
        {
            if (outputs != nullptr)
                return std::nullopt;
            outputs = &child;
        }
    if (outputs == nullptr || outputs->children.size() != 1 || outputs->children[0].name != "DEVICE")
        return std::nullopt;
    const auto* name = findAttribute (outputs->children[0], "name");
    if (name == nullptr || name->size() <= 6 || name->compare (0, 6, "track ") != 0)
        return std::nullopt;
    const auto digits = std::string_view (*name).substr (6);
    // Nine digits are at most 999999999, so the sum below cannot overflow 32 bits. "track 12"
    // gives 12, "track 012" nothing.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0')
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (std::uint32_t) (c - '0');
    }
    return value;
}

} // namespace sarnik
