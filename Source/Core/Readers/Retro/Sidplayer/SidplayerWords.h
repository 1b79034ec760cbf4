#pragma once

// The words of a Sidplayer voice and their expansion into play order. A word
// is two bytes: the first selects its kind, the second is its operand. Phrase
// definitions play their body where they stand and may be called later,
// counted repeats play their body again, and the halt word ends the voice;
// the phrase scan of one pass finds where each definition ends and which
// phrases may be called. The expansion is bounded: a depth of 5, 1,000,000
// words appended per voice, and 10,000,000 words visited, so that repeats
// nested through bodies that append nothing cannot hold the scan.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace sarnik
{

struct SidplayerWord
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

using SidplayerWords = std::vector<SidplayerWord>;

inline bool isSidplayerHalt (SidplayerWord word)
{
    return word.first == 0x01 && word.second == 0x4F;
}

/** The phrase number of a definition or call: 0 to 7, or 16 to 23 with bit 7 of the operand. */
inline int sidplayerPhraseNumber (std::uint8_t operand)
{
    const int low = (operand >> 4) & 7;
    return (operand & 0x80) != 0 ? 16 + low : low;
}

struct PhraseEntry
{
    std::size_t voice = 0;
    std::size_t firstWord = 0;
    /** Exclusive: the index of the phrase end. */
    std::size_t endWord = 0;
    bool blocked = false;
};

using PhraseTable = std::map<int, PhraseEntry>;

/** What the phrase scan of one pass finds. */
struct PhraseScan
{
    /** Per voice, per word: the end index of a definition word (the word count when it has none). */
    std::vector<std::vector<std::size_t>> endIndex;
    /** Per voice, per word: the phrase number a redefinable phrase's definition records, or -1. */
    std::vector<std::vector<int>> recordedNumber;
    PhraseTable table;
};

PhraseScan scanSidplayerPhrases (const std::vector<SidplayerWords>& voices, const std::vector<bool>& usable);

struct SidplayerExpansion
{
    SidplayerWords words;
    /** The halt word was reached. */
    bool halt = false;
    bool fault = false;
    /** A repeat end with no repeat left, or a limit reached. */
    bool overrun = false;
};

/** The most words one voice's expansion appends, and visits. */
inline constexpr std::size_t sidplayerExpandedLimit = 1000000;
inline constexpr std::uint64_t sidplayerExpansionSteps = 10000000;

/** The voice's words in play order; on a fault the words appended before it. */
SidplayerExpansion expandSidplayerVoice (std::size_t voice, const std::vector<SidplayerWords>& voices,
                                         const PhraseScan& scan);

} // namespace sarnik
