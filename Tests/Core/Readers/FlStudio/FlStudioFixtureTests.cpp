// The real FL Studio projects of the shared fixtures through the library
// update: a folder holding both is read into a library, whose markers give the
// seconds of an independent reading under the stored tempo, and whose tracks,
// scenes and notes equal what a small walk of the raw event stream counts; a
// second read of the unchanged folder reads nothing.

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/FlStudio/FlRawWalk.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace sarnik
{
namespace
{
using fltest::walkRawEvents;

juce::File fixture (const char* name)
{
    return test::fixtureFile ("fl", name);
}

using test::fixtureMissing;
using FlStudioFixtureTest = test::ScanLibraryTest;

/** Seconds of a beat position under the stored tempo changes (jumps) after the project tempo. */
double secondsAt (double beats, double tempo, const std::vector<std::pair<double, double>>& changes)
{
    double seconds = 0.0;
    double from = 0.0;
    for (const auto& [time, bpm] : changes)
    {
        if (time >= beats)
            break;
        seconds += (time - from) * 60.0 / tempo;
        from = time;
        tempo = bpm;
    }
    return seconds + (beats - from) * 60.0 / tempo;
}

TEST_F (FlStudioFixtureTest, bothProjectsEnterTheLibraryWithTheirMarkersAndCountsAndAreNotReadAgain)
{
    const auto markers = fixture ("fl test.flp");
    const auto automation = fixture ("auto-basic.flp");
    if (fixtureMissing (markers) || fixtureMissing (automation))
        GTEST_SKIP() << "FL fixtures not present";
    ASSERT_TRUE (markers.copyFileTo (music.file ("fl test.flp")));
    ASSERT_TRUE (music.file ("Songs").createDirectory());
    ASSERT_TRUE (automation.copyFileTo (music.file ("Songs/auto-basic.flp")));
    // Files written in the second of their read are read again on the next scan.
    sarnik::test::ageFiles (music.folder);

    const auto first = read (music.folder);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2);
    EXPECT_EQ (first.failed, 0);
    for (const auto& entry : first.rootEntries)
        EXPECT_EQ (entry.state, FolderScan::EntryState::read) << entry.name << ": " << entry.message;

    // The markers of "fl test.flp" at the seconds of the independent reading.
    const auto project = one ("SELECT id FROM projects WHERE path LIKE '%/fl test.flp'");
    ASSERT_FALSE (project.empty());
    EXPECT_EQ (one ("SELECT source_format FROM projects WHERE id = " + project), "flstudio");
    const double tempo = std::stod (one ("SELECT tempo FROM projects WHERE id = " + project));
    std::vector<std::pair<double, double>> changes;
    for (const auto& row :
         rows ("SELECT time, tempo FROM project_tempo_changes WHERE kind = 'tempo' AND project_id = " + project +
               " ORDER BY position"))
        changes.emplace_back (std::stod (row[0]), std::stod (row[1]));
    const auto stored = rows ("SELECT time, name FROM markers WHERE project_id = " + project + " ORDER BY position");
    ASSERT_EQ (stored.size(), 13u);
    const std::pair<const char*, double> expected[] = {
        {"yoyo", 0.0}, {"magic", 3.901}, {"sdaf", 9.069}, {"sdf", 25.043}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (stored[i][1], expected[i].first);
        EXPECT_NEAR (secondsAt (std::stod (stored[i][0]), tempo, changes), expected[i].second, 0.005) << stored[i][1];
    }

    // Tracks, scenes and notes against the raw walk of each file.
    for (const auto& [file, name] : {std::pair{markers, "fl test.flp"}, std::pair{automation, "auto-basic.flp"}})
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto raw = walkRawEvents (bytes.getData());
        const auto id = one (std::string ("SELECT id FROM projects WHERE path LIKE '%/") + name + "'");
        ASSERT_FALSE (id.empty()) << name;
        EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), std::to_string (raw.channels)) << name;
        EXPECT_EQ (one ("SELECT count(*) FROM scenes WHERE project_id = " + id),
                   std::to_string (raw.unplacedPatternsWithNotes()))
            << name;
        EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + id),
                   std::to_string (raw.unplacedNotes() + raw.placedNotes()))
            << name;
    }

    const auto second = read (music.folder);
    EXPECT_EQ (second.found, 2);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
    EXPECT_EQ (second.failed, 0);
}

TEST (FlStudioFixtures, theProjectsCarryTheirMixerAudioClipsAndCreationDate)
{
    const auto file = fixture ("fl test.flp");
    if (fixtureMissing (file))
        GTEST_SKIP() << "FL fixtures not present";
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "flstudio");
    EXPECT_EQ (project.applicationName, "FL Studio");
    EXPECT_EQ (project.applicationVersion, "20.0.5.91");
    EXPECT_EQ (project.timeSigNum, "4");
    EXPECT_EQ (project.timeSigDen, "4");
    EXPECT_TRUE (project.tempoMapComplete);
    ASSERT_EQ (project.tracks.size(), 7u);
    EXPECT_EQ (project.tracks[0].name, "Kick");
    EXPECT_EQ (project.tracks[0].destination, "fl_insert_1");
    EXPECT_EQ (project.tracks[0].pan, "0.5");
    EXPECT_EQ (project.tracks[4].contentType, "audio");
    ASSERT_EQ (project.channels.size(), 5u);
    EXPECT_EQ (project.channels[0].role, "master");
    // Seven audio clips, all without their files, which are not with the fixture.
    EXPECT_EQ (project.clips.size(), 7u);
    EXPECT_TRUE (project.dateInFile.known);
    EXPECT_EQ (project.dateInFile.kind, DateInFile::createdKind);
    EXPECT_EQ (project.devices.size(), 8u);

    const auto automation = scanProjectFile (fixture ("auto-basic.flp"), nullptr, nullptr, {});
    ASSERT_EQ (automation.error, juce::String());
    // Its tempo automation is carried over: the tempo map is complete.
    EXPECT_TRUE (automation.project.tempoMapComplete);
    // Both its tempo clips are placed on the playlist.
    EXPECT_TRUE (automation.project.tempoAutomated);
    EXPECT_FALSE (project.tempoAutomated);
    EXPECT_EQ (automation.project.tempo, "120");
}

TEST (FlStudioFixtures, theTempoClipsGiveTheSecondsOfTheIndependentReading)
{
    const auto file = fixture ("auto-basic.flp");
    if (fixtureMissing (file))
        GTEST_SKIP() << "FL fixtures not present";
    const auto result = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_TRUE (project.tempo.has_value());
    const auto map = buildTempoMap (std::stod (*project.tempo), project.tempoChanges);
    ASSERT_TRUE (map.isValid());
    const std::pair<double, double> expected[] = {{4, 2.000},  {8, 3.994},   {12, 6.093},
                                                  {16, 8.363}, {32, 16.363}, {64, 32.363}};
    for (const auto& [beats, seconds] : expected)
        EXPECT_NEAR (map.secondsAt (beats), seconds, 0.005) << beats;
}

} // namespace
} // namespace sarnik
