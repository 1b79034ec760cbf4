// One stored project exported to a workstation format: folder names, tempo and
// signature fallbacks, the first failure kept, and a target that never shows
// a ".partial" folder or loses what it held before.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Readers/Logic/LogicImport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Support/ChildRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include <unistd.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

// The reports expected below, such as "(120 BPM)" and "signature: 4/4", follow from this line, so
// changing it means changing them too.
const juce::String tempo120 = "TEMPO 120 4 4";

// Looks for ".partial" anywhere in a name and not just at its end, because a numbered temporary
// folder is called "Sarnik Export.partial (2)".
bool hasPartialFolder (const juce::StringArray& names)
{
    for (const auto& name : names)
        if (name.contains (".partial"))
            return true;
    return false;
}

/** A stored project "song" at 120 BPM: a track Lead with middle C when withLead,
    and a track Loop whose item plays loop.wav for itemSeconds. */
std::int64_t storeSongWithLoop (ExportLibrary& library, bool withLead, double itemSeconds, double fileSeconds = 1.0,
                                double playRate = 1.0)
{
    // The name matters beyond this helper: the progress test looks for "loop.wav" in the exported
    // "Samples" folder.
    const auto sample = library.sources().getChildFile ("loop.wav");
    // Gives the same 0 as a project that cannot be stored, so one ASSERT_NE on the id covers both
    // failures.
    if (! test::writeTestWav (sample, fileSeconds))
        return 0;
    // Lead is written before Loop, and the Logic test relies on that order; without Lead, Loop is
    // track 0. itemSeconds is time on the timeline, so the item uses itemSeconds * playRate of the
    // file: 2.0 s at rate 0.5 needs 1.0 s of it.
    return library.storeReaper ("song", test::reaperText (tempo120, (withLead ? test::reaperMidiTrack ("Lead") : juce::String())
                                                                        + test::reaperAudioTrack ("Loop", sample, itemSeconds, playRate)));
}

// Reads the report from disk through the path in the result. A refused or cancelled run has an
// empty reportFile, so check the error first.
juce::String reportOf (const DawExportResult& result)
{
    return fileBytes (juce::File (result.reportFile));
}

// Returns the first options line of the report, or an empty string when there is none; a check for
// some expected part then fails instead of passing unnoticed.
juce::String optionsLine (const juce::String& report)
{
    for (const auto& line : reportLines (report))
        if (line.startsWith ("Options: "))
            return line;
    return {};
}
} // namespace

TEST (ProjectExport, APublishedFolderIsNamedAfterTheProjectAndATakenNameGetsANumber)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    // A slash cannot stand in a folder name, so it becomes "_" on disk, while the result still
    // gives the project name as it was asked for.
    auto request = library.request (id, "A/B", ExportFormat::reaperProject);
    // Copying is asked for although the project holds only MIDI, which is what makes the check for
    // an empty "Samples" folder below meaningful.
    request.copySamples = true;

    const auto first = library.run (request);
    ASSERT_TRUE (first.error.isEmpty()) << first.error;
    EXPECT_TRUE (first.done);
    EXPECT_FALSE (first.cancelled);
    EXPECT_EQ (first.projectName, "A/B");
    const auto folder = library.target().getChildFile ("A_B - REAPER project");
    EXPECT_TRUE (folder.getChildFile ("A_B - REAPER project.rpp").existsAsFile());
    EXPECT_EQ (juce::File (first.reportFile), folder.getChildFile ("Export report.txt"));
    // The track text holds a note-on and its note-off, which count as one note.
    EXPECT_EQ (first.notes, 1);
    // Nothing to copy: no empty "Samples" folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // The same request runs again with the first folder still in place, so the name has to move on
    // to "(2)" and the first folder has to stay.
    const auto second = library.run (request);
    ASSERT_TRUE (second.error.isEmpty()) << second.error;
    EXPECT_EQ (juce::File (second.reportFile).getParentDirectory().getFileName(), "A_B - REAPER project (2)");
    EXPECT_EQ (library.targetNames(), juce::StringArray ({"A_B - REAPER project", "A_B - REAPER project (2)"}));
}

