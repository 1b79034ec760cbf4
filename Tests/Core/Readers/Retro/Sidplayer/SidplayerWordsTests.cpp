// The expansion of Sidplayer voices into play order: phrases played where
// they are defined and where they are called, redefinable and blocked
// phrases, counted repeats, and the limits of depth and of the work done.

#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerWords.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sarnik
{
namespace
{
using namespace retrotest;

/** "N" per note, "R" per rest, "H" for the halt word, "?" for any other. */
std::string played (const SidplayerWords& words)
{
    std::string out;
    // A word whose low two bits of the first byte are clear is a note or a rest, and the low three
    // bits of the second byte, its letter, tell which. quarterC() is { 0x10, 0x19 }: 0x10 & 3 is 0
    // and 0x19 & 7 is 1, so "N". rest (4) is { 0x10, 0 }, so "R". The table expects no "?", so a
    // define, call or repeat word left in the expansion fails its case.
    for (const auto& w : words)
        out += (w.first & 3) == 0 ? ((w.second & 7) != 0 ? 'N' : 'R') : isSidplayerHalt (w) ? 'H' : '?';
    return out;
}

// The order of the fields matters, as the table and expand() fill them by position. In the table
// overrun comes only together with fault, while a phrase that cannot be called or is nested too
// deep gives fault alone.
struct Expanded
{
    std::string words;
    bool fault;
    bool overrun;
};

// The scan takes in all the voices before one is expanded, because a call may name a phrase that
// another voice defines. which is an index from 0 and must lie below voices.size().
Expanded expand (const std::vector<Voice>& voices, std::size_t which = 0)
{
    const std::vector<bool> usable (voices.size(), true);
    const auto scan = scanSidplayerPhrases (voices, usable);
    const auto expansion = expandSidplayerVoice (which, voices, scan);
    return { played (expansion.words), expansion.fault, expansion.overrun };
}

TEST (SidplayerWords, phrasesRepeatsAndTheirFailures)
{
    // A note and a rest serve as bodies so that the result shows which definition of a phrase was
    // played.
    const auto Q = quarterC();
    const auto R = rest (4);
    // Words appended before a fault stay in the result. The phrase that calls itself plays its
    // body at the definition and in four calls inside it, five "N", and faults on the next call.
    // Six nested definitions fault before the innermost note, so their text is empty.
    const struct
    {
        const char* what;
        std::vector<Voice> voices;
        Expanded expected;
    } cases[] = {
        { "a body plays where defined and at each call", { { define (3), Q, phraseEnd(), call (3), call (3), halt() } },
          { "NNNH", false, false } },
        { "a single definition in another voice, called before it", { { call (5), halt() }, { define (5), Q, phraseEnd(), halt() } },
          { "NH", false, false } },
        { "a redefinable phrase follows its latest definition",
          { { define (2), Q, phraseEnd(), call (2), define (2), R, phraseEnd(), call (2), halt() } },
          { "NNRRH", false, false } },
        { "a call before the first of two definitions fails",
          { { call (2), define (2), Q, phraseEnd(), define (2), R, phraseEnd(), halt() } }, { "", true, false } },
        { "a redefinable phrase is not called from another voice",
          { { call (2), halt() }, { define (2), Q, phraseEnd(), define (2), R, phraseEnd(), halt() } },
          { "", true, false } },
        { "definitions in two voices block the phrase",
          { { define (4), Q, phraseEnd(), call (4), halt() }, { define (4), Q, phraseEnd(), halt() } }, { "N", true, false } },
        { "a definition inside a repeat blocks the phrase",
          { { define (4), Q, phraseEnd(), repeatStart (1), define (4), R, phraseEnd(), repeatEnd(), call (4), halt() } },
          { "NR", true, false } },
        { "a repeat of 2 plays twice", { { repeatStart (2), Q, R, repeatEnd(), halt() } }, { "NRNRH", false, false } },
        { "a repeat of 0 ends at its repeat end", { { repeatStart (0), Q, repeatEnd(), halt() } }, { "N", true, true } },
        { "a repeat end without a start", { { Q, repeatEnd(), halt() } }, { "N", true, true } },
        { "a repeat end in a body without a start there",
          { { repeatStart (2), define (1), Q, repeatEnd(), phraseEnd(), repeatEnd(), halt() } }, { "N", true, true } },
        { "six nested definitions fail on depth",
          { { define (1), define (2), define (3), define (4), define (5), define (6), Q, phraseEnd(), phraseEnd(),
              phraseEnd(), phraseEnd(), phraseEnd(), phraseEnd(), halt() } },
          { "", true, false } },
        { "a phrase that calls itself fails on depth", { { define (1), Q, call (1), phraseEnd(), halt() } },
          { "NNNNN", true, false } },
        { "bit 7 with bits 4 to 6 clear is phrase 16", { { define (16), Q, phraseEnd(), { 0x01, 0x82 }, halt() } },
          { "NNH", false, false } },
        // The walk goes on behind a body that reached the halt word, and ends at a call that does.
        { "the halt word inside a body ends the voice only at its call",
          { { define (1), Q, halt(), phraseEnd(), R, call (1), R, halt() } }, { "NHRNH", false, false } },
    };
    for (const auto& c : cases)
    {
        const auto got = expand (c.voices);
        EXPECT_EQ (got.words, c.expected.words) << c.what;
        EXPECT_EQ (got.fault, c.expected.fault) << c.what;
        EXPECT_EQ (got.overrun, c.expected.overrun) << c.what;
    }
}

// As the list stays empty, a limit on its length could not end this walk; only a count of the
// steps can.
TEST (SidplayerWords, repeatsNestedThroughBodiesThatAppendNothingEndWithinTheStepLimit)
{
    // Six levels of 255 repeats, each level a phrase body around the next: about
    // 255^6 steps, and not one word appended.
    Voice voice;
    // Five bodies are as deep as nesting may go. A sixth would fault on depth, without the overrun
    // expected below.
    for (int level = 1; level <= 5; ++level)
    {
        voice.push_back (repeatStart (255));
        voice.push_back (define (level));
    }
    voice.push_back (repeatStart (255));
    voice.push_back (repeatEnd());
    // Each body closes before the repeat around it, since a repeat end must find its start within
    // the same body.
    for (int level = 1; level <= 5; ++level)
    {
        voice.push_back (phraseEnd());
        voice.push_back (repeatEnd());
    }
    voice.push_back (halt());

    // The time is only a ceiling for a slow walk; without a step limit expand() would practically
    // never return.
    const auto started = std::chrono::steady_clock::now();
    const auto got = expand ({ voice });
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE (got.fault);
    EXPECT_TRUE (got.overrun);
    EXPECT_LT (seconds, 10.0);
}

TEST (SidplayerWords, theExpandedListStopsAtItsLimit)
{
    // 255 × 255 × 20 notes through two nested bodies: above 1,000,000.
    Voice voice { repeatStart (255), define (1), repeatStart (255) };
    // The repeats make 65,025 passes, so 20 notes give 1,300,500 words; 15 would give 975,375 and
    // stay below the limit.
    for (int i = 0; i < 20; ++i)
        voice.push_back (quarterC());
    voice.insert (voice.end(), { repeatEnd(), phraseEnd(), repeatEnd(), halt() });
    const auto got = expand ({ voice });
    EXPECT_TRUE (got.fault);
    EXPECT_TRUE (got.overrun);
    // played() writes one character per word, so the length of the text is the length of the list:
    // filled to the limit and not one word beyond.
    EXPECT_EQ (got.words.size(), sidplayerExpandedLimit);
}

} // namespace
} // namespace sarnik
