#pragma once

// A compact text of an element tree for comparing converted documents in the
// tests: Name(a=1,b=2)[Child(...) Child(...)], attributes in their order.

#include "Core/Formats/XmlNode.h"

#include <string>

namespace sarnik::fltest
{

inline std::string nodeText (const XmlNode& node)
{
    std::string text = node.name;
    if (!node.attributes.empty())
    {
        text += "(";
        for (std::size_t i = 0; i < node.attributes.size(); ++i)
            text += (i > 0 ? "," : "") + node.attributes[i].first + "=" + node.attributes[i].second;
        text += ")";
    }
    if (!node.children.empty())
    {
        text += "[";
        for (std::size_t i = 0; i < node.children.size(); ++i)
            text += (i > 0 ? " " : "") + nodeText (node.children[i]);
        text += "]";
    }
    return text;
}

template <typename Nodes> std::string nodesText (const Nodes& nodes)
{
    std::string text;
    for (const auto& node : nodes)
        text += (text.empty() ? "" : " ") + nodeText (node);
    return text;
}

} // namespace sarnik::fltest
