// A folder of Digital Performer projects, a Renoise song and tracker modules
// read by the folder scan, twice: the first read stores every project, the
// second finds all of them unchanged and reads nothing again.

#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Update/Scan/UpdateFixtures.h"
#include "DigitalPerformer/DpTestFiles.h"
#include "Renoise/RenoiseTestSongs.h"
#include "Tracker/TrackerTestModules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sarnik
{
namespace
{
TEST (ReaderScan, DigitalPerformerRenoiseAndTrackerProjectsAreReadOnce)
{
    test::TempFolder music;
    const auto root = music.folder;
    ASSERT_TRUE (test::writeText (root.getChildFile ("Classic/Song.perf"), test::dpClassicProject()));
    ASSERT_TRUE (test::writeText (root.getChildFile ("Classic/Audio Files/kick.wav"), test::wavFile (44100, 1, 44100)));
    ASSERT_TRUE (test::writeText (root.getChildFile ("Twelve/Autosaves/Song.dpdoc"), test::dpVersion12Project()));
    ASSERT_TRUE (test::writeText (root.getChildFile ("Twelve/audio files/LOOP.wav"), test::wavFile (48000, 2, 48000)));
    ASSERT_TRUE (test::writeText (root.getChildFile ("Band.xrns"),
                                  test::xrnsArchive (test::bandSongXml(),
                                                     { { test::bandPianoSample, test::wavFile (4410, 1, 44100) } })));
    test::ModPattern pattern (64);
    pattern[0][0] = { 12, 1, 0, 0 };
    pattern[8][1] = { 24, 1, 0, 0 };
    ASSERT_TRUE (test::writeText (root.getChildFile ("Modules/Tune.mod"),
                                  test::modFile ({ pattern }, { 0 }, { { "Square", std::string (64, '\x40'), 0, 64, 0, 1 } })));
    int projects = 4;
    for (const auto* name : { "test.mod", "test.xm", "test.s3m" })
    {
        const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules").getChildFile (name);
        if (fixture.existsAsFile() && fixture.copyFileTo (root.getChildFile ("Modules").getChildFile (name)))
            ++projects;
    }
    test::ageFiles (root);

    test::ScanHarness harness;
    const auto first = harness.read (root);
    EXPECT_EQ (first.found, projects) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.read, projects) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects"), projects);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'digitalperformer'"), 2);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'renoise'"), 1);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'tracker'"), projects - 3);
    // Both projects found their audio, the autosaved one beside its folder in other letter case.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE import_findings LIKE '%md_audio_ohne_datei%'"), 0);

    const auto second = harness.read (root);
    EXPECT_EQ (second.read, 0) << test::ScanHarness::messages (second);
    EXPECT_EQ (second.unchanged, projects) << test::ScanHarness::messages (second);
    EXPECT_EQ (second.failed, 0);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects"), projects);
}

// Every project file of a workstation the program knows is found, and either
// read or reported: an OpenMPT module (".mptm", here a module of the Impulse
// Tracker form it extends) is read, Pro Tools sessions of every kind are
// reported as not readable yet.
TEST (ReaderScan, EveryProjectFileOfAKnownWorkstationIsReadOrReported)
{
    test::TempFolder music;
    const auto root = music.folder;
    const std::vector<std::vector<test::ItCell>> rows (16, std::vector<test::ItCell> (2));
    ASSERT_TRUE (test::writeText (root.getChildFile ("Modules/Tune.mptm"),
                                  test::itFile (2, { rows }, { 0 }, { { "Kick", std::string (100, '\x10'), 64, 44100 } }, {},
                                                false)));
    int modules = 1;
    const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules/test.mptm");
    if (fixture.existsAsFile() && fixture.copyFileTo (root.getChildFile ("Modules/test.mptm")))
        ++modules;
    for (const auto* name : { "Sessions/Old.ptf", "Sessions/New.ptx" })
        ASSERT_TRUE (test::writeText (root.getChildFile (name), "session bytes"));
    test::ageFiles (root);

    test::ScanHarness harness;
    const auto read = harness.read (root);
    EXPECT_EQ (read.found, modules + 2) << test::ScanHarness::messages (read);
    EXPECT_EQ (read.read, modules) << test::ScanHarness::messages (read);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'tracker'"), modules);
    std::map<std::string, std::string> messages;
    for (const auto& entry : read.rootEntries)
        messages[entry.name.toStdString()] = entry.message.toStdString();
    for (const auto* name : { "Sessions/Old.ptf", "Sessions/New.ptx" })
        EXPECT_EQ (messages[name], "Format noch nicht lesbar: Pro Tools") << name;
    EXPECT_EQ (read.failed, 2) << test::ScanHarness::messages (read);
    std::set<std::string> failedExtensions;
    for (const auto& failure : read.failures)
        failedExtensions.insert (failure.extension.toStdString());
    EXPECT_EQ (failedExtensions, (std::set<std::string> { ".ptf", ".ptx" }));
}

} // namespace
} // namespace sarnik
