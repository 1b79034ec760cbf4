/*
 * Looks up the word with its context, with the plain word's translation as fallback.
 */
#include "Core/Platform/TranslateInContext.h"

namespace sarnik
{
juce::String translateInContext (const juce::String& text, const juce::String& context)
{
    return juce::translate (text + " (" + context + ")", juce::translate (text));
}
} // namespace sarnik
