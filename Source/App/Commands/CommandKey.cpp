/*
 * Turns key descriptions into CommandKey values and back. parseKeyDescription strips the modifier
 * words and lets canonicalKey bring the remaining word to one fixed spelling; keyDescription and
 * keyText build text from that form, the first for reading back, the second for display. The fixed
 * spelling matters because CommandKey compares its key text exactly.
 */
#include "App/Commands/CommandKey.h"

#include <algorithm>
#include <iterator>

namespace sarnik
{
namespace
{
// The framework's names of the keys that are not one character.
const char* const namedKeys[] = {"spacebar", "return",    "escape", "backspace", "cursor left",  "cursor right",
                                 "cursor up", "cursor down", "page up", "page down", "home",        "end",
                                 "delete",   "insert",     "tab",    "play",      "stop",         "fast forward",
                                 "rewind"};

struct ModifierWord
{
    const char* word;
    int flag;
};
// Several spellings map to one flag, but modifierPrefix writes only "ctrl", "shift" and "alt".
const ModifierWord modifierWords[] = {{"ctrl", CommandKey::ctrl},   {"control", CommandKey::ctrl},
                                      {"ctl", CommandKey::ctrl},    {"shift", CommandKey::shift},
                                      {"shft", CommandKey::shift},  {"alt", CommandKey::alt},
                                      {"option", CommandKey::alt}};

// The order is fixed, so "shift+ctrl+p" comes back as "ctrl + shift + P" however it was typed.
juce::String modifierPrefix (int modifiers)
{
    juce::String text;
    if ((modifiers & CommandKey::ctrl) != 0)
        text << "ctrl + ";
    if ((modifiers & CommandKey::shift) != 0)
        text << "shift + ";
    if ((modifiers & CommandKey::alt) != 0)
        text << "alt + ";
    return text;
}

/** The canonical name of a key word, or empty when it names no key. */
juce::String canonicalKey (const juce::String& word)
{
    for (const auto* name : namedKeys)
        if (word.equalsIgnoreCase (name))
            return name;
    if (word.length() >= 2 && word.length() <= 3 && (word[0] == 'F' || word[0] == 'f')
        && word.substring (1).containsOnly ("0123456789"))
    {
        // Going through the number drops a leading zero: "f04" becomes "F4", while "F0" and "F36"
        // name no key.
        const int n = word.substring (1).getIntValue();
        if (n >= 1 && n <= 35)
            return "F" + juce::String (n);
    }
    if (word.startsWithIgnoreCase ("numpad ") && word.length() > 7)
        return "numpad " + word.substring (7).toLowerCase();
    // Codes up to 32 are left out, so a bare space or control character is no key; the space bar
    // has to be written as "spacebar".
    if (word.length() == 1 && word[0] > 32)
        return word.toUpperCase();
    return {};
}
} // namespace

juce::String keyDescription (const CommandKey& key)
{
    return modifierPrefix (key.modifiers) + key.key;
}

std::optional<CommandKey> parseKeyDescription (const juce::String& text)
{
    CommandKey key;
    auto rest = text.trim();
    // Modifier words come first, each followed by "+"; the key is what remains, which may
    // itself be "+".
    for (;;)
    {
        const int plus = rest.indexOfChar ('+');
        // A plus at the very start or end belongs to the key. "ctrl + +" loses its modifier in the
        // first round, then the remaining "+" sits at index 0 and stops the second; "numpad +"
        // stops at once.
        if (plus <= 0 || plus == rest.length() - 1)
            break;
        const auto word = rest.substring (0, plus).trim();
        int flag = 0;
        for (const auto& modifier : modifierWords)
            if (word.equalsIgnoreCase (modifier.word))
                flag = modifier.flag;
        // A word that is no modifier leaves the text whole, so "a + b" reaches canonicalKey in one
        // piece and is refused there.
        if (flag == 0)
            break;
        key.modifiers |= flag;
        rest = rest.substring (plus + 1).trim();
    }
    key.key = canonicalKey (rest);
    if (!key.isValid())
        return std::nullopt;
    return key;
}

juce::String keyText (const CommandKey& key, const std::function<juce::String (const juce::String&)>& shownWord)
{
    juce::String text;
    for (const auto& [flag, word] :
         {std::pair{(int)CommandKey::ctrl, "ctrl"}, {(int)CommandKey::shift, "shift"}, {(int)CommandKey::alt, "alt"}})
        if ((key.modifiers & flag) != 0)
            text << shownWord (word) << " + ";
    // Escape skips shownWord, so its cap text is the same whatever that function returns.
    if (key.key == "escape")
        return text + "Esc";
    const bool named = std::find_if (std::begin (namedKeys), std::end (namedKeys),
                                     [&] (const char* name) { return key.key == name; }) != std::end (namedKeys);
    return text + (named ? shownWord (key.key) : key.key);
}
} // namespace sarnik
