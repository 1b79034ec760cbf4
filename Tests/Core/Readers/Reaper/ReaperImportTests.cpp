// REAPER projects through the whole import and the library read: the real
// project of the fixtures, a tempo envelope of time-linear ramps whose marker
// times must come back as REAPER's own arithmetic gives them, the audio files
// beside a project, the save time, the failures, and the counts a library
// read stores (and that a second read reads nothing), empty tracks among them.

#include "Core/Readers/Reaper/ReaperImport.h"

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/FixtureFiles.h"
#include "Support/SideBySideReads.h"
#include "Core/Readers/Reaper/ReaperTestProjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace sarnik
{
namespace
{
using namespace reapertest;
using test::TempFolder;
using test::writeText;

// Writes the text under the given name and imports that file, so a second call with the same
// folder and name overwrites the first. Tests below rely on this: the file left behind is the text
// of the last call. The caller's folder must outlive the result if the file is to be read again.
ScanResult importText (const TempFolder& folder, const std::string& text, const char* name = "Song.rpp")
{
    const auto file = folder.file (name);
    // A failed write is recorded but does not stop the helper, so the import still runs and its
    // error reaches the caller as well.
    EXPECT_TRUE (writeText (file, text));
    ScanResult result;
    importReaperProject (result, file, nullptr, nullptr, {});
    return result;
}

TEST (ReaperImport, theRealProjectOfTheFixtures)
{
    const auto file = test::fixtureFile ("reaper", "test1.rpp");
    // Without the fixture there is nothing to compare, and the test ends before the import.
    if (test::fixtureMissing (file))
        return;
    ScanResult result;
    importReaperProject (result, file, nullptr, nullptr, {});
    // An ASSERT, because the fields below describe a finished import. After an error they would
    // only add misleading failures, and the indexed accesses need the sizes asserted before them.
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "reaper");
    ASSERT_EQ (project.tracks.size(), 1u);
    EXPECT_EQ (project.tracks[0].name, std::optional<std::string> ("Track1"));
    EXPECT_EQ (project.tracks[0].volume, std::optional<std::string> ("1"));
    EXPECT_EQ (project.tempo, std::optional<std::string> ("135"));
    EXPECT_EQ (project.timeSigNum, std::optional<std::string> ("4"));
    EXPECT_EQ (project.applicationVersion, std::optional<std::string> ("7.51"));
    ASSERT_EQ (project.devices.size(), 2u);
    EXPECT_EQ (project.devices[0].name, "ReaEQ");
    EXPECT_EQ (project.devices[0].channel, "Master");
    EXPECT_EQ (project.devices[0].pluginId, "vst2:1919247729");
    EXPECT_EQ (project.devices[1].name, "ReaComp");
    // The first device names its channel, Master, while the second is tied to a track by the id
    // reaper_track_0, whose number counts from zero.
    EXPECT_EQ (project.devices[1].track, std::optional<std::string> ("reaper_track_0"));
    ASSERT_EQ (project.tempoChanges.size(), 2u);
    EXPECT_EQ (project.tempoChanges[0].origin, "reaper");
    EXPECT_TRUE (project.tempoMapComplete);
    EXPECT_TRUE (project.clips.empty());
    EXPECT_TRUE (project.markers.empty());
}

/** Seconds to quarter notes as REAPER counts them: each stretch between two
    points adds the mean of its tempos at both ends (a ramp is linear in time). */
double reaperQuarters (const std::vector<std::array<double, 3>>& points, double seconds)
{
    // The sum is built stretch by stretch. With the points of the marker test, 10.125 s takes the
    // whole first ramp, 130 * 8 / 60 = 17.3333 quarters, then 2.125 s of the second. That one has
    // fallen from 160 to 121.75 bpm by then, so it adds 140.875 * 2.125 / 60 = 4.9893, giving
    // 22.3227.
    double quarters = 0.0;
    // The points must be sorted by time. The loop stops at the first point that is not before the
    // wanted time, so exactly 8.0 s is answered by the first ramp alone, and a time at or before
    // the first point gives 0.
    for (std::size_t i = 0; i < points.size() && seconds > points[i][0]; ++i)
    {
        const auto [t, bpm, shape] = points[i];
        // The stretch ends at the next point or at the wanted time, whichever comes first. The
        // last point has no successor, so its stretch runs as far as asked.
        const double end = i + 1 < points.size() ? std::min (points[i + 1][0], seconds) : seconds;
        // The tempo holds over the stretch unless the test below finds a ramp. With equal tempos
        // at both ends the mean is the tempo itself, so steps and ramps share one formula.
        double bpmAtEnd = bpm;
        // Shape 0 ramps towards the next point. The tempo is taken where the stretch ends, not at
        // the next point: 0.5 s into 100 to 160 bpm over 8 s it is 100 + 60 * 0.5 / 8 = 103.75.
        // The division by the gap requires a ramp's two points to lie at different times.
        if (shape == 0.0 && i + 1 < points.size())
            bpmAtEnd = bpm + (points[i + 1][1] - bpm) * (end - t) / (points[i + 1][0] - t);
        quarters += (bpm + bpmAtEnd) / 2.0 * (end - t) / 60.0;
    }
    return quarters;
}

// Checks the importer against the separate arithmetic of reaperQuarters and then sends each result
// back through the tempo map. An error in the ramp formula shows in the first comparison, a map
// that disagrees with the importer in the second.
TEST (ReaperImport, markerTimesFollowTheTimeLinearRampsOfTheTempoEnvelope)
{
    // Two ramps and a step: 100 to 160 bpm over 8 s, back to 70 over 5 s, then 140 held.
    const std::vector<std::array<double, 3>> points{{0, 100, 0}, {8, 160, 0}, {13, 70, 1}, {20, 140, 1}};
    // The TEMPO line gives the same 100 bpm as the envelope's first point and as the start tempo
    // handed to buildTempoMap below. The three have to change together.
    std::string body = "TEMPO 100 4 4\n<TEMPOENVEX\n";
    for (const auto& [t, bpm, shape] : points)
        body += "PT " + std::to_string (t) + " " + std::to_string (bpm) + " " + std::to_string ((int)shape) + "\n";
    body += ">\n";
    // The times are chosen for their place in the envelope: inside both ramps, just before and
    // exactly on the point at 8 s, in the held stretch from 13 s, and after the last point at 20
    // s. They need no more than six decimals, which is what std::to_string writes.
    const std::vector<double> markerSeconds{0.5, 3.25, 7.999, 8.0, 10.125, 12.5, 16.0, 21.75, 40.0};
    for (std::size_t i = 0; i < markerSeconds.size(); ++i)
        body += "MARKER " + std::to_string (i + 1) + " " + std::to_string (markerSeconds[i]) + " m" +
                std::to_string (i) + " 0\n";

    TempFolder folder;
    const auto result = importText (folder, projectText (body));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;

    // Every point carries the signature in force, so each gives a signature row beside its tempo row.
    ASSERT_EQ (project.tempoChanges.size(), 2 * points.size());
    // One form for each point, in order: shape 0 is expected as a ramp and shape 1 as a jump.
    const char* forms[] = {"ramp", "ramp", "jump", "jump"};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Rows come in pairs, so point i has its tempo at row 2 * i and its signature at 2 * i +
        // 1. The point at 13 s, for instance, owns rows 4 and 5.
        EXPECT_EQ (project.tempoChanges[2 * i].form, std::optional<std::string> (forms[i])) << i;
        EXPECT_EQ (project.tempoChanges[2 * i + 1].kind, std::optional<std::string> ("signature")) << i;
    }
    for (const auto& row : project.tempoChanges)
        EXPECT_EQ (row.origin, "reaper");
    EXPECT_TRUE (project.tempoMapComplete);
    EXPECT_TRUE (project.tempoAutomated);

    const auto map = buildTempoMap (100.0, project.tempoChanges);
    ASSERT_TRUE (map.isValid());
    // The sizes must agree before the loop uses one index for both lists. Markers are expected in
    // the order in which they were written.
    ASSERT_EQ (project.markers.size(), markerSeconds.size());
    for (std::size_t i = 0; i < markerSeconds.size(); ++i)
    {
        // A marker's time is stored as text and counts quarter notes, not the seconds of the
        // project file.
        const double beats = std::stod (project.markers[i].time);
        // The tolerance leaves room for rounding only. Treating a ramp as linear in beats instead
        // of in time would miss it by far.
        EXPECT_NEAR (beats, reaperQuarters (points, markerSeconds[i]), 1e-9) << i;
        // The way back from quarter notes to seconds is allowed one millisecond.
        EXPECT_NEAR (map.secondsAt (beats), markerSeconds[i], 0.001) << i;
    }
}