TEST (ProjectExport, ExportsIntoOneFolderAtOnceTakeTheNextFreeNames)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto request = library.request (id, "Song", ExportFormat::reaperProject);

    // Exports start while the first is still writing: every one takes a name of its
    // own at its start, and all of them publish.
    std::vector<DawExportResult> later;
    // The later exports run inside the progress callback, on the same thread and database, so the
    // first export stands still at step 3 until both have returned. They publish before it does,
    // and it must still get the unnumbered name.
    const auto first = library.run (
        request, [] { return false; },
        [&] (const sarnikExportRun::ExportProgress& p)
        {
            // Step 3 may be reported more than once; the check for an empty list keeps the first
            // export from starting another pair. The inner runs get no progress callback, so they
            // cannot nest further.
            if (p.step == 3 && later.empty())
            {
                later.push_back (library.run (request));
                later.push_back (library.run (request));
            }
        });
    // Stops here if step 3 was never reported, since the loop below indexes both entries.
    ASSERT_EQ (later.size(), 2u);
    // Two runs that took the same name would collapse into one entry and fail the comparison. The
    // set does not tell which run got which name.
    std::set<juce::String> folders;
    for (const auto& result : {first, later[0], later[1]})
    {
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        folders.insert (juce::File (result.reportFile).getParentDirectory().getFileName());
    }
    EXPECT_EQ (folders, (std::set<juce::String>{"Song - REAPER project", "Song - REAPER project (2)",
                                                "Song - REAPER project (3)"}));
    EXPECT_EQ (library.targetNames(),
               juce::StringArray ({"Song - REAPER project", "Song - REAPER project (2)", "Song - REAPER project (3)"}));

    // A name given back is free again for the next export.
    library.target().getChildFile ("Song - REAPER project").deleteRecursively();
    // Numbers 2 and 3 are still taken, yet the plain name comes back: the search takes the lowest
    // free name and does not count on from the highest.
    const auto again = library.run (request);
    EXPECT_EQ (juce::File (again.reportFile).getParentDirectory().getFileName(), "Song - REAPER project");
}

