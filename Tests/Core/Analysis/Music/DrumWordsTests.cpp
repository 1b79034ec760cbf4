#include "Core/Formats/NumberText.h"

#include "Core/Analysis/Music/NameWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Names = std::vector<std::optional<std::string>>;

TEST (DrumWords, wholeWordsOfTheNamesOnly)
{
    struct Case
    {
        const char* name;
        bool drums;
    };

    const std::vector<Case> cases {
        // Each of the fifteen words, in any ASCII case, with or without a plural "s".
        { "Kick 1", true },
        { "SNARE", true },
        { "Hat", true },
        { "Drum Bus", true },
        { "perc loop", true },
        { "Clap", true },
        { "Tom 2", true },
        { "Cymbal", true },
        { "Ride", true },
        { "Crash", true },
        { "Shaker", true },
        { "Maraca", true },
        { "Rim", true },
        { "Conga", true },
        { "Bongo", true },
        { "Drums", true },
        { "Toms", true },
        { "Maracas", true },
        { "Samples/Drums/loop.wav", true },

        // Words are split at separators, digits and lower-to-upper case changes.
        { "Hi-Hat Loop", true },
        { "HiHat", true },
        { "hi_hat", true },
        { "KickDrum_01", true },
        { "Kick808", true },
        { "808Snare", true },
        { "CongaLine", true },
        { "Perc&Fx", true },

        // Inside a longer word a drum word is no drum word.
        { "Phantom Pad", false },
        { "Stride Piano", false },
        { "Bottom Bass", false },
        { "Custom Lead", false },
        { "PRIMARY", false },
        { "Hattrick", false },
        { "Percussion", false },
        { "Kicker", false },
        { "Drummer", false },
        { "hihat", false },
        { "BIGKICK", false },
        { "Crashes", false },
        { "Tomss", false },

        // Only ASCII is folded: a Turkish dotted capital I keeps "KİCK" one other word.
        { "K\xc4\xb0" "CK", false },
        { "Bass", false },
        { "", false },
        { "--", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::hasDrumWord (Names { std::string (c.name) }), c.drums) << c.name;
}

TEST (DrumWords, anyPresentNameCounts)
{
    EXPECT_FALSE (sarnik::hasDrumWord (Names {}));
    EXPECT_FALSE (sarnik::hasDrumWord (Names { std::nullopt, std::nullopt }));
    EXPECT_TRUE (sarnik::hasDrumWord (Names { std::nullopt, std::string ("Lead"), std::string ("Snare Top") }));
    EXPECT_FALSE (sarnik::hasDrumWord (Names { std::string ("Phantom"), std::nullopt, std::string ("Stride") }));
}