// A curved point cannot be represented exactly, so it is counted as a ramp that is linear in time
// and reported as a finding. The tempo map still has to come out complete.
TEST (ReaperImport, curvedTempoPointsAndJumpsKeepTheTempoMap)
{
    // A fast-start curve from 100 to 140 bpm over 4 s, then at 8 s a ramp's end
    // at 90 and a jump to 180 at the same time, written as REAPER writes them.
    const std::string body = "TEMPO 100 4 4\n<TEMPOENVEX\nPT 0 100 3\nPT 4 140 1\nPT 8 90 0\nPT 8 180 1\n>\n" +
                             track (midiItem (9, 1, "E 0 90 3c 60\nE 960 80 3c 00\n")) + "MARKER 1 10 After 0\n";
    TempFolder folder;
    const auto result = importText (folder, projectText (body));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;

    // The two points at 8 s give one row: the jump's.
    ASSERT_EQ (project.tempoChanges.size(), 6u);
    EXPECT_EQ (project.tempoChanges[0].form, std::optional<std::string> ("ramp"));
    EXPECT_EQ (project.tempoChanges[4].tempo, std::optional<std::string> ("180"));
    EXPECT_EQ (project.tempoChanges[4].form, std::optional<std::string> ("jump"));
    EXPECT_TRUE (project.tempoMapComplete);

    // 4 s ramped from 100 to 140, 4 s at 140, 1 s at 180: the clip at 9 s, the marker a second later.
    const double at8 = 4.0 * 120.0 / 60.0 + 4.0 * 140.0 / 60.0;
    ASSERT_EQ (project.clips.size(), 1u) << project.importFindings;
    ASSERT_EQ (project.markers.size(), 1u);
    // The marker at 10 s lies two seconds into the held 180 bpm: 8 + 9.3333 quarters up to 8 s,
    // plus 6, gives 23.3333. Had the point with 90 bpm won at 8 s, the last part would be only 3.
    EXPECT_NEAR (std::stod (project.markers[0].time), at8 + 2.0 * 180.0 / 60.0, 1e-9);
    // The detail counts the curved points that were taken as linear, here just the one with shape
    // 3. The findings are compared as text, so the order of the JSON fields matters.
    EXPECT_NE (project.importFindings.find ("\"code\":\"reaper_tempokurven_linear\",\"detail\":\"1\""),
               std::string::npos)
        << project.importFindings;
    EXPECT_EQ (project.importFindings.find ("tempo_nicht_lesbar"), std::string::npos) << project.importFindings;
}

