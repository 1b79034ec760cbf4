#pragma once

// The user text of a stored reason: the reason columns of the analysis
// tables, the reasons of known values and what the import and analysis steps
// write. Some reasons are English sentences, some German codes; more specific
// mappers (file-name reasons, note pictures) handle their own codes first and
// hand every other reason here.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace sarnik
{

/** The display text of a reason: "Calculation is not recorded" for a
    "Rechenweg NAME nicht vermerkt" reason, the table's text, "the calculation
    failed" for "fehler: ...", "file not readable: PATH" for "Datei nicht
    lesbar: PATH", importErrorText for a reader's error, a text of its own
    for every "nicht_unterstuetzt: ..." code, the user text of a reader's
    refusal (readerRefusalText), otherwise the reason unchanged and
    untranslated. */
juce::String calcReasonText (std::string_view reason);

/** As calcReasonText, with the texts for a key calculation ("tonart...")
    that failed or found a single pitch class, and for a bare "fehler". */
juce::String keyCalcReasonText (std::string_view calcName, std::string_view reason);

/** True for the reason a loader writes when a calculation has no row in the
    project's list: "Rechenweg ", a calculation with its version, " nicht vermerkt". */
bool isCalcNotRecordedReason (std::string_view reason);

/** Translated, with each placeholder replaced afterwards. */
juce::String translatedWith (const juce::String& text, const juce::String& placeholder, const juce::String& value);

} // namespace sarnik
