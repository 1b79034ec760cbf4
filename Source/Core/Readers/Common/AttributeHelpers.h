#pragma once

// The attribute builders that the converters of many formats share: one
// name/value pair and appending it in call order (the number text of an
// attribute value is formatAttributeNumber of NumberText.h).

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlNode.h"

#include <string>

namespace sarnik
{

/** One attribute pair as an XmlNode's list holds it. */
XmlAttribute attributePair (std::string name, std::string value);

/** Appends the pair at the end; an attribute of the same name is not looked for. */
void addAttribute (XmlAttributes& attributes, std::string name, std::string value);

} // namespace sarnik
