/*
 * Turns the last part of a path into words and reads a key or a tempo out of them. Both readers
 * gather their matches in a set, so a value that is stated twice counts once and two different
 * values are refused. The key reader first gives up on a listed drum or noise word; the tempo
 * reader does not consult that list. The words are views into the caller's path text, which must
 * stay alive while they are used.
 */
#include "Core/Analysis/Music/NameKeyTempo.h"

#include "Core/Analysis/Music/RoleLabels.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{
namespace
{
/** Whole lower-case words that make a name unfit for a key: drum sounds and noises. */
const std::set<std::string_view, std::less<>>& drumAndNoiseWords()
{
    // The set holds views, not copies, so the text behind the word list has to live as long as the
    // program.
    static const std::set<std::string_view, std::less<>> words (keyRefusalWords().begin(), keyRefusalWords().end());
    return words;
}

/** The words of the file name after the last "/" or "\", as pieces of the
    path; none when that part is empty. */
std::optional<std::vector<std::string_view>> fileNameWords (std::string_view path)
{
    // A path that ends in a separator leaves an empty name, which both readers report as "fehler".
    const auto slash = path.find_last_of ("/\\");
    const auto name = slash == std::string_view::npos ? path : path.substr (slash + 1);
    if (name.empty())
        return std::nullopt;

    const auto forEachWord = [name] (auto&& take)
    {
        // The loop runs one step past the end so that the last word is closed too. "#" is no
        // separator, so "Pad_F#m.wav" gives "Pad", "F#m" and "wav".
        std::size_t start = 0;
        for (std::size_t i = 0; i <= name.size(); ++i)
        {
            if (i == name.size() || std::string_view (" ()-.[]_").find (name[i]) != std::string_view::npos)
            {
                if (i > start)
                    take (name.substr (start, i - start));
                start = i + 1;
            }
        }
    };

    // Counting first lets the list be allocated once. A name made only of separators gives an
    // empty list, not none, and so ends as not stated.
    std::size_t count = 0;
    forEachWord ([&count] (std::string_view) { ++count; });

    std::vector<std::string_view> words;
    words.reserve (count);
    forEachWord ([&words] (std::string_view word) { words.push_back (word); });
    return words;
}

std::string asciiLower (std::string_view text)
{
    std::string lower (text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return lower;
}

bool isModeWord (std::string_view word)
{
    return word == "maj" || word == "major" || word == "min" || word == "minor";
}

bool isMinorWord (std::string_view word)
{
    return word == "min" || word == "minor";
}

bool isNoteLetter (char c)
{
    return c >= 'a' && c <= 'g';
}

bool isAccidental (char c)
{
    return c == '#' || c == 'b';
}

/** A lower-case letter a..g, "#", "b" or 0 for none. */
std::string keyText (char letter, char accidental, bool minor)
{
    // Semitones above C, indexed from the letter a.
    static constexpr std::array<int, 7> letterPitch { 9, 11, 0, 2, 4, 5, 7 };
    static constexpr const char* sharpNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    int pitch = letterPitch[(std::size_t) (letter - 'a')];
    if (accidental == '#')
        ++pitch;
    else if (accidental == 'b')
        --pitch;

    // Wraps at the octave: "Cb" gives -1 and becomes 11 (B), "B#" gives 12 and becomes 0 (C).
    // Adding 12 first matters because % keeps the minus sign in C++.
    pitch = (pitch + 12) % 12;
    return std::string (sharpNames[pitch]) + (minor ? " minor" : " major");
}

std::optional<std::string> keyFromWord (std::string_view word)
{
    const auto lower = asciiLower (word);
    if (! lower.empty() && isNoteLetter (lower[0]))
    {
        // Taking "b" as a flat here costs nothing, since no mode word starts with it: "Bbmaj"
        // splits into b, b and "maj".
        const bool hasAccidental = lower.size() > 1 && isAccidental (lower[1]);
        const std::string_view rest = std::string_view (lower).substr (hasAccidental ? 2 : 1);
        if (isModeWord (rest))
            return keyText (lower[0], hasAccidental ? lower[1] : 0, isMinorWord (rest));
    }

    // Short minor, case-sensitive: "Cm", "F#m", "Bbm". "Am" alone is too often a plain word.
    if (word == "Am" || word.size() < 2 || word.size() > 3)
        return std::nullopt;
    if (word.front() < 'A' || word.front() > 'G' || word.back() != 'm')
        return std::nullopt;
    // The middle character must be an accidental, which keeps words such as "Dim" or "Gum" from
    // reading as keys.
    if (word.size() == 3 && ! isAccidental (word[1]))
        return std::nullopt;

    return keyText ((char) (word.front() - 'A' + 'a'), word.size() == 3 ? word[1] : 0, true);
}

// Reads a key split over two neighbouring words, in any letter case, such as "Bb" and "Maj".
std::optional<std::string> keyFromWordPair (std::string_view first, std::string_view second)
{
    const auto note = asciiLower (first);
    const auto mode = asciiLower (second);

    if (note.empty() || note.size() > 2 || ! isNoteLetter (note[0]) || (note.size() == 2 && ! isAccidental (note[1])))
        return std::nullopt;
    if (! isModeWord (mode))
        return std::nullopt;

    return keyText (note[0], note.size() == 2 ? note[1] : 0, isMinorWord (mode));
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** Two or three digits without a leading zero. */
std::optional<int> tempoDigits (std::string_view text)
{
    // The length limit also keeps the sum below from overflowing.
    if (text.size() < 2 || text.size() > 3 || text[0] == '0')
        return std::nullopt;

    int value = 0;
    for (const char c : text)
    {
        if (! isDigit (c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Values outside the range are dropped silently, so they never conflict with a valid tempo in the
// same name.
void addNameTempo (std::set<int>& tempos, int value)
{
    if (value >= 40 && value <= 220)
        tempos.insert (value);
}
} // namespace

KnownText keyFromName (std::string_view path)
{
    const auto words = fileNameWords (path);
    if (! words.has_value())
        return KnownText::unknown ("fehler");

    // One such word refuses the whole name, even when it also spells out a key.
    for (const auto& word : *words)
        if (drumAndNoiseWords().contains (asciiLower (word)))
            return KnownText::unknown ("schlagzeug_oder_geraeusch");

    std::set<std::string> keys;
    // Each word is tried alone and together with its successor, because "A" gives nothing until
    // "minor" follows.
    for (std::size_t i = 0; i < words->size(); ++i)
    {
        if (auto key = keyFromWord ((*words)[i]))
            keys.insert (std::move (*key));
        if (i + 1 < words->size())
            if (auto key = keyFromWordPair ((*words)[i], (*words)[i + 1]))
                keys.insert (std::move (*key));
    }

    // Keys are compared after flats became sharps, so "Db major" beside "C# major" is one key and
    // no conflict.
    if (keys.size() > 1)
        return KnownText::unknown ("mehrere_werte");
    if (keys.empty())
        return KnownText::unknown (notInNameReason);
    return KnownText::of (*keys.begin(), ValueOrigin::filename);
}

KnownInt32 tempoFromName (std::string_view path)
{
    const auto words = fileNameWords (path);
    if (! words.has_value())
        return KnownInt32::unknown ("fehler");

    std::set<int> tempos;
    for (std::size_t i = 0; i < words->size(); ++i)
    {
        const auto word = asciiLower ((*words)[i]);

        // Five or six characters are two or three digits plus "bpm".
        if ((word.size() == 5 || word.size() == 6) && word.ends_with ("bpm"))
        {
            if (const auto value = tempoDigits (std::string_view (word).substr (0, word.size() - 3)))
                addNameTempo (tempos, *value);
        }
        else if (const auto value = tempoDigits (word);
                 value.has_value() && i + 1 < words->size() && asciiLower ((*words)[i + 1]) == "bpm")
        {
            addNameTempo (tempos, *value);
        }
    }

    if (tempos.size() > 1)
        return KnownInt32::unknown ("mehrere_werte");
    if (tempos.empty())
        return KnownInt32::unknown (notInNameReason);
    return KnownInt32::of (*tempos.begin(), ValueOrigin::filename);
}

} // namespace sarnik
