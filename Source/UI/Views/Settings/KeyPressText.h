#pragma once

// The bridge between the framework's key presses and the commands' plain keys.

#include "App/Commands/CommandKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{
/** The key as the commands know it; none for a press that names no key. */
std::optional<CommandKey> commandKeyFrom (const juce::KeyPress& key);
/** The text on a key cap in the interface language ("Strg + Umschalt + P", "Leertaste"). */
juce::String keyCapText (const CommandKey& key);
} // namespace sarnik
