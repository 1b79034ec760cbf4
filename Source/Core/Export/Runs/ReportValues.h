#pragma once

// Every value a text report prints (names, paths, notices, messages) goes
// through here first. The reports are read back line by line and field by
// field, so a value must not break a line or carry a separator of its own.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Control characters (C0 but the tab, DEL and C1), the line and paragraph
    separators and the bidirectional controls become spaces, as file names turn
    them into "_" (isNameControl), and every " | ", the reports' field separator,
    becomes " - ". */
juce::String reportValue (const juce::String& text);

/** reportValue, and " @ ", which sets a location apart, becomes " - " as well. */
juce::String reportLocationValue (const juce::String& text);

/** reportValue without leading blanks, for a value that begins a line: an
    indented line means something else to the reader. */
juce::String reportLineStartValue (const juce::String& text);

} // namespace sarnik
