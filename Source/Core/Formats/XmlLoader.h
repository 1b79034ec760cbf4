#pragma once

// Loads XML text into an XmlNode tree. Only well-formed UTF-8 XML with one root
// element is taken: no namespaces, no entities beyond the five predefined ones
// and character references, no processing instructions or document type
// declarations, no mixed content, at most 200 levels of elements. pugixml
// tokenises; the character, reference and structure checks and the conversion
// are our own. Nothing throws for bad input: a failure is one German message.

#include "Core/Formats/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct XmlLoadResult
{
    /** Present only on success; callers move it out. */
    std::optional<XmlNode> root;
    /** Empty on success, exactly one message on failure. */
    std::vector<std::string> errors;
};

/** For file and archive contents: skips a leading UTF-8 byte order mark.
    A null pointer with length 0 is an empty text. */
XmlLoadResult parseXmlBytes (const void* bytes, std::size_t length);

/** As parseXmlBytes, for bytes the caller owns and needs no more: pugixml parses
    in them instead of a copy, so they are left overwritten. */
XmlLoadResult parseOwnedXmlBytes (std::vector<std::uint8_t>& bytes);

/** For text already in memory. */
XmlLoadResult parseXmlText (std::string_view text);

/** Deepest element level accepted, the root being level 1. */
constexpr int maxXmlDepth = 200;

} // namespace sarnik
