#include "Core/Analysis/Music/InstrumentGuess.h"

#include "Core/Analysis/Music/NameWords.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
constexpr int drums = -1;
constexpr int none = -2;

struct Case
{
    const char* first;
    const char* second;
    /** A program number, or drums, or none. */
    int expected;
};

std::string describe (const InstrumentGuess& g)
{
    return "kind " + std::to_string (g.kind) + " program " + std::to_string (g.program);
}

void expectGuess (const Case& c)
{
    const auto guess = guessTrackRoleFromNames (c.first, c.second);
    const auto what = std::string ("[") + c.first + "] [" + c.second + "] gave " + describe (guess);

    if (c.expected == none)
    {
        EXPECT_EQ (guess.kind, InstrumentGuess::kindNone) << what;
        EXPECT_EQ (guess.program, 0) << what;
    }
    else if (c.expected == drums)
    {
        EXPECT_EQ (guess.kind, InstrumentGuess::kindDrums) << what;
        EXPECT_EQ (guess.program, 0) << what;
    }
    else
    {
        EXPECT_EQ (guess.kind, InstrumentGuess::kindProgram) << what;
        EXPECT_EQ (guess.program, c.expected) << what;
    }
}

TEST (InstrumentGuess, TrackNames)
{
    const Case cases[] = {
        { "", "Drums", drums },
        { "", "Perc Loop", drums },
        { "", "Taiko Ensemble", 116 },
        { "", "HiHat", drums },
        { "", "BD", drums },
        { "", "Break brk", drums },
        { "", "EZdrummer 3", drums },
        { "", "Battery", drums },
        { "", "Claves", drums },
        { "", "White Noise", 122 },
        { "", "Riser 2", 119 },
        { "", "Impact", 55 },
        { "", "FX", 103 },
        { "", "Re FX", none },
        { "", "SFX", 103 },
        { "", "Sidechain", 103 },
        { "", "LFO Tool", 103 },
        { "", "Bassoon", 70 },
        { "", "Fagott", 70 },
        { "", "Bass", 33 },
        { "", "Synth Bass", 38 },
        { "", "Sub", 38 },
        { "", "808", 38 },
        { "", "303 Acid", 39 },
        { "", "Slap Bass", 36 },
        { "", "Picked Bass", 34 },
        { "", "Fretless Bass", 35 },
        { "", "Upright Bass", 32 },
        { "", "Kontrabass Bass", 32 },
        // The word lists match word starts: these name no instrument by their own rule.
        { "", "Kontrabass", none },
        { "", "Kirchenorgel", none },
        { "", "Reese", 33 },
        { "", "Piano", 0 },
        { "", "E Piano", 4 },
        { "", "EP", 4 },
        { "", "Rhodes", 4 },
        { "", "Honky Piano", 3 },
        { "", "Bright Piano", 1 },
        { "", "Keys", 0 },
        { "", "Distorted Guitar", 30 },
        { "", "Muted Gtr", 28 },
        { "", "Jazz Guitar", 26 },
        { "", "Nylon Guitar", 24 },
        { "", "Steel Gitarre", 25 },
        { "", "Guitar", 27 },
        { "", "Rock Organ", 18 },
        { "", "Kirchen Orgel", 19 },
        { "", "Church Organ", 19 },
        { "", "Hammond", 16 },
        { "", "Orchestra", 48 },
        { "", "Orchestra Brass", 61 },
        { "", "Strings pizz", 45 },
        { "", "Tremolo Strings", 44 },
        { "", "Synth Strings", 50 },
        { "", "Violin", 40 },
        { "", "Cello", 42 },
        { "", "Vla", 48 },
        { "", "Choir", 52 },
        { "", "Trumpet", 56 },
        { "", "Posaune", 57 },
        { "", "Tuba", 58 },
        { "", "Synth Brass", 62 },
        { "", "Horns", 61 },
        { "", "Tenor Sax", 66 },
        { "", "Bari Sax", 67 },
        { "", "Sax", 65 },
        { "", "Piccolo", 73 },
        { "", "Klarinette", 71 },
        { "", "Oboe", 68 },
        { "", "Harfe", 46 },
        { "", "Glockenspiel", 9 },
        { "", "Vibes", 11 },
        { "", "Marimba", 12 },
        { "", "Xylophone", 13 },
        { "", "Timp", 47 },
        { "", "Kalimba", 108 },
        { "", "Celesta", 8 },
        { "", "Flauto", 73 },
        { "", "Whistle", 78 },
        { "", "Bells", 14 },
        { "", "Chant", 52 },
        { "", "Vox", 53 },
        { "", "Voice", 53 },
    };
    for (const auto& c : cases)
        expectGuess (c);
}

TEST (InstrumentGuess, SoundTypes)
{
    const Case cases[] = {
        { "", "Lead Saw", 81 },
        { "", "Lead", 80 },
        { "", "Pads", 89 },
        { "", "Flaeche", 89 },
        { "", "Pluck", 45 },
        { "", "Arp 1", 81 },
        { "", "Spiccato", 48 },
        { "", "Legato pizz", 45 },
        { "", "Con Sord", 48 },
        { "", "Ambient", 89 },
        { "", "Chords", 90 },
        { "", "Stab", 62 },
        { "", "Acid Line", 39 },
        { "", "Saw Square", 80 },
        { "", "Saw", 81 },
        { "", "Synth", 90 },
        { "", "Syn", 90 },
        { "", "Audio 1", none },
        { "", "", none },
    };
    for (const auto& c : cases)
        expectGuess (c);
}

TEST (InstrumentGuess, InstrumentsOfBothNamesComeBeforeSoundTypes)
{
    const Case cases[] = {
        // The track's bass wins over the clip's lead.
        { "Lead", "Bass", 33 },
        // The clip is asked first.
        { "Strings", "Drums", 48 },
        { "Drums", "Strings", drums },
        { "Pad", "Lead", 89 },
        { "Lead", "", 80 },
        { "Untitled", "Piano", 0 },
    };
    for (const auto& c : cases)
        expectGuess (c);
}

TEST (InstrumentGuess, WordListsCanBeAskedDirectly)
{
    EXPECT_EQ (instrumentFromWords (nameWords ("Lead")).kind, InstrumentGuess::kindNone);
    EXPECT_EQ (soundTypeFromWords (nameWords ("Lead")).program, 80);
    EXPECT_EQ (soundTypeFromWords (nameWords ("Bass")).kind, InstrumentGuess::kindNone);
    EXPECT_EQ (instrumentFromWords ({}).kind, InstrumentGuess::kindNone);
}
} // namespace
