#pragma once

// What the action that shows a file in the system's file browser is called here.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** Translated: "Show in Explorer" on Windows, "Show in Finder" on macOS, "Show in folder" elsewhere. */
juce::String revealInFileBrowserLabel();
/** The same in English, for tables whose names are translated where they are shown. */
const char* revealInFileBrowserText();
} // namespace sarnik
