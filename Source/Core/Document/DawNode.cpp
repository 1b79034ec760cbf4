#include "Core/Document/DawNode.h"

#include <utility>

namespace sarnik
{

DawNode::DawNode (DawNode&& other) noexcept
    : name (std::move (other.name)), attributes (std::move (other.attributes)), children (std::move (other.children)),
      text (std::move (other.text)), leftOut (std::move (other.leftOut)),
      automationLeftOut (std::move (other.automationLeftOut))
{
    // A moved-from string is only "valid but unspecified"; the checker relies on an empty source.
    other.name.clear();
    other.attributes.clear();
    other.children.clear();
    other.text.clear();
    other.leftOut.clear();
    other.automationLeftOut.clear();
}

DawNode& DawNode::operator= (DawNode&& other) noexcept
{
    if (this != &other)
    {
        // Keep the old children alive until the new ones are in place: other may lie inside them.
        auto oldChildren = std::move (children);
        name = std::move (other.name);
        attributes = std::move (other.attributes);
        children = std::move (other.children);
        text = std::move (other.text);
        leftOut = std::move (other.leftOut);
        automationLeftOut = std::move (other.automationLeftOut);
        other.name.clear();
        other.attributes.clear();
        other.children.clear();
        other.text.clear();
        other.leftOut.clear();
        other.automationLeftOut.clear();
    }
    return *this;
}

} // namespace sarnik
