#include "UI/Views/Settings/KeyPressText.h"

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
/** The words of the key caps in the interface language; other keys keep their letter. */
juce::String capWord (const juce::String& word)
{
    const std::pair<const char*, juce::String> words[] = {
        {"spacebar", TRANS ("Space")},
        {"ctrl", TRANS ("ctrl")},
        {"shift", TRANS ("shift")},
        {"alt", TRANS ("alt")},
        {"return", TRANS ("return")},
        {"backspace", TRANS ("backspace")},
        {"cursor left", TRANS ("cursor left")},
        {"cursor right", TRANS ("cursor right")},
        {"cursor up", TRANS ("cursor up")},
        {"cursor down", TRANS ("cursor down")},
        {"page up", TRANS ("page up")},
        {"page down", TRANS ("page down")},
        {"home", TRANS ("home")},
        {"end", TRANS ("end")},
        {"delete", TRANS ("delete")},
        {"insert", TRANS ("insert")},
        {"tab", TRANS ("tab")},
        {"play", TRANS ("play")},
        {"stop", TRANS ("stop")},
        {"fast forward", TRANS ("fast forward")},
        {"rewind", TRANS ("rewind")},
    };
    for (const auto& [english, shown] : words)
        if (word == english)
            return shown;
    return word;
}
} // namespace

juce::String keyCapText (const CommandKey& key)
{
    return keyText (key, capWord);
}
} // namespace sarnik
