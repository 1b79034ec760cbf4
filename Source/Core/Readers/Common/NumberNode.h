#pragma once

// The one-number elements of a converted document (Volume, Pan and their
// kind): a unit and a value written as plain decimal.

#include "Core/Formats/XmlNode.h"

#include <string>

namespace sarnik
{

/** The element with "unit" and "value" (formatNumberPlain of the number, or
    the empty text for a number that is not finite), in that order. */
XmlNode makeNumberNode (std::string name, std::string unit, double number);

} // namespace sarnik
