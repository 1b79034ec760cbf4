#include "Core/Readers/Mpc/MpcInserts.h"

namespace sarnik
{
namespace
{
std::string childText (const XmlNode& node, std::string_view name)
{
    const auto* child = findChild (node, name);
    return child != nullptr ? child->text : std::string();
}

/** N of "Insert" and one to six digits; none for any other name. */
std::optional<std::int64_t> insertNumber (const std::string& name)
{
    if (name.size() < 7 || name.size() > 12 || name.compare (0, 6, "Insert") != 0)
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 6; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}
} // namespace

std::vector<MpcInsert> readMpcInserts (const XmlNode& element)
{
    bool switchedOff = false;
    if (const auto* route = findChild (element, "AudioRoute"))
        switchedOff = childText (*route, "InsertsEnabled") == "False";
    std::vector<MpcInsert> inserts;
    for (const auto& child : element.children)
    {
        const auto number = insertNumber (child.name);
        if (!number.has_value())
            continue;
        MpcInsert insert;
        if (*number >= 1 && *number <= 4)
            insert.slot = (std::int32_t)(*number - 1);
        insert.plugin = readMpcPluginDescription (child);
        if (!switchedOff)
            if (const auto* enable = findChild (element, "InsertEnable" + std::to_string (*number)))
            {
                if (enable->text == "True")
                    insert.enabled = true;
                else if (enable->text == "False")
                    insert.enabled = false;
            }
        inserts.push_back (std::move (insert));
    }
    return inserts;
}

MpcPluginDescription readMpcPluginDescription (const XmlNode& element)
{
    return {childText (element, "Name"), childText (element, "FormatName"), childText (element, "ManufacturerName"),
            childText (element, "FileOrID"), normaliseUid (childText (element, "UID"))};
}

std::optional<std::string> normaliseUid (const std::string& text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (std::uint64_t)(c - '0');
    }
    if (value > 4294967295ull)
        return std::nullopt;
    return std::to_string (value);
}

ProjectDevice makeMpcInsertDevice (const MpcPluginDescription& plugin, std::optional<std::int32_t> slot,
                                   std::optional<bool> enabled, const std::string& role)
{
    ProjectDevice device;
    device.slot = slot;
    device.role = role;
    device.enabled = enabled;
    device.name = plugin.name;
    device.vendor = plugin.manufacturer;
    if (plugin.formatName == "VST")
    {
        device.format = "vst2";
        if (plugin.uid.has_value())
            device.pluginId = "vst2:" + *plugin.uid;
        device.fileName = plugin.fileOrIdentifier;
    }
    else if (plugin.formatName == "MPC")
    {
        device.format = "builtin";
        if (!plugin.fileOrIdentifier.empty())
            device.pluginId = "builtin:mpc:" + stripMpcPrefix (plugin.fileOrIdentifier);
    }
    return device;
}

std::string stripMpcPrefix (const std::string& text)
{
    return text.compare (0, 4, "MPC:") == 0 ? text.substr (4) : text;
}

} // namespace sarnik
