#pragma once

// Turns the bytes of a Live set file into its element tree: gzip-compressed
// XML for Live 8 and later. The root's name and content are the converter's
// concern, not the loader's.

#include "Core/Document/ImportFindings.h"
#include "Core/Document/XmlNode.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace sarnik
{

/** The document, or none with `error` set ("Nicht entpackbar: " or "Kein
    lesbares XML: " and the reason). `findings` and `oldFormat` receive what a
    conversion of the old binary format reports; left untouched otherwise. */
std::optional<XmlNode> loadAbletonSetDocument (const void* bytes, std::size_t size, juce::String& error,
                                               std::vector<ImportFinding>& findings, bool& oldFormat);

} // namespace sarnik
