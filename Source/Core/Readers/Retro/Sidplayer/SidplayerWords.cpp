/*
 * Turns the words of a voice into the sequence in which they play, in two passes. The scan pairs
 * phrase definitions with their ends on a stack and decides which phrase numbers can be called
 * from the start, which exist once their definition has been walked, and which are blocked. The
 * expansion then walks a voice recursively, one level deeper per definition body or call, and
 * starts from its own copy of the scanned table. The scan has to run first over the same voices,
 * since the walk indexes its arrays by voice and word.
 */
#include "Core/Readers/Retro/Sidplayer/SidplayerWords.h"

#include <algorithm>

namespace sarnik
{
namespace
{
bool isDefinition (SidplayerWord w)
{
    // The low four bits select the command and the upper four the phrase: 0x26 defines phrase 2,
    // and 0xA6, with bit 7 set, phrase 18.
    return w.first == 0x01 && (w.second & 0x0F) == 6;
}
bool isCall (SidplayerWord w)
{
    return w.first == 0x01 && (w.second & 0x0F) == 2;
}
bool isRepeatEnd (SidplayerWord w)
{
    return w.first == 0x01 && w.second == 0x0F;
}
bool isPhraseEnd (SidplayerWord w)
{
    return w.first == 0x01 && w.second == 0x2F;
}
bool isSectionSwitch (SidplayerWord w)
{
    return w.first == 0x01 && ((w.second & 0x0F) == 10 || (w.second & 0x0F) == 11);
}

class Expander
{
public:
    Expander (std::size_t voice, const std::vector<SidplayerWords>& voices, const PhraseScan& scan)
        : voices (voices), scan (scan), table (scan.table)
    {
        // A failed walk is a fault whatever its cause. A limit or a repeat end without a repeat
        // sets overrun as well, so a fault alone means too much depth or a call that found no
        // usable phrase.
        const auto& words = voices[voice];
        if (! walk (voice, 0, words.size(), 0))
            result.fault = true;
    }

    SidplayerExpansion result;

private:
    bool walk (std::size_t voice, std::size_t first, std::size_t end, int depth)
    {
        if (depth > 5)
            return false;
        const auto& words = voices[voice];
        const auto count = words.size();
        // Repeat state belongs to one walk, so a called phrase can repeat inside a repeat of its
        // caller. Within one walk a second repeat start replaces the count and start of the first.
        int repeats = 0;
        std::size_t loopStart = first;
        std::size_t i = first;
        while (i < end)
        {
            // Repeats nested through bodies that append nothing still visit words.
            if (++steps > sidplayerExpansionSteps)
            {
                result.overrun = true;
                return false;
            }
            const auto word = words[i];
            if (isDefinition (word))
            {
                const auto e = scan.endIndex[voice][i];
                const auto number = scan.recordedNumber[voice][i];
                // Recorded before the body is walked and again at later definitions of the number,
                // so a call uses the latest one reached.
                if (e != count && number >= 0)
                    table[number] = { voice, i + 1, e, false };
                // A definition without an end takes the rest of this range as its body, so nothing
                // is left to walk after it.
                if (e == count)
                    return walk (voice, i + 1, end, depth + 1);
                if (! walk (voice, i + 1, e, depth + 1))
                    return false;
                i = e + 1;
            }
            else if (isCall (word))
            {
                const auto found = table.find (sidplayerPhraseNumber (word.second));
                if (found == table.end() || found->second.blocked)
                    return false;
                const auto entry = found->second;
                if (! walk (entry.voice, entry.firstWord, entry.endWord, depth + 1))
                    return false;
                // The walk returns true after a halt as well, so the flag decides whether the
                // caller goes on.
                if (result.halt)
                    return true;
                ++i;
            }
            else if (isRepeatEnd (word))
            {
                if (repeats == 0)
                {
                    result.overrun = true;
                    return false;
                }
                --repeats;
                // The operand counts the plays in total: with 3 the count falls to 2, to 1 and to
                // 0, and the walk moves on after the third play.
                i = repeats > 0 ? loopStart : i + 1;
            }
            else if (word.first == 0x36)
            {
                repeats = word.second;
                loopStart = i + 1;
                ++i;
            }
            else
            {
                if (result.words.size() >= sidplayerExpandedLimit)
                {
                    result.overrun = true;
                    return false;
                }
                result.words.push_back (word);
                if (isSidplayerHalt (word))
                {
                    result.halt = true;
                    return true;
                }
                ++i;
            }
        }
        return true;
    }

