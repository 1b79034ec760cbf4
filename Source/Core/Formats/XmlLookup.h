#pragma once

// Null-tolerant lookups over element trees. Live sets keep nearly every
// setting in a "Value" attribute several levels down, so a chain of lookups
// must run without checks between the steps: every function takes a node
// pointer that may be null and gives null or an empty result back.

#include "Core/Formats/XmlNode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The node's children whose element name equals the name byte for byte, in
    document order; all children for an empty name; empty for a null node. */
std::vector<const XmlNode*> xmlChildrenNamed (const XmlNode* node, std::string_view name);

/** The first child with exactly that name (any child for an empty name), or null. */
const XmlNode* xmlFirstChild (const XmlNode* node, std::string_view name);

/** Walks the names from the node, taking the first child of each name; null as
    soon as a step finds nothing; the node itself for an empty path. */
const XmlNode* xmlChildAtPath (const XmlNode* node, const std::vector<std::string_view>& path);

/** A copy of the node's first "Value" attribute; empty for a null node or
    when the attribute is missing. */
std::string xmlValueAttribute (const XmlNode* node);

/** The role of a VST2 plugin from its Category Value: "2" is "instrument",
    "1" and "3" to "8" are "audioFX", anything else none. */
std::optional<std::string> abletonDeviceRole (std::string_view category);

} // namespace sarnik