TEST (ReaperImport, tempoRowsOfStepsAndSignatures)
{
    // The values of a point are its seconds, tempo, shape and the two numbers of its signature,
    // where 0/0 means that it sets none. Four seconds at 120 bpm are 8 quarters, the time of both
    // rows of the second point.
    const auto rows = reaperTempoRows ({{0, 120, 1, 0, 0}, {4, 90, 1, 3, 4}});
    ASSERT_EQ (rows.size(), 3u);
    // Flattens a row into one line so that a single comparison covers its fields. An absent
    // optional shows as "-", which proves that a signature row carries neither tempo nor form.
    const auto text = [] (const TempoChangeRow& row)
    {
        return row.time.value_or ("-") + " " + row.kind.value_or ("-") + " " + row.tempo.value_or ("-") + " " +
               row.form.value_or ("-") + " " + std::to_string (row.numerator) + "/" + std::to_string (row.denominator) +
               " " + row.origin;
    };
    EXPECT_EQ (text (rows[0]), "0 tempo 120 jump 0/0 reaper");
    EXPECT_EQ (text (rows[1]), "8 tempo 90 jump 0/0 reaper");
    EXPECT_EQ (text (rows[2]), "8 signature - - 3/4 reaper");
    // A ramp from 60 to 120 bpm over 2 s has a mean of 90, so the second point falls at 90 * 2 /
    // 60 = 3 quarters. Holding 60 would give 2.
    const auto ramp = reaperTempoRows ({{0, 60, 0, 0, 0}, {2, 120, 1, 0, 0}});
    ASSERT_EQ (ramp.size(), 2u);
    EXPECT_EQ (ramp[0].form, std::optional<std::string> ("ramp"));
    EXPECT_EQ (ramp[1].time, std::optional<std::string> ("3"));
}

