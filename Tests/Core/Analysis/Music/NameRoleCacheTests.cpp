#include "Core/Analysis/Music/NameRoleCache.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace sarnik;

namespace
{
using Names = std::vector<std::optional<std::string>>;

/** The cache keeps its own word list for the drum words: it must answer as
    hasDrumWord does for the name alone, whether it is asked first or after
    the role labels have made the entry. */
void expectSameDrumWord (const std::string& name)
{
    const bool plain = hasDrumWord (Names { name });

    NameRoleCache fresh;
    EXPECT_EQ (fresh.hasDrumWordIn (name), plain) << '"' << name << '"';
    EXPECT_EQ (fresh.hasDrumWordIn (name), plain) << '"' << name << "\" asked again";

    NameRoleCache afterRoles;
    afterRoles.setsDrumContext (name);
    afterRoles.roles (name, true);
    EXPECT_EQ (afterRoles.hasDrumWordIn (name), plain) << '"' << name << "\" after the roles";
}
} // namespace

TEST (NameRoleCache, DrumWordsAsHasDrumWordOnATable)
{
    const char* const names[] = {
        "Kick 1", "SNARE", "Hat", "Drum Bus", "perc loop", "Clap", "Tom 2", "Cymbal", "Ride", "Crash",
        "Shaker", "Maraca", "Rim", "Conga", "Bongo", "Drums", "Toms", "Maracas", "Samples/Drums/loop.wav",
        "Hi-Hat Loop", "HiHat", "hi_hat", "KickDrum_01", "Kick808", "808Snare", "CongaLine", "Perc&Fx",
        "Phantom Pad", "Stride Piano", "Bottom Bass", "PRIMARY", "Hattrick", "Percussion", "Kicker",
        "hihat", "BIGKICK", "Crashes", "Tomss", "K\xc4\xb0" "CK", "Bass", "", "--", "Plate Kick",
        "Hall Snare", "Track 12", "Pattern 3-4", "Bd Sd Hh",
    };

    for (const auto* name : names)
        expectSameDrumWord (name);
}

TEST (NameRoleCache, DrumWordsAsHasDrumWordOnRandomNames)
{
    // Pieces that make drum words, near misses, plurals and every kind of word edge.
    const char* const pieces[] = { "kick", "Kick", "KICK", "snare", "hat", "Hat", "drum", "perc", "clap", "tom",
                                   "cymbal", "ride", "crash", "shaker", "maraca", "rim", "conga", "bongo",
                                   "s", "S", "ss", "er", "hi", "808", "0", " ", "-", "_", ".", "/", "\xc3\xa9",
                                   "Pad", "bass", "x" };
    std::mt19937 random (20261226);
    std::uniform_int_distribution<std::size_t> piece (0, std::size (pieces) - 1);
    std::uniform_int_distribution<int> length (0, 6);

    for (int round = 0; round < 3000; ++round)
    {
        std::string name;
        for (int i = length (random); i > 0; --i)
            name += pieces[piece (random)];
        expectSameDrumWord (name);
    }
}