TEST (ProjectExport, AnExportOfAnotherProcessIntoTheSameFolderAtOnceTakesTheNextFreeName)
{
    // The other process is this test program started afresh, which finds its part here: a copy
    // made by fork alone would inherit this process's threads' locks (the allocator's among them)
    // as they stood, and could wait on one for ever.
    constexpr const char* otherExport = "SARNIK_TEST_OTHER_EXPORT";
    // Set only in the environment handed to the child below, so an ordinary run of the test skips
    // this block. The child must leave through _exit at its end, or it would go on to start a
    // child of its own.
    if (const char* given = std::getenv (otherExport))
    {
        // The fields are, in order: database file, project id, target folder, data folder and
        // answer file. No quote characters are given, so quotes in a path stay part of it.
        const auto fields = juce::StringArray::fromTokens (juce::String::fromUTF8 (given), "\n", {});
        // Exit code 1 means that the fields were wrong or the database did not open, 2 that the
        // export failed, and 0 that it published.
        int code = 1;
        if (fields.size() == 5)
        {
            DawExportRequest request;
            request.projectId = fields[1].getLargeIntValue();
            request.projectName = "Song";
            request.targetFolder = juce::File (fields[2]);
            request.dataFolder = juce::File (fields[3]);
            request.format = (int) ExportFormat::reaperProject;
            const juce::File theirs (fields[4]);
            SarnikDatabase own;
            // A reader connection, because the parent holds the writer connection to the same file
            // while the child exports.
            if (own.open (juce::File (fields[0]), SarnikDatabase::readerConnection))
            {
                const auto result = exportProjectToDaw (own, request, [] { return false; }, {}, {}, {});
                // The answer file carries either the folder name or the error text, so the parent
                // can show why the child failed.
                theirs.replaceWithText (result.error.isEmpty() ? juce::File (result.reportFile).getParentDirectory().getFileName()
                                                               : "failed: " + result.error);
                code = result.error.isEmpty() ? 0 : 2;
            }
        }
        // _exit does not flush stdio buffers, so output still waiting in them would be lost
        // without this call.
        std::fflush (nullptr);
        ::_exit (code);
    }

    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto request = library.request (id, "Song", ExportFormat::reaperProject);
    ASSERT_TRUE (library.target().createDirectory());

    // The other process is made before this one claims anything, so it shares none of its claims, and
    // runs its whole export while this one has its name and is about to write. Everything the child
    // needs before its start is made here: between fork and exec it only waits for the word and starts.
    const auto theirs = library.folder.file ("theirs.txt");
    // The order must match the indexes the child reads at the top of the test, and the count must
    // stay at the five it checks for.
    juce::StringArray fields;
    fields.add (library.folder.file ("sarnik.db").getFullPathName());
    fields.add (juce::String (id));
    fields.add (request.targetFolder.getFullPathName());
    fields.add (request.dataFolder.getFullPathName());
    fields.add (theirs.getFullPathName());
    const auto given = juce::String (otherExport) + "=" + fields.joinIntoString ("\n");
    // environmentList keeps a bare pointer into this string, and arguments keeps one into the
    // filter below, so both must live until the fork.
    const std::string environment = given.toStdString();
    // Limits the child to this one test. The name is taken from the running test, so renaming the
    // test cannot leave the filter behind.
    const std::string filter = std::string ("--gtest_filter=") + ::testing::UnitTest::GetInstance()->current_test_suite()->name()
                               + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The child gets the parent's whole environment plus one entry. No entry of that name can be
    // there already, as getenv found none above.
    std::vector<char*> environmentList;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environmentList.push_back (*entry);
    // execve takes pointers to non-const char but does not write through them, which makes the
    // cast acceptable here and in arguments.
    environmentList.push_back (const_cast<char*> (environment.c_str()));
    // execve finds the end of the list by this null pointer.
    environmentList.push_back (nullptr);
    // On Linux this path leads to the running program itself, so the child starts the same test
    // binary wherever it was built.
    char self[] = "/proc/self/exe";
    char* const arguments[] = { self, const_cast<char*> (filter.c_str()), nullptr };
    int start[2] = { -1, -1 };
    // The pipe carries the start signal: one byte from the parent lets the child begin, and a
    // closed pipe tells it to give up.
    ASSERT_EQ (::pipe (start), 0);
    const auto child = ::fork();
    ASSERT_GE (child, 0);
    // The child closes its own copy of the write end first. If it kept that open, read could never
    // report end of file when the parent closes its end without writing.
    if (child == 0)
    {
        ::close (start[1]);
        char go = 0;
        // Read gives 1 only when the parent sent its byte; at end of file it gives 0 and the child
        // exits with 1. execve returns only on failure, which ends in the same exit.
        if (::read (start[0], &go, 1) == 1)
            ::execve (self, arguments, environmentList.data());
        ::_exit (1);
    }
    ::close (start[0]);
    // Bounded: a child that hangs is killed, and the test fails instead of waiting for ever.
    std::optional<test::ChildEnd> end;
    const auto first = library.run (request, [] { return false; },
                                    [&] (const sarnikExportRun::ExportProgress& p)
                                    {
                                        // The child may be started and waited for only once, even
                                        // if step 3 is reported again, because a child already
                                        // waited for cannot be waited for a second time.
                                        if (p.step == 3 && ! end)
                                        {
                                            EXPECT_EQ (::write (start[1], "g", 1), 1);
                                            // Waiting inside the callback holds the parent's
                                            // export at step 3 while the child's whole export
                                            // runs, so the two really overlap.
                                            end = test::waitForChild (child, 120.0);
                                        }
                                    });
    ::close (start[1]);
    // Reached when step 3 was never reported. Closing the write end above has already made the
    // child exit with 1, so this wait collects it and the next check fails.
    if (! end)
        end = test::waitForChild (child, 120.0);
    EXPECT_TRUE (end->exited && end->exitCode == 0) << theirs.loadFileAsString();
    // The number shows that the child saw the name held by the other process, although the parent
    // had not published its folder yet.
    EXPECT_EQ (theirs.loadFileAsString(), "Song - REAPER project (2)");
    EXPECT_TRUE (first.error.isEmpty()) << first.error;
    EXPECT_EQ (juce::File (first.reportFile).getParentDirectory().getFileName(), "Song - REAPER project");
    EXPECT_EQ (library.targetNames(), juce::StringArray ({ "Song - REAPER project", "Song - REAPER project (2)" }));
}

