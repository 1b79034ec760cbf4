// The one-shot or loop verdict of a sample: words of the file name first,
// then the tempo against whole bars, a weak word, the audible or the file
// length, and the words of its folders from the nearest outwards.

#include "App/FilterStudio/SampleShotKind.h"

#include <gtest/gtest.h>

using namespace sarnik;

// Each row gives the facts of one sample and the verdict expected for them. Several rows hold
// facts that point different ways, so they pin down which one wins.
TEST (SampleShotKind, wordsLengthsAndFoldersDecideInTheirOrder)
{
    using D = std::optional<double>;
    // An empty optional means that the fact is not known. An empty kind and source mean that no
    // verdict is reached.
    struct Case
    {
        const char* path;
        D tempo, duration;
        bool analysed;
        D audible;
        const char* kind;
        const char* source;
    };
    // 7.5 s at 128 BPM is 16 beats, four whole bars, so a loop; 3.0 s at 120 is six beats, one and
    // a half bars, so undecided. A loop word followed by a note and octave, as in "Loop C 3",
    // stops the decision even against a fitting tempo or a folder of one-shots, while "Cs 10" and
    // "H 4" do not count as such a pitch. In the folders the nearest one with a word decides:
    // "Loop D 2" keeps "Hits" above it from being asked. Once a sample is analysed, a missing
    // audible length is not replaced by the file length.
    const Case cases[] = {
        {"C:\\Samples\\Kick_OneShot_01.wav", {}, {}, false, {}, "oneshot", "file_name"},
        {"C:\\Samples\\Snare Hit.wav", {}, 0.3, false, {}, "oneshot", "file_name"},
        // The weak word yields to a tempo that fits whole bars: 120 BPM, 2 s, one bar.
        {"C:\\Samples\\Snare Hit.wav", 120.0, 2.0, false, {}, "loop", "tempo_length"},
        {"C:\\Samples\\Loop One Shot.wav", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\DrumLoop.wav", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\drumloops.wav", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\One Shots\\Strings Loop C 3.wav", 120.0, 2.0, false, {}, "", ""},
        {"C:\\Samples\\Pad Loop Cs 4.wav", {}, 0.2, false, {}, "", ""},
        {"C:\\Samples\\Pad Loop Cs 10.wav", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\Pad Loop H 4.wav", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\Beat.wav", 128.0, 7.5, false, {}, "loop", "tempo_length"},
        {"C:\\Samples\\Beat.wav", 120.0, 2.1, false, {}, "", ""},
        {"C:\\Samples\\Beat.wav", 120.0, 3.0, false, {}, "", ""},
        {"C:\\Samples\\Beat.wav", 120.0, 0.2, false, {}, "oneshot", "file_length"},
        {"C:\\Samples\\Tone.wav", {}, 0.4, true, 0.4, "oneshot", "audible_length"},
        {"C:\\Samples\\Tone.wav", {}, 0.4, true, {}, "", ""},
        {"C:\\Samples\\Tone.wav", {}, 0.4, false, {}, "oneshot", "file_length"},
        {"C:\\Samples\\Tone.wav", {}, std::nan (""), false, {}, "", ""},
        {"C:\\Samples\\One Shots\\Tone.wav", {}, 5.0, false, {}, "oneshot", "folder_path"},
        {"C:/Samples/Loops/Tone.wav", {}, 5.0, false, {}, "loop", "folder_path"},
        {"C:\\Hit\\Pads\\Tone.wav", {}, 5.0, false, {}, "oneshot", "folder_path"},
        {"C:\\Loops\\One Shots\\Tone.wav", {}, 5.0, false, {}, "oneshot", "folder_path"},
        {"C:\\Loop D 2\\Loops\\Tone.wav", {}, 5.0, false, {}, "loop", "folder_path"},
        {"C:\\Hits\\Loop D 2\\Tone.wav", {}, 5.0, false, {}, "", ""},
        {"C:\\Samples\\.loop", {}, {}, false, {}, "loop", "file_name"},
        {"C:\\Samples\\x.loop", {}, {}, false, {}, "", ""},
        {"C:\\Loops\\", {}, {}, false, {}, "loop", "folder_path"},
        {"", {}, {}, false, {}, "", ""},
        {"", 120.0, 2.0, false, {}, "loop", "tempo_length"},
    };
    for (const auto& c : cases)
    {
        // Fresh facts for each case, so nothing is carried over from the row before.
        ShotFacts facts;
        facts.path = c.path;
        facts.tempo = c.tempo;
        facts.duration = c.duration;
        facts.analysed = c.analysed;
        facts.audible = c.audible;
        const auto verdict = sampleShotKind (facts);
        EXPECT_EQ (verdict, (ShotVerdict{c.kind, c.source}))
            << c.path << " " << c.tempo.value_or (0) << " " << c.duration.value_or (0);
    }
}

TEST (SampleShotKind, theWordsOfANameRankLoopOverStrongOverWeak)
{
    // "hit" alone is weak but "one hit" is strong, and a loop word beats both. The pitch must be a
    // note name with a number: "ab 1" is one, "ac 1" is not, so that name stays an ordinary loop.
    const std::pair<const char*, int> cases[] = {
        {"", noShotWord},
        {"Pad", noShotWord},
        {"hit", weakOneShotWord},
        {"one hit", oneShotWord},
        {"hit one shot", oneShotWord},
        {"shots", oneShotWord},
        {"OneShot", oneShotWord},
        {"oneshot loop", loopWord},
        {"loop hits", loopWord},
        {"loop a 1", pitchedLoopWords},
        {"loop ab 1", pitchedLoopWords},
        {"loop ac 1", loopWord},
        {"loop", loopWord},
    };
    for (const auto& [name, words] : cases)
        EXPECT_EQ (shotWordsOfName (name), words) << name;

    // The source is passed through from the caller, so the same words can stand for a file name or
    // a folder.
    EXPECT_EQ (shotVerdict (loopWord, "folder_path"), (ShotVerdict{"loop", "folder_path"}));
    EXPECT_EQ (shotVerdict (weakOneShotWord, "file_name"), (ShotVerdict{"oneshot", "file_name"}));
    // Pitched loop words give the empty verdict, and the source given with them is dropped too.
    EXPECT_EQ (shotVerdict (pitchedLoopWords, "file_name"), ShotVerdict{});
}
