#pragma once

// Loads XML text into an XmlNode tree. Only well-formed UTF-8 XML with one root
// element is taken: no namespaces, no entities beyond the five predefined ones
// and character references, no processing instructions or document type
// declarations, no mixed content, at most 200 levels of elements. pugixml
// tokenises; the character, reference and structure checks and the conversion
// are our own, and so is the budget of elements and attributes that bounds the
// memory a document takes. Nothing throws for bad input: a failure is one German
// message.

#include "Core/Formats/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Most elements and attributes a document may hold. Our tree and pugixml's,
    both held while one is converted into the other, take about 300 bytes per
    element and 150 per attribute, so that an unpacked text far within its size
    limit could claim many gigabytes. The text is counted before anything is
    built: every '<' not followed by '/' counts as an element (a comment, a
    declaration or a '<' inside a comment as well), every '=' as an attribute. */
struct XmlBudget
{
    std::size_t elements = 2000000;
    std::size_t attributes = 4000000;
};

struct XmlLoadResult
{
    /** Present only on success; callers move it out. */
    std::optional<XmlNode> root;
    /** Empty on success, exactly one message on failure. */
    std::vector<std::string> errors;
};

/** The parses below hold the trees against the memory budget of the thread's
    read (MemoryBudget::current), both while they are built and, for the tree
    given back, until the read ends; a read that holds nothing yet waits there
    for room beside the others. */

/** For file and archive contents: skips a leading UTF-8 byte order mark.
    A null pointer with length 0 is an empty text. A text beyond the budget
    fails with "Zu viele XML-Elemente: mehr als " or "Zu viele XML-Attribute:
    mehr als " and the budget's number. */
XmlLoadResult parseXmlBytes (const void* bytes, std::size_t length, const XmlBudget& budget = {});

/** As parseXmlBytes, for bytes the caller owns and needs no more: pugixml parses
    in them instead of a copy, so they are left overwritten. */
XmlLoadResult parseOwnedXmlBytes (std::vector<std::uint8_t>& bytes, const XmlBudget& budget = {});

/** For text already in memory. */
XmlLoadResult parseXmlText (std::string_view text, const XmlBudget& budget = {});

/** What the parse of an XML text of that many bytes is expected to take beside the text
    (the trees, pugixml's parsing in place), for a claim made before the text is unpacked:
    what the elements and attributes of real project files take per byte of their text,
    and no more than the budget's elements and attributes take. The parse holds its exact
    share, drawn from the claim, once it has counted the text. */
std::uint64_t xmlParseClaim (std::uint64_t textBytes, const XmlBudget& budget = {});

/** Deepest element level accepted, the root being level 1. */
constexpr int maxXmlDepth = 200;

/** Longest attribute value taken over, in bytes; a longer one is cut there (not inside
    a UTF-8 sequence). Far beyond any name or path, and beyond the plugin states some
    formats keep in attributes, it keeps a hostile value from being copied whole into
    the tree and on into every step after it. */
constexpr std::size_t maxXmlValueBytes = std::size_t (16) << 20;

} // namespace sarnik