TEST (ProjectExport, TempoAndSignatureFallbacksAreNotedAndShownInTheOptions)
{
    // update is the SET part of an SQL statement run on the stored project. A null notice means
    // that no notice is expected, and withGaps is then left unchecked.
    struct Case
    {
        const char* name;
        ExportFormat format;
        const char* update;
        const char* notice;
        const char* optionsPart;
    };
    // 6/32 halves evenly to 3/16, which Live can show; 7 is odd, so 7/32 cannot be brought down to
    // 16 and falls back to 4/4. A missing tempo is marked as assumed in the options line, a
    // missing signature is not. 97.5 is shown with two decimals.
    const Case cases[] = {
        {"no tempo", ExportFormat::reaperProject, "tempo = NULL", "120 BPM was used because the project has no tempo",
         "(120 BPM); tempo assumed: yes; signature: 4/4"},
        {"no signature", ExportFormat::reaperProject, "time_sig_den = 'x'",
         "4/4 was used because the project has no time signature", "(120 BPM); signature: 4/4"},
        {"6/32 in Live", ExportFormat::abletonLiveSet, "time_sig_num = '6', time_sig_den = '32'",
         "The time signature 6/32 was written as 3/16 because Live has no denominators above 16", "; signature: 3/16;"},
        {"7/32 in Live", ExportFormat::abletonLiveSet, "time_sig_num = '7', time_sig_den = '32'",
         "The time signature 7/32 cannot be shown in Live; 4/4 was used", "; signature: 4/4;"},
        {"odd tempo", ExportFormat::dawProject, "tempo = '97.5'", nullptr, "tempo: from project (97.50 BPM); signature"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new library for each case keeps changed rows and taken folder names from reaching the
        // next one.
        ExportLibrary library;
        const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
        ASSERT_NE (id, 0);
        // The row is changed after storing, so the export meets values such as the denominator 'x'
        // straight from the database, whatever the reader would make of them.
        library.sql ("UPDATE projects SET " + juce::String (c.update) + " WHERE id = " + juce::String (id));
        const auto result = library.run (library.request (id, "Song", c.format));
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        const auto report = reportOf (result);
        if (c.notice != nullptr)
        {
            EXPECT_TRUE (report.contains (c.notice)) << report;
            EXPECT_TRUE (result.withGaps);
        }
        EXPECT_TRUE (optionsLine (report).contains (c.optionsPart)) << optionsLine (report);
    }
}

TEST (ProjectExport, UnknownTempoChangesFailUnderTheProjectTempoAndDropTheirAudioUnderTheStartingTempo)
{
    ExportLibrary library;
    const auto id = storeSongWithLoop (library, true, 1.0);
    ASSERT_NE (id, 0);
    // The flag says that the tempo changes, while the deletion below removes the rows that would
    // say how. Together they make the changes unknown.
    library.sql ("UPDATE projects SET tempo_automated = 1 WHERE id = " + juce::String (id));
    library.sql ("DELETE FROM project_tempo_changes WHERE project_id = " + juce::String (id));

    auto request = library.request (id, "Song", ExportFormat::reaperProject);
    // tempoMode is still at its default here, and under it the export refuses to guess and leaves
    // neither a report nor a folder.
    const auto refused = library.run (request);
    EXPECT_EQ (refused.error, "Tempo changes are not known. Choose the starting tempo to export a partial arrangement.");
    EXPECT_TRUE (refused.reportFile.isEmpty());
    EXPECT_TRUE (library.targetNames().isEmpty());

    // Both modes must give the same outcome. The second run lands in a numbered folder, which does
    // no harm because the report is found through the result.
    for (const int mode : {1, 2})
    {
        SCOPED_TRACE (mode);
        request.tempoMode = mode;
        const auto result = library.run (request);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        // Only the audio is dropped, since its place depends on the assumed tempo; the note of the
        // Lead track is kept.
        EXPECT_EQ (result.audioClips, 0);
        EXPECT_EQ (result.notes, 1);
        const auto report = reportOf (result);
        EXPECT_TRUE (report.contains ("Audio that depends on the assumed tempo was left out")) << report;
        EXPECT_TRUE (report.contains ("The starting tempo was used after tempo changes were left out"));
        EXPECT_TRUE (optionsLine (report).contains ("(120 BPM); tempo assumed: yes; signature: "));
    }
}

TEST (ProjectExport, TheFirstFailureIsKeptAndNothingIsLeftInTheTarget)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    // Unknown tempo changes alone would fail this export. With the unusable target added below,
    // there are two reasons to fail, and the error has to name the one met first.
    library.sql ("UPDATE projects SET tempo_automated = 1 WHERE id = " + juce::String (id));
    library.sql ("DELETE FROM project_tempo_changes WHERE project_id = " + juce::String (id));

    // A target that is a file: no temporary folder can be made in it.
    ASSERT_TRUE (library.target().replaceWithText ("not a folder"));
    const auto noFolder = library.run (library.request (id, "Song", ExportFormat::reaperProject));
    EXPECT_EQ (noFolder.error, library.target().getFullPathName() + " is a file, not a folder. Choose a folder for the export.");
    // A failed run is finished too: done says that the run has ended, not that it succeeded.
    EXPECT_TRUE (noFolder.done);
    EXPECT_EQ (library.target().loadFileAsString(), "not a folder");

    // The target is still a file here, yet the error is about the project, so reading the project
    // comes before the check of the target.
    const auto missing = library.run (library.request (id + 100, "Song", ExportFormat::reaperProject));
    EXPECT_EQ (missing.error, "The project data could not be read");
}

