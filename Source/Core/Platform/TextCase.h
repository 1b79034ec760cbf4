#pragma once

// Labels drawn in capitals. The framework's upper case goes through the C
// library, which in the program's "C" locale knows ASCII only and leaves
// "Vollständig" as "VOLLSTäNDIG"; this one takes the whole Unicode upper case
// from the generated table, the German sharp s becoming SS.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The text in capitals, as Unicode's full upper case writes it in any language. */
juce::String upperCaseText (const juce::String& text);
} // namespace sarnik
