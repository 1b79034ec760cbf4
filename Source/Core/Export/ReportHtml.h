#pragma once

// What every HTML page the program writes shares: the escaping of each text
// that goes into a page, and the one style sheet of the reports and lists.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The text with "&", "<", ">", the double quote and the apostrophe written as entities. */
juce::String htmlEscape (const juce::String& text);

/** The shared style element of the generated pages: dark by default, light under
    prefers-color-scheme, plain for print. Classes: page, head, mark (warn), meta,
    section, tiles, tile (ok, warn, zero), n, label, detail, split, legend, notice,
    small-counts, chip, path, kv, batch-tiles, the tables batch and list with their
    cells name, file and proj and rows group, pill (ok, gaps, failed, pending) and
    reason (total, empty); also details, summary and links. */
juce::String reportStyleSheet();

} // namespace sarnik
