#pragma once

// One key press of a command as plain data: the modifier flags and the key's name
// in the framework's own description words, so that the stored key texts read
// back in every build and the views can turn them into real key presses.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace sarnik
{
struct CommandKey
{
    /** The flags of the modifiers that count for commands. */
    enum Modifier
    {
        shift = 1,
        ctrl = 2,
        alt = 4
    };

    int modifiers = 0;
    /** "spacebar", "return", "cursor up", "F4", "A", "," ...: the key without modifiers. */
    juce::String key;

    bool operator== (const CommandKey& other) const { return modifiers == other.modifiers && key == other.key; }
    bool operator!= (const CommandKey& other) const { return !(*this == other); }
    bool isValid() const { return key.isNotEmpty(); }
};

/** The key as the framework describes it: "ctrl + shift + P", "spacebar", "ctrl + ,". */
juce::String keyDescription (const CommandKey& key);

/** Reads a description back (modifier words in any case and order, then the key);
    none for a text that names no key. Letters come back in upper case. */
std::optional<CommandKey> parseKeyDescription (const juce::String& text);

/** The text on a key cap: the description with "Esc" for the escape key, and each modifier
    word ("ctrl", "shift", "alt") and each named key ("spacebar", "cursor down", ...) as
    `shownWord` gives it, so that the caps can speak the interface language. */
juce::String keyText (const CommandKey& key, const std::function<juce::String (const juce::String&)>& shownWord);
} // namespace sarnik