    const std::vector<SidplayerWords>& voices;
    const PhraseScan& scan;
    // A copy, because the walk records redefinitions in it while the scan must stay unchanged for
    // other voices.
    PhraseTable table;
    std::uint64_t steps = 0;
};
} // namespace

PhraseScan scanSidplayerPhrases (const std::vector<SidplayerWords>& voices, const std::vector<bool>& usable)
{
    PhraseScan scan;
    struct Definition
    {
        std::size_t voice;
        bool topLevel;
    };
    std::map<int, std::vector<Definition>> definitions;
    scan.endIndex.resize (voices.size());
    scan.recordedNumber.resize (voices.size());

    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        const auto& words = voices[v];
        // The word count stands for no end, which is also what the words of an unusable voice
        // keep.
        scan.endIndex[v].assign (words.size(), words.size());
        scan.recordedNumber[v].assign (words.size(), -1);
        if (! usable[v])
            continue;
        struct Open
        {
            std::size_t index;
            bool topLevel;
        };
        std::vector<Open> stack;
        int excess = 0;
        bool section = false;
        bool repeating = false;
        for (std::size_t i = 0; i < words.size(); ++i)
        {
            const auto word = words[i];
            if (word.first == 0x36)
                repeating = true;
            else if (isRepeatEnd (word))
                repeating = false;
            else if (isSectionSwitch (word))
                section = ! section;
            else if (isDefinition (word))
            {
                // The stack holds at most five open definitions. Deeper ones are counted, so that
                // their ends are not paired with a definition further out.
                if (stack.size() == 5)
                    ++excess;
                else
                    stack.push_back ({ i, stack.empty() && ! section && ! repeating });
            }
            else if (isPhraseEnd (word))
            {
                if (excess > 0)
                    --excess;
                else if (! stack.empty())
                {
                    const auto open = stack.back();
                    stack.pop_back();
                    scan.endIndex[v][open.index] = i;
                    const int number = sidplayerPhraseNumber (words[open.index].second);
                    definitions[number].push_back ({ v, open.topLevel });
                    scan.table[number] = { v, open.index + 1, i, false };
                }
            }
        }
    }

    for (const auto& entry : definitions)
    {
        const int number = entry.first;
        const auto& found = entry.second;
        // A number defined once keeps its table entry, so it can be called before its definition
        // is walked and from another voice.
        if (found.size() < 2)
            continue;
        const bool oneVoice = std::all_of (found.begin(), found.end(),
                                           [&] (const Definition& d) { return d.voice == found.front().voice; });
        const bool topLevel = std::all_of (found.begin(), found.end(), [] (const Definition& d) { return d.topLevel; });
        if (oneVoice && topLevel)
        {
            // Redefinable: the phrase exists from the moment its definition is walked.
            scan.table.erase (number);
            for (std::size_t v = 0; v < voices.size(); ++v)
                if (usable[v])
                    for (std::size_t i = 0; i < voices[v].size(); ++i)
                        if (isDefinition (voices[v][i]) && sidplayerPhraseNumber (voices[v][i].second) == number)
                            scan.recordedNumber[v][i] = number;
        }
        else
            scan.table[number].blocked = true;
    }
    return scan;
}

SidplayerExpansion expandSidplayerVoice (std::size_t voice, const std::vector<SidplayerWords>& voices,
                                         const PhraseScan& scan)
{
    Expander expander (voice, voices, scan);
    return std::move (expander.result);
}

} // namespace sarnik
