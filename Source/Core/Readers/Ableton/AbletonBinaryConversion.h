#pragma once

// Conversion of the binary Live sets of Live 5 to 7 into the element tree of
// a later XML set. The parser gives the old layout; the fix-ups here reshape
// the parts that the Live set converter reads differently (player tracks,
// send tracks, the master chain, default automation events, Audio Unit info,
// clip denominators) and report what the old format cannot carry over.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct BinarySetResult
{
    /** The "Ableton" root with its one "LiveSet" child, after the fix-ups. */
    std::optional<XmlNode> document;
    /** In the order found; empty when the parse failed. */
    std::vector<ImportFinding> findings;
    /** The parser's message; empty on success. */
    std::string error;
};

/** Parses and converts a whole binary set; never throws for bad input. */
BinarySetResult convertAbletonBinarySet (const void* bytes, std::size_t size);

/** Reshapes a parsed "LiveSet" element in place and appends its findings. */
void fixOldLiveSet (XmlNode& liveSet, std::vector<ImportFinding>& findings);

/** An element with the single attribute "Value", no children and no text. */
XmlNode makeValueNode (std::string name, std::string value);

} // namespace sarnik
