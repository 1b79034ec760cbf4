/*
 * Moves checked nodes so that the source is dependably empty afterwards, and adds up the heap
 * memory of a node or subtree. A new field of DawNode needs a place in both move operations, in
 * their clearing steps and in the byte sum.
 */
#include "Core/Document/DawNode.h"

#include "Core/Formats/XmlTreeCharge.h"

#include <utility>

namespace sarnik
{

// Being noexcept matters: a growing std::vector would otherwise copy whole subtrees, since DawNode
// can also be copied.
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
    // Without this test a self-move would end with the clears below emptying the node.
    if (this != &other)
    {
        // Keep the old children alive until the new ones are in place: other may lie inside them.
        auto oldChildren = std::move (children);
        // In node = std::move (node.children[0]), other now lies in oldChildren, which is
        // destroyed after the last clear.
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

std::uint64_t dawNodeOwnHeapBytes (const DawNode& node) noexcept
{
    auto bytes = textHeapBytes (node.name) + textHeapBytes (node.text) + listHeapBytes (node.attributes)
                 + listHeapBytes (node.children) + listHeapBytes (node.leftOut) + listHeapBytes (node.automationLeftOut);
    for (const auto& [name, value] : node.attributes)
        bytes += textHeapBytes (name) + textHeapBytes (value);
    for (const auto* texts : { &node.leftOut, &node.automationLeftOut })
        for (const auto& text : *texts)
            bytes += textHeapBytes (text);
    return bytes;
}

// The child nodes themselves are already counted in the parent's list room, so the recursion adds
// just what each child holds beside itself.
std::uint64_t dawTreeHeapBytes (const DawNode& node)
{
    auto bytes = dawNodeOwnHeapBytes (node);
    for (const auto& child : node.children)
        bytes += dawTreeHeapBytes (child);
    return bytes;
}

} // namespace sarnik