// Four items cover the outcomes of the search for audio: found through a Windows path, found
// through a relative path, not found, and refused for its file ending. An item without usable
// audio still gives a clip.
TEST (ReaperImport, audioFilesBesideTheProjectAndTheOnesMissing)
{
    TempFolder folder;
    ASSERT_TRUE (writeText (folder.file ("Audio/kick.wav"), test::wavFile (88200, 2, 44100)));
    // The name contains ".wav" but ends in ".txt". The file exists, so only the check of its
    // ending can turn it away.
    ASSERT_TRUE (writeText (folder.file ("notes.wav.txt"), "no audio"));
    const auto body = "TEMPO 120 4 4\n" +
                      track (audioItem (0, 2, "C:\\Audio\\kick.wav") + audioItem (2, 4, "Audio/kick.wav", "LOOP 1\n") +
                             audioItem (4, 1, "Audio/snare.wav") + audioItem (5, 1, "notes.wav.txt"));
    const auto result = importText (folder, projectText (body));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), 4u) << project.importFindings;
    const auto kick = folder.file ("Audio/kick.wav").getFullPathName().toStdString();
    // The path with a drive letter and the relative one lead to the same file, because a path that
    // does not exist as written is also tried below the project's folder.
    for (int i : {0, 1})
    {
        ASSERT_EQ (project.clips[(std::size_t)i].contents.size(), 1u) << i;
        EXPECT_EQ (project.clips[(std::size_t)i].contents[0].filePath, kick);
    }
    // 88200 / 44100 = 2 is the loop end expected of the looped item, although the item itself is 4
    // s long.
    EXPECT_EQ (project.clips[1].loopEnd, std::optional<std::string> ("2"));
    EXPECT_TRUE (project.clips[2].contents.empty());

    // Only the file with an audio ending that was not found counts as missing. The index 2 is the
    // place of its clip in project.clips, so clips dropped or reordered would break the link.
    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].fileName, "snare.wav");
    EXPECT_EQ (project.missingSamples[0].clipIndexes, (std::vector<std::uint64_t>{2}));
    // One finding gathers both items without audio: its count is 2, and the detail splits it into
    // one file not found and one without an audio ending.
    EXPECT_NE (
        project.importFindings.find ("\"code\":\"reaper_audio_ohne_tonquelle\",\"detail\":\"Datei nicht gefunden: 1; "
                                     "keine Audio-Endung: 1\",\"count\":2"),
        std::string::npos)
        << project.importFindings;
    ASSERT_FALSE (project.sampleAnalyses.empty());
    for (const auto& sample : project.sampleAnalyses)
        if (sample.path == kick)
        {
            EXPECT_TRUE (sample.headerDuration.known) << sample.headerDuration.reason;
        }
}

TEST (ReaperImport, theSaveTimeIsCheckedAgainstTheFileDate)
{
    TempFolder folder;
    const auto file = folder.file ("Dated.rpp");
    // The file is dated 1700000000 s below, and a save time up to one day later is accepted:
    // 1700000000 + 86400 = 1700086400 passes and one second more does not. The first case is the
    // last second before 2005 in UTC.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"0.1 \"7.0/win64\" 1104537599", "Zeitstempel vor 2005"},
        {"0.1 \"7.0/win64\" 1700086401", "Zeitstempel nach dem Dateidatum"},
        {"0.1 \"7.0/win64\" 1700086400", ""},
    };
    for (const auto& [header, reason] : cases)
    {
        ASSERT_TRUE (writeText (file, projectText ("TEMPO 120\n", header)));
        // Set after the write, which would otherwise leave the current date on the file. The extra
        // 999 ms must be cut off and not rounded up, or the limit would move by a second and
        // 1700086401 would pass.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time ((juce::int64)1700000000 * 1000 + 999)));
        ScanResult result;
        importReaperProject (result, file, nullptr, nullptr, {});
        ASSERT_EQ (result.error, juce::String()) << header;
        // The date is known exactly when no reason is given, so a refused save time does not fail
        // the import but leaves its reason behind.
        EXPECT_EQ (result.project.dateInFile.known, reason.empty()) << header;
        EXPECT_EQ (result.project.dateInFile.reason, reason) << header;
    }
}

