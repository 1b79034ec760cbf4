#pragma once

// Turns the bytes of a Live set file into its element tree: gzip-compressed
// XML for Live 8 and later, the binary format of Live 5 to 7 converted into the
// same tree. The root's name and content are the converter's concern.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace sarnik
{

/** The document, or none with `error` set ("Nicht entpackbar: ", "Kein
    lesbares XML: " or "Ableton nicht umwandelbar: altes Binaerformat: " and the
    reason). `oldFormat` is set for a binary set; `findings` receive what its
    conversion reports and are left untouched otherwise. */
std::optional<XmlNode> loadAbletonSetDocument (const void* bytes, std::size_t size, juce::String& error,
                                               std::vector<ImportFinding>& findings, bool& oldFormat);

} // namespace sarnik
