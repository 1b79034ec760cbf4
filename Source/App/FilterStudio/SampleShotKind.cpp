/*
 * Decides between loop and one-shot by trying a fixed series of tests and stopping at the first
 * that answers. The words of the file name are graded first. Then come the tempo against the
 * length, a weak one-shot word, a short length, and finally the folder names, graded by the same
 * word function. The verdict carries both the kind and the test that gave it, and an empty verdict
 * means undecided.
 */
#include "App/FilterStudio/SampleShotKind.h"

#include "Core/Analysis/Music/NameWords.h"

#include <cmath>
#include <vector>

namespace sarnik
{
namespace
{
bool isOneOf (const std::string& word, std::initializer_list<std::string_view> list)
{
    for (const auto item : list)
        if (word == item)
            return true;
    return false;
}

/** A note name ("c", "f", "cs", "eb") and then exactly one octave digit. */
bool isNoteAndOctave (const std::string& note, const std::string& octave)
{
    // The size test comes first so that note[0] is never read from an empty word.
    const bool noteName = (note.size() == 1 || note.size() == 2) && note[0] >= 'a' && note[0] <= 'g' &&
                          (note.size() == 1 || note[1] == 's' || note[1] == 'b');
    return noteName && octave.size() == 1 && octave[0] >= '0' && octave[0] <= '9';
}

std::vector<std::string> pathComponents (const std::string& path)
{
    // Starts with one empty part, so the result is never empty and back() is valid for any path.
    // "a/b.wav" gives "a" and "b.wav".
    std::vector<std::string> parts (1);
    for (const char c : path)
    {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

ShotVerdict verdictOf (const char* kind, const char* source)
{
    return {kind, source};
}
} // namespace

int shotWordsOfName (std::string_view name)
{
    const auto words = nameWords (name);
    int result = noShotWord;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];
        if (isOneOf (word, {"loop", "loops", "drumloop", "drumloops"}))
        {
            // The words "loop", "c", "3" end the scan at once, whatever was found before them.
            if (i + 2 < words.size() && isNoteAndOctave (words[i + 1], words[i + 2]))
                return pitchedLoopWords;
            result = loopWord;
        }
        else if (isOneOf (word, {"oneshot", "oneshots", "shots", "hits"}))
        {
            // A one-shot word may raise nothing or a weak word to strong, but never replaces a
            // loop word.
            if (result == noShotWord || result == weakOneShotWord)
                result = oneShotWord;
        }
        else if (isOneOf (word, {"shot", "hit"}))
        {
            // "one shot" is strong and a lone "hit" is weak. A later "one shot" still raises an
            // earlier weak word.
            const bool afterOne = i > 0 && words[i - 1] == "one";
            if (result == noShotWord)
                result = afterOne ? oneShotWord : weakOneShotWord;
            else if (result == weakOneShotWord && afterOne)
                result = oneShotWord;
        }
    }
    return result;
}

ShotVerdict shotVerdict (int words, const std::string& source)
{
    // A weak word counts in full here, so a folder named "hits" and one named "hit" give the same
    // verdict.
    if (words == loopWord)
        return {"loop", source};
    if (words == oneShotWord || words == weakOneShotWord)
        return {"oneshot", source};
    return {};
}

ShotVerdict sampleShotKind (const ShotFacts& facts)
{
    const auto parts = pathComponents (facts.path);
    const auto& fileName = parts.back();
    // Only the last extension is cut, and a name that merely starts with a dot stays whole.
    const auto dot = fileName.find_last_of ('.');
    const auto stem = dot != std::string::npos && dot > 0 ? fileName.substr (0, dot) : fileName;

    const int words = shotWordsOfName (stem);
    // A pitched loop name ends the decision here; neither length nor folders are asked.
    if (words == pitchedLoopWords)
        return {};
    if (words == loopWord || words == oneShotWord)
        return shotVerdict (words, "file_name");

    // Comparisons with an unknown or not-a-number value fail, so their rule does not apply.
    if (facts.tempo.has_value() && facts.duration.has_value())
    {
        // Four seconds at 120 BPM are 8 beats, so 2 bars of four. The tolerance is 3 percent, here
        // 0.24 beats: 8.2 beats pass and 8.4 do not.
        const double beats = *facts.duration * *facts.tempo / 60.0;
        const double bars = std::round (beats * 0.25);
        if (bars >= 1 && std::abs (beats - bars * 4) <= bars * 4 * 0.03)
            return verdictOf ("loop", "tempo_length");
    }
    // Tested after the tempo, so a name with "hit" whose length fills whole bars is still a loop.
    if (words == weakOneShotWord)
        return verdictOf ("oneshot", "file_name");
    // An analysed sample is judged by its audible part alone. When that is unknown, the file
    // length is not used instead.
    if (facts.analysed)
    {
        if (facts.audible.has_value() && *facts.audible < 1.0)
            return verdictOf ("oneshot", "audible_length");
    }
    else if (facts.duration.has_value() && *facts.duration < 1.0)
    {
        return verdictOf ("oneshot", "file_length");
    }

    // Starts past the file name and goes from the innermost folder outwards.
    for (auto folder = parts.rbegin() + 1; folder != parts.rend(); ++folder)
    {
        const int folderWords = shotWordsOfName (*folder);
        if (folderWords == noShotWord)
            continue;
        // The nearest folder with any shot word decides, even when a pitched loop name there makes
        // the verdict empty.
        return shotVerdict (folderWords, "folder_path");
    }
    return {};
}

} // namespace sarnik
