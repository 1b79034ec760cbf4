#pragma once

// A short text of an element tree for the readers' tests: the name, the
// attributes as name=value in order, the children in braces, so that one
// expected text shows the whole shape of a converted piece.

#include "Core/Formats/XmlNode.h"

#include <string>

namespace sarnik::test
{
/** Name(a=1,b=2){Child()...}; the text is left out. */
inline std::string elementText (const XmlNode& node)
{
    std::string text = node.name + "(";
    for (std::size_t i = 0; i < node.attributes.size(); ++i)
        text += (i > 0 ? "," : "") + node.attributes[i].first + "=" + node.attributes[i].second;
    text += ")";
    if (!node.children.empty())
    {
        text += "{";
        for (const auto& child : node.children)
            text += elementText (child);
        text += "}";
    }
    return text;
}

/** The first element of that name in the tree, depth first, or null. */
inline const XmlNode* elementNamed (const XmlNode& node, const std::string& name)
{
    if (node.name == name)
        return &node;
    for (const auto& child : node.children)
        if (const auto* found = elementNamed (child, name))
            return found;
    return nullptr;
}

/** The text of the first element of that name, or "missing". */
inline std::string elementTextOf (const XmlNode& root, const std::string& name)
{
    const auto* node = elementNamed (root, name);
    return node == nullptr ? std::string ("missing") : elementText (*node);
}
} // namespace sarnik::test
