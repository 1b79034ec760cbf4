#include "Core/Formats/XmlNode.h"

namespace sarnik
{

XmlNode::XmlNode (XmlNode&& other) noexcept
    : name (std::move (other.name)),
      attributes (std::move (other.attributes)),
      children (std::move (other.children)),
      text (std::move (other.text))
{
    // A moved-from string is only "valid but unspecified"; readers rely on an empty source.
    other.name.clear();
    other.attributes.clear();
    other.children.clear();
    other.text.clear();
}

XmlNode& XmlNode::operator= (XmlNode&& other) noexcept
{
    if (this != &other)
    {
        // Keep the old children alive until the new ones are in place: other may lie inside them.
        auto oldChildren = std::move (children);
        name = std::move (other.name);
        attributes = std::move (other.attributes);
        children = std::move (other.children);
        text = std::move (other.text);
        other.name.clear();
        other.attributes.clear();
        other.children.clear();
        other.text.clear();
    }
    return *this;
}

XmlNode makeXmlNode (std::string name, XmlAttributes attributes, std::vector<XmlNode> children)
{
    XmlNode node;
    node.name = std::move (name);
    node.attributes = std::move (attributes);
    node.children = std::move (children);
    return node;
}

const XmlNode* findElement (const XmlNode& node, std::string_view elementName)
{
    if (std::string_view (node.name) == elementName)
        return &node;

    for (const auto& child : node.children)
        if (const auto* found = findElement (child, elementName))
            return found;

    return nullptr;
}

} // namespace sarnik