TEST (ProjectExport, ALogicPackageComesBackThroughTheLogicReader)
{
    ExportLibrary library;
    const auto id = storeSongWithLoop (library, true, 0.5);
    ASSERT_NE (id, 0);
    auto request = library.request (id, "Song", ExportFormat::logicProProject);
    request.copySamples = true;
    const auto result = library.run (request);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // Searches below the target as well, because the package lies inside the export folder and not
    // directly in the target.
    const auto packages = library.target().findChildFiles (juce::File::findDirectories, true, "*.logicx");
    ASSERT_EQ (packages.size(), 1) << library.targetNames().joinIntoString (", ");
    EXPECT_TRUE (packages[0].getChildFile ("Alternatives/000/MetaData.plist").existsAsFile());
    // Even with copySamples set, a Logic export puts no "Samples" folder beside the package.
    EXPECT_FALSE (packages[0].getParentDirectory().getChildFile ("Samples").exists());

    ScanResult read;
    // The package is read directly, without storing it in the library, so the checks below see
    // just what the Logic reader finds in it.
    importLogicProject (read, packages[0], nullptr, nullptr, {});
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    std::vector<std::string> names;
    // A track without a name becomes an empty string, so it shows up as a mismatch in the
    // comparison below.
    for (const auto& track : read.project.tracks)
        names.push_back (track.name.value_or (""));
    EXPECT_EQ (names, (std::vector<std::string> { "Lead", "Loop" }));
    // Totals over all clips: one note from Lead and one audio content from Loop must survive the
    // way out and back.
    std::size_t notes = 0, audio = 0;
    for (const auto& clip : read.project.clips)
        for (const auto& content : clip.contents)
        {
            notes += content.notes.size();
            audio += content.kind == ContentKind::audio ? 1 : 0;
        }
    EXPECT_EQ (notes, 1u);
    EXPECT_EQ (audio, 1u);
    EXPECT_EQ (read.project.tempo, std::optional<std::string> ("120"));
}

TEST (ProjectExport, CancellingAtAnyStepLeavesNoFolderAndNoError)
{
    ExportLibrary library;
    const auto id = storeSongWithLoop (library, true, 0.5);
    ASSERT_NE (id, 0);
    auto request = library.request (id, "Song", ExportFormat::reaperProject);
    // With copying on, the run also passes through the sample step, so stops during it are among
    // those tried.
    request.copySamples = true;

    // Counting the polls of a run that is not stopped gives every point a stop can come at.
    int polls = 0;
    ASSERT_TRUE (library.run (request, [&] { ++polls; return false; }).error.isEmpty());
    // Removes what the counting run published, so that the target must be empty after each
    // cancelled run.
    library.target().deleteRecursively();
    // Guards against a loop that tests next to nothing because the export hardly ever asks whether
    // to stop.
    ASSERT_GT (polls, 3);
    for (int stopAt = 1; stopAt <= polls; ++stopAt)
    {
        SCOPED_TRACE (stopAt);
        int asked = 0;
        // Answers true from poll number stopAt onwards. With stopAt 3 the answers are false,
        // false, true, and true for any poll after that.
        const auto result = library.run (request, [&] { return ++asked >= stopAt; });
        // Holds for the last poll as well, so a stop at the latest point the export asks about
        // still prevents publishing.
        EXPECT_TRUE (result.cancelled);
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_TRUE (result.reportFile.isEmpty());
        EXPECT_TRUE (result.done);
        EXPECT_FALSE (hasPartialFolder (library.targetNames()));
        EXPECT_TRUE (library.targetNames().isEmpty()) << library.targetNames().joinIntoString (", ");
    }
}

