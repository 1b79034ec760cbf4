/*
 * Searches an XmlNode tree by element name, one level at a time, and classifies plugin categories.
 * Node results point into the searched tree, so they are usable only while it lives and its child
 * lists stay unchanged.
 */
#include "Core/Formats/XmlLookup.h"

namespace sarnik
{

std::vector<const XmlNode*> xmlChildrenNamed (const XmlNode* node, std::string_view name)
{
    std::vector<const XmlNode*> found;
    if (node == nullptr)
        return found;
    for (const auto& child : node->children)
        if (name.empty() || std::string_view (child.name) == name)
            found.push_back (&child);
    return found;
}

const XmlNode* xmlFirstChild (const XmlNode* node, std::string_view name)
{
    if (node == nullptr)
        return nullptr;
    for (const auto& child : node->children)
        if (name.empty() || std::string_view (child.name) == name)
            return &child;
    return nullptr;
}

const XmlNode* xmlChildAtPath (const XmlNode* node, const std::vector<std::string_view>& path)
{
    // No backtracking: if the first "A" lacks a "B", the path A, B gives null even when a second
    // "A" has one.
    for (const auto& step : path)
    {
        if (node == nullptr)
            return nullptr;
        node = xmlFirstChild (node, step);
    }
    return node;
}

std::string xmlValueAttribute (const XmlNode* node)
{
    if (node == nullptr)
        return {};
    if (const auto* value = findAttribute (*node, "Value"))
        return *value;
    return {};
}

std::optional<std::string> abletonDeviceRole (std::string_view category)
{
    if (category == "2")
        return std::string ("instrument");
    // "2" has already returned above, so this range can include it. The size test comes first
    // because it keeps category[0] off an empty view and rejects "10".
    if (category.size() == 1 && category[0] >= '1' && category[0] <= '8')
        return std::string ("audioFX");
    return std::nullopt;
}

} // namespace sarnik
