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

bool isFlat (juce::juce_wchar c)
{
    return c == 'b' || c == 0x266d;
}

/** German and Polish name B "H", B flat "B", and write the tonic of a minor key small. */
bool usesGermanNoteLetters()
{
    const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    if (mappings == nullptr)
        return false;
    const auto language = mappings->getLanguageName();
    return language.equalsIgnoreCase ("German") || language.equalsIgnoreCase ("Polish");
}

juce::String tonicInLetters (const juce::String& tonic, bool german)
{
    if (!german || tonic[0] != 'B')
        return tonic;
    if (tonic.length() == 2 && isFlat (tonic[1]))
        return "B";
    return "H" + tonic.substring (1);
}
} // namespace

juce::String noteDisplayText (const juce::String& stored)
{
    if (tonicLength (stored) != stored.length())
        return stored;
    return tonicInLetters (stored, usesGermanNoteLetters());
}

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
    const bool german = usesGermanNoteLetters();
    auto tonic = tonicInLetters (stored.substring (0, tonicEnd), german);
    if (german && minor)
        tonic = tonic.substring (0, 1).toLowerCase() + tonic.substring (1);
    const auto mode = major ? TRANS ("NOTE major") : TRANS ("NOTE minor");
    return mode.replace ("NOTE", tonic) + suffix;
}
} // namespace sarnik
