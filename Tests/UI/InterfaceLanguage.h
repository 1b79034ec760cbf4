#pragma once

// The interface's language for the length of a test, as the window applies it.

#include "App/Shell/UiLanguage.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
/** The language and its typeface as the window applies them; English again when it goes. */
struct InterfaceLanguage
{
    explicit InterfaceLanguage (const juce::String& code) { useInterfaceTypefaceFor (applyUiLanguage (code, "en")); }
    ~InterfaceLanguage() { useInterfaceTypefaceFor (applyUiLanguage ("en", "en")); }
    InterfaceLanguage (const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator= (const InterfaceLanguage&) = delete;
};
} // namespace sarnik
