#pragma once

// The small operations every Bitwig converter shares: number and text
// attributes, the packed time signature, colour texts, the lookup of a child
// directly or inside a wrapper object, the attributes common to every clip,
// and the objects of one class in a list field. Stateless.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The plain number text (no exponent), or the empty text when there is none. */
std::string numberTextOrEmpty (double value);

/** Appends name = the number's plain text when the number is present and has one. */
void addNumberAttribute (XmlNode& element, const char* name, std::optional<double> value);

/** Appends name = value when the value is present and not empty. */
void addTextAttribute (XmlNode& element, const char* name, const std::string* value);

/** Numerator (bits 26-31, not 0) and denominator (2 to the power of bits 4-7,
    at most 6); none when any bit outside 0-7 and 26-31 is set. */
std::optional<std::pair<std::int32_t, std::int32_t>> unpackBitwigTimeSignature (std::int64_t packed);

/** "#rrggbb" of a list of four reals whose alpha is above 0; empty otherwise
    (also when a colour value is not a number). */
std::string bwColourText (const BwObjectTable& table, const BwObject* object, std::uint32_t fieldId);

/** The child of the class, or else the child of the class named by the first
    object of each wrapper class in turn. */
const BwObject* bwFindChildOfClassVia (const BwObjectTable& table, const BwObject* object, std::uint32_t classId,
                                       std::initializer_list<std::uint32_t> wrappers);

/** The elements of the object list that are not null and have the class. */
std::vector<const BwObject*> bwListedObjectsOfClass (const BwObjectTable& table, const BwObject* object,
                                                     std::uint32_t fieldId, std::uint32_t classId);

/** "Clip" with time (field 687; none without it), duration, enable, name and colour. */
std::optional<XmlNode> makeBitwigClipElement (const BwObjectTable& table, const BwObject* clip);

} // namespace sarnik