TEST (ProjectExport, AFolderThatAppearsUnderTheFinalNameIsNeverReplacedOrRemoved)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto finalFolder = library.target().getChildFile ("Song - REAPER project");
    // Someone else makes the final folder while the project file is written.
    const auto result = library.run (library.request (id, "Song", ExportFormat::reaperProject), [] { return false; },
                                     [&] (const sarnikExportRun::ExportProgress& p)
                                     {
                                         // The folder is made directly on disk and not through an
                                         // export, after the run has already settled on its name.
                                         // The exists check makes it happen only once.
                                         if (p.step == 3 && ! finalFolder.exists())
                                             finalFolder.createDirectory();
                                     });
    // The run must fail instead of falling back to "(2)": a free name is looked for at the start
    // and not again when publishing.
    EXPECT_EQ (result.error, "The export folder name was taken during the export");
    EXPECT_TRUE (finalFolder.isDirectory());
    // A single name means that the temporary folder of the failed run is gone and the other
    // party's folder is still there.
    EXPECT_EQ (library.targetNames(), juce::StringArray ({"Song - REAPER project"}));
    EXPECT_FALSE (finalFolder.getChildFile ("Export report.txt").exists());
}

TEST (ProjectExport, ATemporaryFolderOfAnotherRunIsLeftAloneAndTheNextFreeNameUsed)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText (tempo120, test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto other = library.target().getChildFile ("Sarnik Export.partial");
    // create also makes the missing parent folders, so this line brings both the target and the
    // other run's temporary folder into being.
    ASSERT_TRUE (other.getChildFile ("theirs.txt").create().wasOk());
    std::vector<juce::String> seen;
    const auto result = library.run (library.request (id, "Song", ExportFormat::reaperProject), [] { return false; },
                                     [&] (const sarnikExportRun::ExportProgress& p)
                                     {
                                         // By step 1 the run has made its temporary folder, so its
                                         // name can be caught here; after publishing it is gone.
                                         if (p.step == 1)
                                             for (const auto& name : library.targetNames())
                                                 seen.push_back (name);
                                     });
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_NE (std::find (seen.begin(), seen.end(), "Sarnik Export.partial (2)"), seen.end());
    EXPECT_TRUE (other.getChildFile ("theirs.txt").existsAsFile());
    // The run cleans up only its own temporary folder. The other one stays, although its name has
    // the same form.
    EXPECT_EQ (library.targetNames(), juce::StringArray ({"Sarnik Export.partial", "Song - REAPER project"}));
}

TEST (ProjectExport, ProgressGoesThroughTheStepsTheFormatNeeds)
{
    struct Case
    {
        ExportFormat format;
        std::vector<int> steps;
    };
    // DAWproject goes from step 1 straight to step 3, while the other two formats pass through
    // step 2 as well.
    const Case cases[] = {
        {ExportFormat::dawProject, {0, 1, 3, 4}},
        {ExportFormat::reaperProject, {0, 1, 2, 3, 4}},
        {ExportFormat::abletonLiveSet, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.format);
        ExportLibrary library;
        const auto id = storeSongWithLoop (library, false, 0.5);
        ASSERT_NE (id, 0);
        auto request = library.request (id, "Song", c.format);
        request.copySamples = true;
        std::vector<int> steps;
        // Stays true only while each report gives a total of 0 samples. It is updated for every
        // format but checked for DAWproject alone.
        bool dawprojectCountsZero = true;
        const auto result = library.run (request, [] { return false; },
                                         [&] (const sarnikExportRun::ExportProgress& p)
                                         {
                                             // Repeated reports of one step count once, but going
                                             // back to an earlier step would add an entry and fail
                                             // the comparison.
                                             if (steps.empty() || steps.back() != p.step)
                                                 steps.push_back (p.step);
                                             dawprojectCountsZero = dawprojectCountsZero && p.samplesTotal == 0;
                                         });
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (steps, c.steps);
        if (c.format == ExportFormat::dawProject)
        {
            // copySamples is set for this format too, yet no samples are counted and no "Samples"
            // folder appears.
            EXPECT_TRUE (dawprojectCountsZero);
            EXPECT_FALSE (juce::File (result.reportFile).getSiblingFile ("Samples").exists());
        }
        else
            EXPECT_TRUE (juce::File (result.reportFile).getSiblingFile ("Samples").getChildFile ("loop.wav").existsAsFile());
        EXPECT_EQ (result.audioClips, 1);
    }
}

