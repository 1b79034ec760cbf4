/*
 * Turns a framework key press into the commands' key by parsing the press's text description, and
 * turns such a key into key cap text by handing keyText a function that translates single words.
 */
#include "UI/Views/Settings/KeyPressText.h"

#include "Core/Platform/TranslateInContext.h"

namespace sarnik
{
std::optional<CommandKey> commandKeyFrom (const juce::KeyPress& key)
{
    if (!key.isValid())
        return std::nullopt;
    return parseKeyDescription (key.getTextDescription());
}

namespace
{
/** The words of the key caps in the interface language, in English as the platform names the
    keys ("Ctrl", "Down"); other keys keep their letter. */
juce::String capWord (const juce::String& word)
{
    // Matches are exact and in lower case, as in "cursor left". The table is built anew on each
    // call, so its words follow the language in force at that moment; a static table would keep
    // those of the first call.
    const std::pair<const char*, juce::String> words[] = {
        {"spacebar", TRANS ("Space")},
        {"ctrl", TRANS ("Ctrl")},
        {"shift", TRANS ("Shift")},
        {"alt", TRANS ("Alt")},
        {"return", TRANS ("Return")},
        {"backspace", TRANS ("Backspace")},
        {"cursor left", TRANS ("Left")},
        {"cursor right", TRANS ("Right")},
        {"cursor up", TRANS ("Up")},
        {"cursor down", TRANS ("Down")},
        {"page up", TRANS ("Page Up")},
        {"page down", TRANS ("Page Down")},
        {"home", TRANS ("Home")},
        {"end", TRANS ("End")},
        {"delete", translateInContext ("Delete", "key")},
        {"insert", TRANS ("Insert")},
        {"tab", TRANS ("Tab")},
        {"play", translateInContext ("Play", "key")},
        {"stop", translateInContext ("Stop", "key")},
        {"fast forward", TRANS ("Fast Forward")},
        {"rewind", TRANS ("Rewind")},
    };
    for (const auto& [english, shown] : words)
        if (word == english)
            return shown;
    // A word without an entry comes back unchanged, so "P" stays "P".
    return word;
}
} // namespace

juce::String keyCapText (const CommandKey& key)
{
    return keyText (key, capWord);
}
} // namespace sarnik
