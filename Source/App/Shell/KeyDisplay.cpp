#include "App/Shell/KeyDisplay.h"

namespace sarnik
{
namespace
{
int tonicLength (const juce::String& text)
{
    if (text.isEmpty() || text[0] < 'A' || text[0] > 'G')
        return 0;
    const auto accidental = text[1];
    return accidental == '#' || accidental == 'b' || accidental == 0x266f || accidental == 0x266d ? 2 : 1;
}
} // namespace

juce::String keyDisplayText (const juce::String& stored)
{
    const int tonicEnd = tonicLength (stored);
    if (tonicEnd == 0)
        return stored;
    const auto rest = stored.substring (tonicEnd);
    const bool major = rest.startsWith (" major"), minor = rest.startsWith (" minor");
    if (! major && ! minor)
        return stored;
    // Only a whole word: "C majority" is no key.
    const auto suffix = rest.substring (6);
    if (suffix.isNotEmpty() && ! suffix.startsWithChar (' '))
        return stored;
    const auto mode = major ? TRANS ("NOTE major") : TRANS ("NOTE minor");
    return mode.replace ("NOTE", stored.substring (0, tonicEnd)) + suffix;
}
} // namespace sarnik
