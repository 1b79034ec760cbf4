#pragma once

// The text report of an export as the export panel shows it. The file keeps
// its header labels, option words, places and dates in English, so that the
// report pages and other programs read it in any language; the panel says them
// in the interface's language, with its numbers and its date form, as its other
// texts and dates are. The file itself is never changed.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The report's text with its header, its options and result, the places of its omission
    lines and plugin lines and its dates in the interface's language. Lines it does not know
    stay as they are. */
juce::String shownExportReportText (const juce::String& reportText);

/** A date and time as the report file writes it ("2 Jan 2027 12:48:26am", the month also as
    the interface's translation names it) in the interface's date form; other texts unchanged. */
juce::String shownReportDate (const juce::String& reportDate);
} // namespace sarnik
