/*
 * Builds a childless element from a name, a unit and a number, with an empty value when formatting
 * yields nothing.
 */
#include "Core/Readers/Common/NumberNode.h"

#include "Core/Formats/NumberText.h"

namespace sarnik
{

XmlNode makeNumberNode (std::string name, std::string unit, double number)
{
    return makeXmlNode (std::move (name),
                        {{"unit", std::move (unit)}, {"value", formatNumberPlain (number).value_or (std::string())}},
                        {});
}

} // namespace sarnik