TEST (ProjectExport, LiveSetsWithoutCopiedSamplesKeepTheirAbsolutePaths)
{
    ExportLibrary library;
    const auto id = storeSongWithLoop (library, false, 0.5);
    ASSERT_NE (id, 0);
    // copySamples is left at its default, so the clip has to point to the file where it already
    // lies.
    const auto result = library.run (library.request (id, "Song", ExportFormat::abletonLiveSet));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.audioClips, 1);
    // With no item omitted and one clip counted, the missing "Samples" folder below cannot be
    // explained by a dropped clip.
    EXPECT_EQ (result.itemsOmitted, 0) << reportOf (result);
    EXPECT_FALSE (juce::File (result.reportFile).getSiblingFile ("Samples").exists());
}

TEST (ProjectExport, StretchedAudioIsRenderedThroughTheGivenRenderer)
{
    ExportLibrary library;
    // Half speed: one second of the file plays for two seconds.
    const auto id = storeSongWithLoop (library, false, 2.0, 2.0, 0.5);
    ASSERT_NE (id, 0);
    int calls = 0;
    // Stands in for real stretching: it writes one plain WAV named after the first track into
    // "Audio tracks" of the folder the export passes in, and reports how many files it wrote.
    // at(0) throws if the timeline arrives without tracks.
    const StretchedSectionRenderer renderer = [&] (const ExportTimeline& timeline, const juce::File& folder,
                                                   const std::string&, const std::function<bool()>&)
    {
        ++calls;
        const auto out = folder.getChildFile ("Audio tracks").getChildFile (juce::String (timeline.tracks.at (0).name) + ".wav");
        out.getParentDirectory().createDirectory();
        SectionRenderOutcome outcome;
        outcome.written = test::writeTestWav (out, 2.0) ? 1 : 0;
        return outcome;
    };
    auto request = library.request (id, "Song", ExportFormat::reaperProject);
    request.copySamples = true;
    const auto result = library.run (request, [] { return false; }, {}, renderer);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // One call serves the whole run, so the renderer is not asked a second time for the same item.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (result.audioClips, 1);
    EXPECT_TRUE (reportOf (result).contains ("Stretched audio was rendered to new WAV files at the project tempo"));

    // Without a renderer the export does not put the clip in at the wrong speed; it leaves it out
    // and says so in the report.
    const auto unrendered = library.run (request);
    EXPECT_EQ (unrendered.audioClips, 0);
    EXPECT_TRUE (reportOf (unrendered).contains ("Stretched audio could not be rendered"));
}

TEST (ProjectExport, FolderHelpersClaimOnlyFreeNames)
{
    test::TempFolder folder;
    EXPECT_TRUE (createNewFolder (folder.file ("a")));
    // A folder that is already there counts as a failure, which lets a caller treat true as proof
    // that the name is its own.
    EXPECT_FALSE (createNewFolder (folder.file ("a")));
    // Missing parent folders are not made, so a mistyped or deleted target is not quietly created.
    EXPECT_FALSE (createNewFolder (folder.file ("missing/b")));
    // "a" exists from the first check, and numbering starts at 2.
    EXPECT_EQ (createFreeFolder (folder.folder, "a", 10).getFileName(), "a (2)");
    // When no folder can be made, the answer is an empty File, which callers have to check for
    // before using it.
    EXPECT_EQ (createFreeFolder (folder.file ("missing"), "a", 10), juce::File());

    const auto finished = folder.file ("finished");
    ASSERT_TRUE (finished.getChildFile ("x.txt").create().wasOk());
    // "a" is empty, which is the hard case: a plain POSIX rename would replace an empty folder
    // without an error. The refusal also leaves the finished folder whole, so the next call can
    // still publish it.
    EXPECT_EQ (publishExportFolder (finished, folder.file ("a")), "The export folder name was taken during the export");
    EXPECT_TRUE (publishExportFolder (finished, folder.file ("published")).isEmpty());
    EXPECT_TRUE (folder.file ("published/x.txt").existsAsFile());
    // Publishing moves the folder and does not copy it, so nothing stays under the old name.
    EXPECT_FALSE (finished.exists());
}
} // namespace sarnik