TEST (ReaperImport, failuresNameTheirStep)
{
    TempFolder folder;
    EXPECT_EQ (importText (folder, "<OTHER\n>\n").error, "REAPER-Datei nicht lesbar: Zeile 1: REAPER_PROJECT fehlt");
    EXPECT_EQ (importText (folder, projectText (track ("<ITEM\nPOSITION 1x\n>\n"))).error,
               "REAPER nicht umwandelbar: Zeile 4: keine Zahl: 1x");
    const auto missing = folder.file ("none.rpp");
    ScanResult result;
    importReaperProject (result, missing, nullptr, nullptr, {});
    // Only the start is compared, as the rest of the message is not fixed here.
    EXPECT_TRUE (result.error.startsWith ("Datei nicht lesbar: "));
    // Through the reader table as the library update calls it.
    const auto scanned = scanProjectFile (folder.file ("Song.rpp"), nullptr, nullptr, {});
    // Song.rpp still holds the text of the last importText call, the item with the bad POSITION.
    // The message must survive the way through scanProjectFile unchanged, since classifyScanError
    // sorts failures by their text.
    EXPECT_EQ (scanned.error, "REAPER nicht umwandelbar: Zeile 4: keine Zahl: 1x");
    EXPECT_EQ (classifyScanError (scanned.error), "convert");
}

TEST (ReaperImport, aProjectBeyondTheBudgetIsRefusedWhileItsLinesAreRead)
{
    // Counted while the text is read: five million empty tracks held 3 GiB in
    // their tree and document before the document's count refused them.
    const ImportBudget budget;
    // Both limits are taken from a default ImportBudget, so the cases follow when its numbers
    // change.
    const auto lineLimit = budget.elements + 2 * budget.notes;
    // Repeats one line inside the project. The third argument may open a block around the lines,
    // and then one more ">" is added to close it; without it only the project itself is closed.
    const auto projectOf = [] (const std::string& line, std::size_t count, const std::string& around = {})
    {
        std::string text = "<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000\n" + around;
        // The texts are very long, so the room is reserved at once; the 16 spare bytes hold the
        // closing lines.
        text.reserve (text.size() + count * line.size() + 16);
        for (std::size_t i = 0; i < count; ++i)
            text += line;
        return text + (around.empty() ? "" : ">\n") + ">\n";
    };
    struct Case
    {
        const char* what;
        std::string text;
        std::string error;
    };
    // The last two cases sit on both sides of the limit. The line that opens the track counts too,
    // so lineLimit lines inside it are one too many, while lineLimit - 1 just fit.
    const Case cases[] = {
        { "one track more than the document may hold elements", projectOf ("<TRACK\n>\n", budget.elements + 1),
          "REAPER-Datei nicht lesbar: Zu viele Elemente: mehr als " + std::to_string (budget.elements) },
        { "a track of one line more than the budget", projectOf ("VOLPAN 1 0 -1 -1 1\n", lineLimit, "<TRACK\n"),
          "REAPER-Datei nicht lesbar: Zu viele Zeilen: mehr als " + std::to_string (lineLimit) },
        { "a track of as many lines as the budget", projectOf ("VOLPAN 1 0 -1 -1 1\n", lineLimit - 1, "<TRACK\n"), "" },
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        const auto result = importText (folder, c.text);
        EXPECT_EQ (result.error.toStdString(), c.error) << c.what;
        // A refused project must leave no tracks behind, not the part that was read before the
        // limit.
        EXPECT_EQ (result.project.tracks.size(), c.error.empty() ? 1u : 0u) << c.what;
    }
}

