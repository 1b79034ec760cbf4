#pragma once

// The one element tree of the program: parsed XML and the DAWproject-form
// document that every format reader builds. A node is a plain value that owns
// its whole subtree; copies are deep, moves are cheap and empty the source.
//
// The attribute lookups and findChild are templates so that they serve the
// checked node as well, whose leading fields match these.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{

/** One (name, value) attribute pair. */
using XmlAttribute = std::pair<std::string, std::string>;
/** Attributes in document (or builder) order. */
using XmlAttributes = std::vector<XmlAttribute>;

struct XmlNode
{
    XmlNode() = default;
    XmlNode (const XmlNode&) = default;
    XmlNode& operator= (const XmlNode&) = default;

    /** Takes over all four fields and leaves the source empty. */
    XmlNode (XmlNode&& other) noexcept;
    XmlNode& operator= (XmlNode&& other) noexcept;

    ~XmlNode() = default;

    /** A node built from the source's fields; the source is left empty.
        The way converters hand a finished element to its parent's child list. */
    static XmlNode move (XmlNode& source) noexcept { return XmlNode (std::move (source)); }

    std::string name;
    XmlAttributes attributes;
    std::vector<XmlNode> children;
    std::string text;
};

/** The node builder of every format reader: all three arguments are moved in,
    the text is empty. Duplicate or empty names pass unchecked; the document
    checker judges the finished tree. */
XmlNode makeXmlNode (std::string name, XmlAttributes attributes, std::vector<XmlNode> children);

/** The value of the node's first attribute with exactly that name (bytes,
    case-sensitive), or null. Works on every node type with `attributes`. */
template <typename Node>
    requires requires (const Node& node) { node.attributes.front().first; }
const std::string* findAttribute (const Node& node, std::string_view attributeName)
{
    for (const auto& attribute : node.attributes)
        if (std::string_view (attribute.first) == attributeName)
            return &attribute.second;

    return nullptr;
}

/** A copy of the first attribute's value with that name; none when absent.
    A present attribute with an empty value gives a present, empty text. */
template <typename Node>
    requires requires (const Node& node) { node.attributes.front().first; }
std::optional<std::string> attributeText (const Node& node, std::string_view attributeName)
{
    if (const auto* value = findAttribute (node, attributeName))
        return *value;

    return std::nullopt;
}

/** The first direct child with that element name, or null. */
template <typename Node>
    requires requires (const Node& node) { node.children.front().name; }
const Node* findChild (const Node& node, std::string_view elementName)
{
    for (const auto& child : node.children)
        if (std::string_view (child.name) == elementName)
            return &child;

    return nullptr;
}

/** The first element with that name in depth-first pre-order, starting with
    the node itself; null when the whole subtree has none. Recurses once per
    level, so it is meant for trees of bounded depth (the loader allows 200). */
const XmlNode* findElement (const XmlNode& node, std::string_view elementName);

} // namespace sarnik
