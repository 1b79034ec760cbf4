// SONAR projects through the scan's import: what the writer put in comes out
// in the model (tracks, clips, notes, tempo, metre, markers, mixer values,
// devices and findings), ticks divide by 960 whatever the stored time base,
// audio files are found beside the project, also in another letter case, two
// fitting files are ambiguous, clips split into their pieces, and a library
// read stores the project once and reads nothing the second time.

#include "Core/Readers/Sonar/SonarImport.h"

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Support/SonarProjectBytes.h"

#include "Support/ImportFindings.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::SonarClipPlan;
using test::SonarProjectPlan;
using test::TempFolder;
using test::findingCount;
using test::contentPath;
using test::wavFile;
using test::writeText;

// Turns the writer's bytes into the string that the file helper takes. The copy goes by iterators,
// so zero bytes inside the project survive.
std::string bytesOf (const SonarProjectPlan& plan)
{
    const auto written = test::writeSonarProject (plan);
    return std::string (written.bytes.begin(), written.bytes.end());
}

// The song most tests start from: 90 beats per minute in 6/8, two note clips on Keys and an empty
// second track. It holds one invalid note and one controller on purpose, so that the findings have
// something to count.
SonarProjectPlan songPlan()
{
    SonarProjectPlan plan;
    plan.tempos = {9000};
    // Must equal the single entry of the tempo map, otherwise the conversion writes no tempo and
    // reports it as unknown.
    plan.headerTempo = 9000;
    plan.numerator = 6;
    // 2^3 = 8, which makes the metre 6/8.
    plan.exponent = 3;
    SonarClipPlan verse;
    // Beat 4, with a length of 7680 / 960 = 8 beats, so the outro at 11520, beat 12, follows
    // without a gap.
    verse.start = 3840;
    verse.duration = 7680;
    verse.name = "Verse";
    // The third note has key 130, above the limit of 127, and must end up as a finding and not as
    // a note.
    verse.notes = {{0, 60, 127, 960, 0}, {1440, 67, 64, 480, 9}, {2000, 130, 64, 480, 0}};
    verse.otherEvents = {test::sonarwriter::shortEvent (0xB0, 1, 2)};
    // Copies the verse and so keeps its length of 8 beats; only what is set below differs.
    SonarClipPlan outro = verse;
    outro.start = 11520;
    outro.name = "Outro";
    // 9600 ticks are 10 beats, two more than the clip is long.
    outro.notes = {{0, 48, 100, 9600, 1}};
    // Without this the outro would bring a second controller, and the expected count of one would
    // no longer fit.
    outro.otherEvents.clear();
    plan.tracks = {{"Keys", {verse, outro}, 0.7952755905511811, 0.25, {}}, {"Empty", {}, {}, {}, {}}};
    plan.markers = {{0, "Intro"}, {7680, "Drop"}};
    return plan;
}

