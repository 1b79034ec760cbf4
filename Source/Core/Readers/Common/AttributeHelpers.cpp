/*
 * Builds attribute pairs for the converters; the texts arrive by value and are moved on, sparing a
 * second copy.
 */
#include "Core/Readers/Common/AttributeHelpers.h"

namespace sarnik
{

XmlAttribute attributePair (std::string name, std::string value)
{
    return { std::move (name), std::move (value) };
}

void addAttribute (XmlAttributes& attributes, std::string name, std::string value)
{
    attributes.emplace_back (std::move (name), std::move (value));
}

} // namespace sarnik
