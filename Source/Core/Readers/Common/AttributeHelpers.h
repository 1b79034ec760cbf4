#pragma once

// The attribute builders that the converters of many formats share: one
// name/value pair, appending it in call order, and the number text of an
// attribute value.

#include "Core/Formats/XmlNode.h"

#include <string>

namespace sarnik
{

/** One attribute pair as an XmlNode's list holds it. */
XmlAttribute attributePair (std::string name, std::string value);

/** Appends the pair at the end; an attribute of the same name is not looked for. */
void addAttribute (XmlAttributes& attributes, std::string name, std::string value);

/** formatNumberText with exponents allowed, or the empty text for a value that is not finite. */
std::string formatAttributeNumber (double value);

} // namespace sarnik
