#pragma once

// What every HTML page the program writes shares: the escaping of each text
// that goes into a page, and the one style sheet of the reports and lists.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The text with "&", "<", ">", the double quote and the apostrophe written as entities. */
juce::String htmlEscape (const juce::String& text);

/** The shared style element of the generated pages: dark by default, light under
    prefers-color-scheme, plain for print; classes page, meta, section, tiles, tile, n, label. */
juce::String reportStyleSheet();

} // namespace sarnik
