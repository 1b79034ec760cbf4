#pragma once

// Numbers in the texts people read (reports, notices, progress, messages) are
// written through here, so that the interface can give them its language's form
// without the core knowing the language. Until a form is set they are plain
// ("1007", "0.79"). Files that programs read (CSV, JSON, project files, the log)
// never take these forms: they write their numbers themselves.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace sarnik
{
/** The forms the interface writes: a whole number, and a number with exactly so many decimals. */
struct ReadableNumberForms
{
    juce::String (*count) (std::int64_t) = nullptr;
    juce::String (*fixed) (double value, int decimals) = nullptr;
};

/** Sets the forms for every later text, on any thread; an empty function gives the plain form back. */
void setReadableNumberForms (ReadableNumberForms forms);

/** A whole number for a text people read: "1007" plain, "1.007" in a German interface. */
juce::String readableCount (std::int64_t count);

/** A number with exactly the given decimals for a text people read: "0.79", "0,79". */
juce::String readableFixed (double value, int decimals);

/** The value of a whole number as readableCount writes it in any language: digits, grouped by
    threes or not, with ",", ".", "'" or a (narrow) no-break space between the groups. None for
    any other text, a negative number or more than 15 digits. */
std::optional<std::int64_t> readableCountValue (const juce::String& text);
} // namespace sarnik
