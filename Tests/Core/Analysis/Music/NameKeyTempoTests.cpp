/*
 * Checks how a musical key and a tempo are read from a file path, with one table that runs every
 * path through both functions. Each result is either a value or a reason, and describe puts
 * reasons in parentheses so that both fit in one expected text. The two readings are independent:
 * a drum word blocks the key but leaves the tempo readable, and several different values in a name
 * make only the reading concerned unknown.
 */
#include "Core/Analysis/Music/NameKeyTempo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The parentheses keep a reason from passing as a value: "(fehler)" can only match an unknown
// result, "A minor" only a known one.
std::string describe (const sarnik::KnownText& value)
{
    return value.known ? value.value : "(" + value.reason + ")";
}

// Prints the number without leading zeros or unit, so a tempo of 120 is compared as "120".
std::string describe (const sarnik::KnownInt32& value)
{
    return value.known ? std::to_string (value.value) : "(" + value.reason + ")";
}
} // namespace

TEST (NameKeyTempo, keyAndTempoOfFileNames)
{
    struct Case
    {
        std::string path;
        std::string key;
        std::string tempo;
    };

    // Keys are reported with sharps, so Gb becomes F#, Cb becomes B and E# becomes F. The same
    // value found twice is no conflict: "Cm C minor" gives C minor and "120bpm 120 bpm" gives 120.
    // The short form "Am" is not taken as a key, although "Dm" and "Bbm" are; "Amin" is. A tempo
    // needs "bpm" attached or as the next word, lies between 40 and 220 inclusive, and has no
    // leading zero, so "085bpm" is not read. A path without a file name gives "(fehler)" for both.
    const std::vector<Case> cases {
        { "Pad A minor 120bpm.wav", "A minor", "120" },
        { "Bass Dm 90 BPM.wav", "D minor", "90" },
        { "Lead Am.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Lead Amin.wav", "A minor", "(nicht_im_namen)" },
        { "Kick 808 Cm 128bpm.wav", "(schlagzeug_oder_geraeusch)", "128" },
        { "Chords Cm Dm.wav", "(mehrere_werte)", "(nicht_im_namen)" },
        { "Chords Cm C minor.wav", "C minor", "(nicht_im_namen)" },
        { "Loop 120bpm 128bpm.wav", "(nicht_im_namen)", "(mehrere_werte)" },
        { "Loop 120bpm 120 bpm.wav", "(nicht_im_namen)", "120" },
        { "Loop 300bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 35bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 1200bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 085bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 120.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "C:\\Samples\\Pad Gb major.wav", "F# major", "(nicht_im_namen)" },
        { "Samples/", "(fehler)", "(fehler)" },
        { "", "(fehler)", "(fehler)" },
        { "Fx Riser Am.wav", "(schlagzeug_oder_geraeusch)", "(nicht_im_namen)" },

        // Only the file name counts, not the folders.
        { "Kick/Cm 120bpm/Pad.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Am Loops\\Pad Eb minor.wav", "D# minor", "(nicht_im_namen)" },

        // The long forms in any case, the short minor only as written.
        { "Cmaj.wav", "C major", "(nicht_im_namen)" },
        { "F#min.wav", "F# minor", "(nicht_im_namen)" },
        { "ebminor.wav", "D# minor", "(nicht_im_namen)" },
        { "AMAJOR.wav", "A major", "(nicht_im_namen)" },
        { "bbmin.wav", "A# minor", "(nicht_im_namen)" },
        { "bmaj.wav", "B major", "(nicht_im_namen)" },
        { "Cbmaj.wav", "B major", "(nicht_im_namen)" },
        { "E#min.wav", "F minor", "(nicht_im_namen)" },
        { "Pad F#m.wav", "F# minor", "(nicht_im_namen)" },
        { "Pad Bbm.wav", "A# minor", "(nicht_im_namen)" },
        { "Pad Ebm.wav", "D# minor", "(nicht_im_namen)" },
        { "Pad cm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Pad CM.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Pad CBm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Pad Hm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },

        // Pairs across separators; "#" and "," stay inside words.
        { "Keys C-minor.wav", "C minor", "(nicht_im_namen)" },
        { "Keys C_min.wav", "C minor", "(nicht_im_namen)" },
        { "Keys A MAJ.wav", "A major", "(nicht_im_namen)" },
        { "Keys (F#) [min].wav", "F# minor", "(nicht_im_namen)" },
        { "Keys C, minor.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Keys C  minor.wav", "C minor", "(nicht_im_namen)" },
        { "Keys Cminor Dm.wav", "(mehrere_werte)", "(nicht_im_namen)" },

        // Drum and noise words are whole words only; tempo is still read.
        { "Kicks Cm.wav", "C minor", "(nicht_im_namen)" },
        { "Snares Cm 100bpm.wav", "C minor", "100" },
        { "HiHat Cm.wav", "(schlagzeug_oder_geraeusch)", "(nicht_im_namen)" },
        { "Hi Hats Cm.wav", "C minor", "(nicht_im_namen)" },
        { "Open-HH Cm 140 bpm.wav", "(schlagzeug_oder_geraeusch)", "140" },
        { "Pad Cm.SFX.wav", "(schlagzeug_oder_geraeusch)", "(nicht_im_namen)" },

        // Tempo forms and limits.
        { "Loop 85BPM.wav", "(nicht_im_namen)", "85" },
        { "Loop 120-bpm.wav", "(nicht_im_namen)", "120" },
        { "Loop 120_BPM.wav", "(nicht_im_namen)", "120" },
        { "Loop 40bpm.wav", "(nicht_im_namen)", "40" },
        { "Loop 220bpm.wav", "(nicht_im_namen)", "220" },
        { "Loop 221bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 39 bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 120 bpms.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 12a bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 120bpm 90 bpm 300bpm.wav", "(nicht_im_namen)", "(mehrere_werte)" },
        { "Loop bpm.wav", "(nicht_im_namen)", "(nicht_im_namen)" },
        { "Loop 120bpm", "(nicht_im_namen)", "120" },
    };

    // The path is added to each check, because the rows share these lines and a failure would not
    // show which one it came from.
    for (const auto& c : cases)
    {
        const auto key = sarnik::keyFromName (c.path);
        const auto tempo = sarnik::tempoFromName (c.path);
        EXPECT_EQ (describe (key), c.key) << c.path;
        EXPECT_EQ (describe (tempo), c.tempo) << c.path;
        // A value read from a name has origin 2 and an unknown one origin 0. describe does not
        // print the origin, so it is compared here.
        EXPECT_EQ (key.origin, key.known ? 2 : 0) << c.path;
        EXPECT_EQ (tempo.origin, tempo.known ? 2 : 0) << c.path;
    }
}
