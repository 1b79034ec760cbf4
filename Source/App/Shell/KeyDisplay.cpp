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

/** A note by the letters of the language: German and Polish name B "H" and B flat "B"; a note
    name keeps its sign, as the workstations write notes. */
juce::String noteInLetters (const juce::String& note, bool german)
{
    if (!german || note[0] != 'B')
        return note;
    if (note.length() == 2 && isFlat (note[1]))
        return "B";
    return "H" + note.substring (1);
}

/** The tonic of a key (A-G with at most one sign) as German and Polish name keys: B is "H", a
    letter is raised by "is" and lowered by "es" ("Fis", "Des"), written "s" after A and E
    ("As", "Es"), and B flat is "B". */
juce::String tonicInLetters (const juce::String& tonic, bool german)
{
    if (!german)
        return tonic;
    const auto letter = tonic[0];
    const bool sharp = tonic.length() == 2 && ! isFlat (tonic[1]);
    const bool flat = tonic.length() == 2 && isFlat (tonic[1]);
    if (letter == 'B')
        return flat ? "B" : sharp ? "His" : "H";
    const auto name = juce::String::charToString (letter);
    if (sharp)
        return name + "is";
    if (flat)
        return name + (letter == 'A' || letter == 'E' ? "s" : "es");
    return name;
}

/** The pitch class of a letter, -1 for none: German letters make B the B flat and add H. */
int letterPitch (juce::juce_wchar letter, bool german)
{
    switch (letter)
    {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return german ? 10 : 11;
        case 'H': return german ? 11 : -1;
        default: return -1;
    }
}

/** The pitch class of a tonic as typed ("f#", "Eb", and in German letters "fis", "es", "h"). */
std::optional<int> typedTonic (const juce::String& tonic, bool german)
{
    if (tonic.isEmpty())
        return std::nullopt;
    const auto letter = juce::CharacterFunctions::toUpperCase (tonic[0]);
    const int pitch = letterPitch (letter, german);
    if (pitch < 0)
        return std::nullopt;
    const auto rest = tonic.substring (1).toLowerCase();
    int shift = 0;
    if (rest.isEmpty())
        shift = 0;
    else if (rest == "#" || rest == juce::String::charToString (0x266f))
        shift = 1;
    else if ((rest == "b" || rest == juce::String::charToString (0x266d)) && ! (german && letter == 'B'))
        shift = -1;
    // German and Polish names: "is" raises; "es" lowers, written "s" after A and E ("As", "Es").
    else if (german && rest == "is" && letter != 'B')
        shift = 1;
    else if (german && rest == "es" && letter != 'B' && letter != 'A' && letter != 'E')
        shift = -1;
    else if (german && rest == "s" && (letter == 'A' || letter == 'E'))
        shift = -1;
    else
        return std::nullopt;
    return (pitch + shift + 12) % 12;
}

/** The tonic between the two sides of a mode pattern ("NOTE-Dur"), when the text has them. */
std::optional<juce::String> tonicInPattern (const juce::String& text, const juce::String& pattern)
{
    const int at = pattern.indexOf ("NOTE");
    if (at < 0)
        return std::nullopt;
    const auto before = pattern.substring (0, at), after = pattern.substring (at + 4);
    if (text.length() <= before.length() + after.length() || ! text.startsWithIgnoreCase (before)
        || ! text.endsWithIgnoreCase (after))
        return std::nullopt;
    return text.substring (before.length(), text.length() - after.length());
}

std::optional<Key> keyInPatterns (const juce::String& text, const juce::String& majorPattern,
                                  const juce::String& minorPattern, bool german)
{
    for (const bool minor : {false, true})
        if (const auto tonic = tonicInPattern (text, minor ? minorPattern : majorPattern))
            if (const auto pitch = typedTonic (*tonic, german))
                return Key{*pitch, minor};
    return std::nullopt;
}

/** Keys are stored with sharps whatever their signature. German and Polish write a key of a
    black key's tonic as its signature names it: B-Dur, Es-Dur, As-Dur, Des-Dur and b-Moll, but
    Fis-Dur, cis-Moll, dis-Moll, fis-Moll and gis-Moll. */
juce::String keySpelling (const juce::String& tonic, bool minor, bool german)
{
    if (!german || tonic.length() != 2 || isFlat (tonic[1]))
        return tonic;
    const auto letter = tonic[0];
    const bool flatName = minor ? letter == 'A' : letter == 'C' || letter == 'D' || letter == 'G' || letter == 'A';
    if (!flatName)
        return tonic;
    const juce::juce_wchar above = letter == 'C' ? 'D' : letter == 'D' ? 'E' : letter == 'G' ? 'A' : 'B';
    return juce::String::charToString (above) + "b";
}
} // namespace

std::optional<Key> keyOfSearchText (const juce::String& typed)
{
    const auto text = typed.trim();
    if (const auto key = keyInPatterns (text, TRANS ("NOTE major"), TRANS ("NOTE minor"), usesGermanNoteLetters()))
        return key;
    return keyInPatterns (text, "NOTE major", "NOTE minor", false);
}

std::vector<juce::String> storedKeySpellings (Key key)
{
    std::vector<juce::String> spellings;
    const juce::String mode = key.minor ? " minor" : " major";
    const juce::String accidentals[] = {"", "#", "b", juce::String::charToString (0x266f),
                                        juce::String::charToString (0x266d)};
    const int shifts[] = {0, 1, -1, 1, -1};
    for (const char letter : {'C', 'D', 'E', 'F', 'G', 'A', 'B'})
        for (int i = 0; i < 5; ++i)
            if ((letterPitch ((juce::juce_wchar) letter, false) + shifts[i] + 12) % 12 == key.tonic)
                spellings.push_back (juce::String::charToString ((juce::juce_wchar) letter) + accidentals[i] + mode);
    return spellings;
}

juce::String noteDisplayText (const juce::String& stored)
{
    if (tonicLength (stored) != stored.length())
        return stored;
    return noteInLetters (stored, usesGermanNoteLetters());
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
    auto tonic = tonicInLetters (keySpelling (stored.substring (0, tonicEnd), minor, german), german);
    if (german && minor)
        tonic = tonic.substring (0, 1).toLowerCase() + tonic.substring (1);
    const auto mode = major ? TRANS ("NOTE major") : TRANS ("NOTE minor");
    return mode.replace ("NOTE", tonic) + suffix;
}
} // namespace sarnik