TEST (ReaperImport, projectsReadSideBySideHoldWhatTheirTokensAndLinesTake)
{
    // 100,000 lines of 33 tokens in one track: 10 MB of text, some 66 MB of tree, claimed
    // before it is read. Three at once into a budget that holds two trees but not two claims.
    std::string line = "ZZ";
    for (int token = 0; token < 32; ++token)
        line += " 12";
    std::string body = "<TRACK\n";
    for (int i = 0; i < 100000; ++i)
        body += line + "\n";
    TempFolder folder;
    const auto file = folder.file ("Wide.rpp");
    ASSERT_TRUE (writeText (file, projectText (body + ">\n")));

    // 150 MiB, which is 157,286,400 bytes. The number has to stay between two trees and two
    // claims, or the reads would no longer have to share the budget as intended.
    MemoryBudget budget (std::uint64_t (150) << 20);
    const auto peak = test::readEachSideBySide<ScanResult> (
        budget, "REAPER projects of 100,000 lines of 33 tokens", 3,
        [&] (ScanResult& result) { importReaperProject (result, file, nullptr, nullptr, {}); },
        [] (const ScanResult& result)
        {
            EXPECT_EQ (result.error, "");
            EXPECT_EQ (result.project.tracks.size(), 1u);
        });
    // The lower bound shows that the tokens are really counted. The first word of a line is its
    // key and is kept apart from its 32 tokens; at 16 bytes a view they take 51.2 million bytes
    // for one project.
    EXPECT_GE (peak, std::uint64_t (100000) * 32 * sizeof (std::string_view));
    EXPECT_LE (peak, budget.limit());
    // What the reads claimed must be given back in full once they are done.
    EXPECT_EQ (budget.held(), 0u);
}

TEST (ReaperImport, aLibraryReadStoresWhatTheProjectHoldsAndASecondReadReadsNothing)
{
    TempFolder music;
    // Three notes, one after the other. The number after E is the distance in ticks from the event
    // before, so each note starts where the last one ended.
    const std::string notes =
        "E 0 90 3c 60\nE 480 80 3c 00\nE 0 90 40 60\nE 480 80 40 00\nE 0 90 43 60\nE 480 80 43 00\n";
    const auto body =
        "TEMPO 120 4 4\n<TEMPOENVEX\nPT 0 120 0\nPT 8 90 1 196611\n>\n" + track ("NAME Drums\nISBUS 1 1\n") +
        track ("NAME Kick\nISBUS 2 -1\nMAINSEND 1 0\n" + midiItem (0, 2, notes) + midiItem (4, 2, notes)) +
        track ("NAME Keys\n" + midiItem (0, 4, notes + "E 0 b0 01 40\n")) + "MARKER 1 2 Intro 0\n" +
        "MARKER 2 6 Verse 0\nMARKER 3 9 Bridge 0\n";
    ASSERT_TRUE (writeText (music.file ("Set/Hand.rpp"), projectText (body)));
    const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("reaper/test1.rpp");
    music.file ("Real").createDirectory();
    // The fixture is optional. When it cannot be copied, the expected counts below shrink by its
    // one project and one track.
    const bool withFixture = fixture.existsAsFile() && fixture.copyFileTo (music.file ("Real/test1.rpp"));

    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    const int projects = withFixture ? 2 : 1;
    EXPECT_EQ (first.found, projects);
    EXPECT_EQ (first.read, projects) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.tracksTotal, 3 + (withFixture ? 1 : 0));
    // Three items of three notes each. The controller event added to the Keys item must not count
    // as a note, and the fixture has no clips or markers, so these totals hold with or without it.
    EXPECT_EQ (first.notesTotal, 9);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 3);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM markers"), 3);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'reaper'"), projects);

    // Uses the same harness, which still holds what the first read stored. The files have not been
    // touched in between, so each must be recognised as unchanged.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, projects);
    EXPECT_EQ (second.failed, 0);
}

