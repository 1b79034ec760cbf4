#pragma once

// The entry of the Live set converter: runs its sections in a fixed order,
// stops at the first that refuses the set, and puts the children of the
// "Project" element into schema order at the end.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonConversion.h"

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The element names a Project child may have, in their schema order. */
const std::vector<std::string>& schemaOrder();

/** Sorts the children stably into schema order; an error text, leaving the
    order alone, when a child's name has no place in it. */
std::string sortProjectChildren (std::vector<XmlNode>& children);

/** Converts a loaded Live set; `setPath` is the set file's path in slash form. */
AbletonConversion convertAbletonSet (const XmlNode& root, std::string_view setPath);

} // namespace sarnik
