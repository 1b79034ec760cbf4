#include "UI/Views/Settings/KeyPressText.h"

namespace sarnik
{
std::optional<CommandKey> commandKeyFrom (const juce::KeyPress& key)
{
    if (!key.isValid())
        return std::nullopt;
    return parseKeyDescription (key.getTextDescription());
}

juce::String keyCapText (const CommandKey& key)
{
    return keyText (key, TRANS ("Space"));
}
} // namespace sarnik