// Follows one file through the whole import and compares the model with the plan value by value.
// Times come out in beats as text, so 1440 ticks must read "1.5".
TEST (SonarImport, aProjectComesOutAsTheWriterPutItIn)
{
    TempFolder folder;
    const auto file = folder.file ("Song.cwp");
    ASSERT_TRUE (writeText (file, bytesOf (songPlan())));
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "sonar");
    EXPECT_EQ (project.applicationName, OptionalText ("Cakewalk Sonar"));
    EXPECT_EQ (project.applicationVersion, OptionalText ("26.11.0.25"));
    EXPECT_EQ (project.tempo, OptionalText ("90"));
    EXPECT_EQ (project.timeSigNum, OptionalText ("6"));
    EXPECT_EQ (project.timeSigDen, OptionalText ("8"));
    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].name, OptionalText ("Keys"));
    EXPECT_EQ (project.tracks[0].contentType, OptionalText ("notes"));
    // The plan's fader position 0.7952755905511811 is the point on the curve where the gain is 1.
    EXPECT_EQ (project.tracks[0].volume, OptionalText ("1"));
    EXPECT_EQ (project.tracks[0].pan, OptionalText ("0.25"));
    EXPECT_EQ (project.tracks[1].name, OptionalText ("Empty"));
    // A track without clips has no content type at all, not an empty one.
    EXPECT_FALSE (project.tracks[1].contentType);
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[1].time, "8");
    EXPECT_EQ (project.markers[1].name, OptionalText ("Drop"));

    ASSERT_EQ (project.clips.size(), 2u);
    EXPECT_EQ (project.clips[0].time, OptionalText ("4"));
    EXPECT_EQ (project.clips[0].duration, OptionalText ("8"));
    EXPECT_EQ (project.clips[0].name, OptionalText ("Verse"));
    ASSERT_EQ (project.clips[0].contents.size(), 1u);
    const auto& notes = project.clips[0].contents[0].notes;
    // Three notes were stored and the one with key 130 is gone.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].time, "1.5");
    EXPECT_EQ (notes[1].duration, "0.5");
    EXPECT_EQ (notes[1].key, "67");
    EXPECT_EQ (notes[1].channel, OptionalText ("9"));
    EXPECT_EQ (project.clips[1].time, OptionalText ("12"));
    // The note runs past the clip's end and is cut there.
    ASSERT_EQ (project.clips[1].contents[0].notes.size(), 1u);
    EXPECT_EQ (project.clips[1].contents[0].notes[0].duration, "8");

    EXPECT_EQ (findingCount (project, "sonar_noten_ungueltig"), 1);
    EXPECT_EQ (findingCount (project, "sonar_controller_nicht_gelesen"), 1);
    // The zero counts matter as much as the ones above: a clean tempo and a known version must not
    // raise a finding.
    EXPECT_EQ (findingCount (project, "sonar_tempo_unbekannt"), 0);
    EXPECT_EQ (findingCount (project, "sonar_version_ungeprueft"), 0);
}

