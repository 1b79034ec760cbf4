/*
 * Checks how a name is cut into lower-case words and which words count as drum plug-ins. Literal
 * names go through nameWords and isDrumPluginWord, and word lists are compared whole, so the order
 * and number of words matter too.
 */
#include "Core/Analysis/Music/NameWords.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
struct SplitCase
{
    const char* name;
    std::vector<std::string> words;
};

TEST (NameWords, SplitsAtSeparatorsDigitEdgesAndCamelCase)
{
    const SplitCase cases[] = {
        { "KickDrum_01", { "kick", "drum", "01" } },
        { "HiHat", { "hi", "hat" } },
        { "808Bass", { "808", "bass" } },
        { "TR909", { "tr", "909" } },
        { "BASS", { "bass" } },
        { "aBC", { "a", "bc" } },
        { "Drum & Bass-Loop#2", { "drum", "bass", "loop", "2" } },
        { "Lead  Synth\t(dry)", { "lead", "synth", "dry" } },
        { "x1y22z", { "x", "1", "y", "22", "z" } },
        { "", {} },
        { " _-&# \n", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (nameWords (c.name), c.words) << c.name;
}

TEST (NameWords, BytesAboveAsciiPassUnchangedAndDoNotSplit)
{
    // "Fläche" and "FläcHe": the umlaut is neither letter nor digit, so an
    // upper-case letter after it starts no new word.
    EXPECT_EQ (nameWords ("Fl\xc3\xa4" "che"), (std::vector<std::string> { "fl\xc3\xa4" "che" }));
    // The literal is broken after \xa4 because C is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ (nameWords ("Fl\xc3\xa4" "Che"), (std::vector<std::string> { "fl\xc3\xa4" "che" }));
    EXPECT_EQ (nameWords ("\xc3\x84rger"), (std::vector<std::string> { "\xc3\x84rger" }));
    // Not valid UTF-8: still words, bytes kept as they are.
    EXPECT_EQ (nameWords ("a\xff" "7"), (std::vector<std::string> { "a\xff", "7" }));
}

TEST (NameWords, EmbeddedNulAndControlBytesSeparate)
{
    // The explicit length keeps the bytes after the embedded NUL; 15 also takes in the literal's
    // closing NUL, which must add no empty word.
    const std::string name ("kick\0snare\x01hat", 15);
    EXPECT_EQ (nameWords (name), (std::vector<std::string> { "kick", "snare", "hat" }));
}

TEST (NameWords, DrumPluginWords)
{
    EXPECT_TRUE (isDrumPluginWord ("ezdrummer"));
    EXPECT_TRUE (isDrumPluginWord ("ezdrummer3"));
    EXPECT_TRUE (isDrumPluginWord ("ultrabeat"));
    EXPECT_TRUE (isDrumPluginWord ("battery"));
    // A digit is accepted after ezdrummer, as in ezdrummer3, but not after battery.
    EXPECT_FALSE (isDrumPluginWord ("battery4"));
    EXPECT_FALSE (isDrumPluginWord ("ezdrum"));
    EXPECT_FALSE (isDrumPluginWord (""));
}
} // namespace