TEST (ReaperImport, anEmptyTrackIsKeptAndCountedInEveryFormREAPERWritesIt)
{
    const std::string notes = "E 0 90 3c 60\nE 480 80 3c 00\n";
    const std::string plain = "PEAKCOL 16576\nBEAT -1\nAUTOMODE 0\nVOLPAN 1 0 -1 -1 1\nMUTESOLO 0 0 0\nIPHASE 0\n"
                              "PLAYLISTVIEW 0 0\nISBUS 0 0\nBUSCOMP 0 0 0 0 0\nSHOWINMIX 1 0.6667 0.5 1 0.5 0 0 0\n"
                              "FREEMODE 0\nSEL 0\nREC 0 0 1 0 0 0 0 0\nVU 2\nTRACKHEIGHT 0 0 0 0 0 0 0\n"
                              "INQ 0 0 0 0.5 100 0 0 100\nNCHAN 2\n";
    const std::string fx = "FX 1\n<FXCHAIN\nSHOW 0\nLASTSEL 0\nDOCKED 0\n>\n";
    const std::string tail = "TRACKID {0A1B2C3D-0000-4000-8000-000000000001}\nPERF 0\nMIDIOUT -1\nMAINSEND 1 0\n";
    // A complete track with one item. Most cases place such tracks around the empty one, so that
    // an empty track that is dropped, or that swallows its neighbour, changes the count.
    const auto filled = [&] (const std::string& name)
    { return track ("NAME " + name + "\n" + plain + fx + tail + midiItem (0, 2, notes)); };
    // Each body holds exactly three tracks, which the checks below take for granted. The case with
    // a GUID writes its block by hand, because the GUID must stand on the opening line that
    // track() writes itself.
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"no items", filled ("One") + track ("NAME Empty\n" + plain + fx + tail) + filled ("Three")},
        {"no items and no effects", filled ("One") + track ("NAME Empty\n" + plain + tail) + filled ("Three")},
        {"nothing but its name", filled ("One") + track ("NAME Empty\n") + filled ("Three")},
        {"no name", filled ("One") + track ("NAME \"\"\n" + plain + fx + tail) + filled ("Three")},
        {"nothing at all", filled ("One") + track ("") + filled ("Three")},
        {"an empty folder", track ("NAME Folder\nISBUS 1 1\n" + tail) +
                                track ("NAME Inside\nISBUS 2 -1\n" + tail + midiItem (0, 2, notes)) + filled ("Three")},
        {"a folder with no children", filled ("One") + filled ("Two") + track ("NAME Folder\nISBUS 1 1\n" + tail)},
        {"hidden in the mixer and the track list",
         filled ("One") + track ("NAME Empty\nSHOWINMIX 0 0.6667 0.5 0 0.5 0 0 0\nTRACKHEIGHT 0 0 0 0 0 0 0\n" + tail) +
             filled ("Three")},
        {"only an envelope",
         filled ("One") +
             track ("NAME Empty\n" + plain + tail +
                    "<VOLENV2\nEGUID {0A1B2C3D-0000-4000-8000-000000000002}\nACT 1 -1\nVIS 1 1 1\nLANEHEIGHT 0 0\n"
                    "ARM 0\nDEFSHAPE 0 -1 -1\nPT 0 1 0\nPT 2 0.5 0\n>\n") +
             filled ("Three")},
        {"with its GUID on its first line",
         filled ("One") + "<TRACK {0A1B2C3D-0000-4000-8000-000000000003}\nNAME Empty\n" + plain + fx + tail + ">\n" +
             filled ("Three")},
    };
    for (const auto& test : cases)
    {
        TempFolder music;
        ASSERT_TRUE (writeText (music.file ("Set/Three.rpp"), projectText ("TEMPO 120 4 4\n" + test.body)));
        // importText adds Song.rpp to the same folder. The library read below therefore finds the
        // same project twice, which explains 2 projects and 6 tracks.
        const auto result = importText (music, projectText ("TEMPO 120 4 4\n" + test.body));
        ASSERT_EQ (result.error, juce::String()) << test.name;
        EXPECT_EQ (result.project.tracks.size(), 3u) << test.name << ": " << result.project.importFindings;

        test::ageFiles (music.folder);
        // A new harness for each case, so that the rows of one case do not add to the counts of
        // the next.
        test::ScanHarness harness;
        const auto read = harness.read (music.folder);
        EXPECT_EQ (read.read, 2) << test.name << ": " << test::ScanHarness::messages (read);
        EXPECT_EQ (read.tracksTotal, 6) << test.name;
        // Compares the stored rows as well as the reported total, because a track could be counted
        // and still not be written.
        EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM tracks"), 6) << test.name;
    }
}
} // namespace
} // namespace sarnik