// Only the stored time base differs from the song plan; the clip, note and marker ticks stay the
// same. Dividing by the stored 240 would put the first clip at beat 16, whereas 3840 / 960 gives
// 4.
TEST (SonarImport, ticksDivideBy960WhateverTheStoredTimeBase)
{
    TempFolder folder;
    auto plan = songPlan();
    plan.storedTicks = 240;
    ASSERT_TRUE (writeText (folder.file ("Quarter.cwp"), bytesOf (plan)));
    const auto result = scanProjectFile (folder.file ("Quarter.cwp"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.clips.size(), 2u);
    EXPECT_EQ (result.project.clips[0].time, OptionalText ("4"));
    EXPECT_EQ (result.project.clips[0].contents[0].notes[1].time, "1.5");
    EXPECT_EQ (result.project.markers[1].time, "8");
}

// The exponent decides whether a metre is kept: 6 gives 64 and is accepted, 7 gives 128 and is
// not. A version that looks like a year or has no digits raises a finding, but the import still
// succeeds.
TEST (SonarImport, metresAndVersionsTheProgramDoesNotKeepAreCounted)
{
    struct Case
    {
        const char* what;
        std::uint8_t numerator;
        std::uint8_t exponent;
        std::string version;
        // No value means that the metre is not kept, and the check below then expects exactly one
        // finding for it.
        std::optional<std::string> denominator;
        bool versionFinding;
    };
    const Case cases[] = {
        {"7/64", 7, 6, "23.1", "64", false},          {"255/2", 255, 1, "22.0", "2", false},
        {"3/128", 3, 7, "26.1", std::nullopt, false}, {"year version", 4, 2, "2021.09", "4", true},
        {"no digits", 4, 2, "X", "4", true},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        auto plan = songPlan();
        plan.numerator = c.numerator;
        plan.exponent = c.exponent;
        plan.version = c.version;
        // The same name is used in every round, so each case overwrites the file of the one
        // before.
        const auto file = folder.file ("M.cwp");
        ASSERT_TRUE (writeText (file, bytesOf (plan)));
        const auto result = scanProjectFile (file, nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << c.what;
        EXPECT_EQ (result.project.timeSigDen, c.denominator) << c.what;
        EXPECT_EQ (findingCount (result.project, "sonar_taktart_unbekannt"), c.denominator ? 0 : 1) << c.what;
        EXPECT_EQ (findingCount (result.project, "sonar_version_ungeprueft"), c.versionFinding ? 1 : 0) << c.what;
    }
}

TEST (SonarImport, anOlderSingleBlockProjectImportsItsTracksAndClips)
{
    TempFolder folder;
    auto plan = songPlan();
    plan.singleBlock = true;
    // 480 ticks together with mode 3 is a pair that the older layout accepts, so the clip at tick
    // 11520 still lands on beat 12.
    plan.storedTicks = 480;
    plan.timeBaseMode = 3;
    ASSERT_TRUE (writeText (folder.file ("Old.cwp"), bytesOf (plan)));
    const auto result = scanProjectFile (folder.file ("Old.cwp"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    ASSERT_EQ (result.project.tracks.size(), 2u);
    ASSERT_EQ (result.project.clips.size(), 2u);
    EXPECT_EQ (result.project.clips[1].time, OptionalText ("12"));
    // The single-block layout has no index to take mixer values from, so the volume stays unset
    // although the plan has one.
    EXPECT_FALSE (result.project.tracks[0].volume);
}

// The import puts its own prefix before the parser's text, and the classification works on that
// whole message. Changing the prefix would affect both checks.
TEST (SonarImport, failuresNameTheirStep)
{
    TempFolder folder;
    ASSERT_TRUE (writeText (folder.file ("junk.cwp"), std::string (100, 'x')));
    const auto result = scanProjectFile (folder.file ("junk.cwp"), nullptr, nullptr, {});
    EXPECT_EQ (result.error, juce::String ("Sonar file not readable: not a Cakewalk Sonar project"));
    EXPECT_EQ (classifyScanError (result.error), "reader");
}

// One audio clip at beat 4 that plays one second from half a second into its source. The first
// number of a piece is the place of its file in the table, counted from 1, followed by its
// position in samples; the last number is its length in samples.
SonarProjectPlan audioPlan (const std::vector<std::string>& files, std::vector<test::SonarPiecePlan> pieces)
{
    SonarProjectPlan plan;
    SonarClipPlan clip;
    clip.audio = true;
    clip.start = 3840;
    clip.seconds = 1;
    clip.offset = 0.5;
    plan.tracks = {{"Drums", {clip}, {}, {}, {}}};
    plan.audioFiles = files;
    plan.pieceLists = std::move (pieces);
    return plan;
}

// Each case puts other files beside the same project. A single fitting file is taken from the
// Audio folder or from another folder, whatever its letter case; two fitting files leave the clip
// without a source, and a file shorter than the piece counts as no source.
TEST (SonarImport, audioIsFoundBesideTheProjectAsTheFileTableNamesIt)
{
    // 44100 frames at 44100 per second: just long enough for the piece of 44100 samples.
    const auto second = wavFile (44100, 2, 44100);
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // Empty where no source is expected; the finding is read only in that case, so it may be
        // null in the others.
        std::string found;
        const char* finding;
    };
    const Case cases[] = {
        {"Audio folder", {{"P/Audio/kick.wav", wavFile (88200, 1, 44100)}}, "P/Audio/kick.wav", nullptr},
        {"Audio folder in another case", {{"P/audio/KICK.WAV", second}}, "P/audio/KICK.WAV", nullptr},
        {"one beside", {{"P/Takes/kick.wav", second}}, "P/Takes/kick.wav", nullptr},
        {"two beside", {{"P/A/kick.wav", second}, {"P/B/kick.wav", second}}, "", "sonar_audio_mehrdeutig"},
        {"one too short", {{"P/A/kick.wav", wavFile (22050, 1, 44100)}}, "", "sonar_audio_ohne_tonquelle"},
        {"none", {}, "", "sonar_audio_ohne_tonquelle"},
    };
    for (const auto& c : cases)
    {
        // A fresh folder per case, since a file left over from an earlier one could be found and
        // change the result.
        TempFolder folder;
        for (const auto& [name, bytes] : c.files)
            ASSERT_TRUE (writeText (folder.file (name), bytes));
        ASSERT_TRUE (
            writeText (folder.file ("P/Song.cwp"), bytesOf (audioPlan ({"kick.wav"}, {{"AC01", {{1, 0, 0, 44100}}}}))));
        const auto result = scanProjectFile (folder.file ("P/Song.cwp"), nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << c.what;
        const auto& project = result.project;
        ASSERT_EQ (project.clips.size(), 1u) << c.what;
        // One second at 120 beats per minute.
        EXPECT_EQ (project.clips[0].duration, OptionalText ("2")) << c.what;
        if (c.found.empty())
        {
            // The clip itself stays in the project with its full duration; only its content has no
            // path, and the sample is listed as missing.
            EXPECT_EQ (contentPath (project, 0), "none") << c.what;
            EXPECT_EQ (findingCount (project, c.finding), 1) << c.what << project.importFindings;
            EXPECT_EQ (project.missingSamples.size(), 1u) << c.what;
            continue;
        }
        // The path must carry the spelling on disk, so the second case expects KICK.WAV although
        // the file table says kick.wav.
        EXPECT_EQ (contentPath (project, 0), folder.file (c.found).getFullPathName().toStdString()) << c.what;
        EXPECT_EQ (project.clips[0].playStart, OptionalText ("0.5")) << c.what;
        // The play start is in seconds while the clip's own time and duration are in beats, so the
        // two must not be mixed.
        EXPECT_EQ (project.clips[0].contentTimeUnit, OptionalText ("seconds")) << c.what;
        EXPECT_TRUE (project.missingSamples.empty()) << c.what;
    }
}

// Two pieces of 96000 samples at 48000 per second last 2 seconds each, which is 4 beats at 120
// beats per minute. The clip starts at beat 4, so the pieces must come out at 4 and at 8.
TEST (SonarImport, aClipOfSeveralPiecesBecomesOneClipPerPiece)
{
    TempFolder folder;
    ASSERT_TRUE (writeText (folder.file ("P/Audio/a.wav"), wavFile (96000, 1, 48000)));
    ASSERT_TRUE (writeText (folder.file ("P/Audio/b.wav"), wavFile (96000, 1, 48000)));
    auto plan =
        audioPlan ({"a.wav", "b.wav"}, {{"AC01", {{1, 0, 0, 96000}, {2, 96000, 0, 96000}, {2, 500000, 0, 10}}}});
    // Piece positions are in samples, so the project's rate has to match the files for 96000 to
    // mean 2 seconds.
    plan.sampleRate = 48000;
    // Four seconds hold exactly the first two pieces; the third starts at sample 500000, more than
    // 10 seconds in.
    plan.tracks[0].clips[0].seconds = 4;
    // Clears the half second the helper sets, so that the first piece plays from its beginning.
    plan.tracks[0].clips[0].offset = 0;
    ASSERT_TRUE (writeText (folder.file ("P/Song.cwp"), bytesOf (plan)));
    const auto result = scanProjectFile (folder.file ("P/Song.cwp"), nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    const auto& clips = result.project.clips;
    // The third piece lies outside the clip's window and goes without a finding.
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (clips[0].time, OptionalText ("4"));
    EXPECT_EQ (clips[0].duration, OptionalText ("4"));
    EXPECT_EQ (clips[0].playStart, OptionalText ("0"));
    EXPECT_EQ (clips[1].time, OptionalText ("8"));
    EXPECT_EQ (contentPath (result.project, 1), folder.file ("P/Audio/b.wav").getFullPathName().toStdString());
    // Searches for the common start of the audio finding codes, so an ambiguous or missing source
    // would both fail here.
    EXPECT_EQ (result.project.importFindings.find ("sonar_audio"), std::string::npos) << result.project.importFindings;
}

// Reads the same folder twice with one harness, so the second pass finds what the first one
// stored. If an unchanged project were not recognised, it would show up as read again.
TEST (SonarImport, aLibraryReadStoresTheProjectAndASecondReadReadsNothing)
{
    TempFolder music;
    ASSERT_TRUE (writeText (music.file ("X/Audio/kick.wav"), wavFile (44100, 1, 44100)));
    ASSERT_TRUE (
        writeText (music.file ("X/Song.cwp"), bytesOf (audioPlan ({"kick.wav"}, {{"AC01", {{1, 0, 0, 44100}}}}))));
    ASSERT_TRUE (writeText (music.file ("Y/Keys.cwp"), bytesOf (songPlan())));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    // Three files lie in the folder, but the WAV is not a project and is not counted.
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'sonar'"), 2);
    // One audio clip from the first project and two note clips from the second.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 3);
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}
} // namespace
} // namespace sarnik
