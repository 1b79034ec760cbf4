// The library update after a program update, on a real library of .dawproject
// files whose stored calculations an older program wrote: the outdated
// projects are read again once with their box and chip, a pause stops after
// the current project and "Continue now" reads the rest, failures and late
// outdated projects decide the marker, and a restart after a complete update
// reads nothing. Also the marker itself, which must change with every
// calculation the re-read decision asks for, and the box texts.

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Update/Scan/LibraryUpdate.h"

#include "Core/Update/Scan/ReReadDecision.h"
#include "Core/Update/Scan/ReadShell.h"
#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::ReadShell;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;
using sarnik::test::writeDawproject;

namespace
{
TEST (LibraryUpdateMarker, TheMarkerCoversEveryCalculationAFormatCanRequire)
{
    const auto required = requiredCalcVersions();
    const auto marker = libraryUpdateMarkerText();
    // The marker is split at its commas so that the checks compare whole entries. A plain text
    // search would take "x@1" for present when the marker holds "x@12".
    juce::StringArray tokens;
    tokens.addTokens (marker, ",", "");

    for (const char* format :
         {"ableton", "bitwig", "reaper", "dawproject", "flstudio", "cubase", "logic", "studioone", "morningdaw", ""})
        for (const auto& calc : calcsForFormat (format))
            EXPECT_TRUE (tokens.contains (juce::String (calcVersionText (calc))))
                << format << ": " << calcVersionText (calc);

    // The tempo course is required without being in the table; the marker of the
    // table alone would not notice a raise of its version.
    EXPECT_TRUE (tokens.contains ("tempo-verlauf@" + juce::String (tempoCourseCalcVersion)));
    EXPECT_NE (marker, juce::String (currentCalcVersionsText()));
    // The marker is the table's text with more behind it, so a stored marker holding the table
    // alone compares as unequal. ageProjects() relies on this difference: it stores the table's
    // text as the old marker.
    EXPECT_TRUE (marker.startsWith (juce::String (currentCalcVersionsText())));

    // Raising any one of them gives another marker.
    for (size_t i = 0; i < required.size(); ++i)
    {
        // Each round starts from a fresh copy, so exactly one version differs from the real list.
        // An entry that libraryUpdateMarkerText() left out of its text would give the same marker
        // here and fail under its name.
        auto raised = required;
        raised[i].version += 1;
        EXPECT_NE (libraryUpdateMarkerText (raised), marker) << required[i].name;
    }
}

TEST (LibraryUpdateTexts, TheBoxContentsFillTheirCountsAndLines)
{
    // DONE stands in the text twice, and both places must be filled.
    EXPECT_EQ (fillDoneTotal ("DONE of TOTAL, DONE", 2, 5), "2 of 5, 2");

    const auto running = libraryUpdateRunningContent (1, 4, false, "1.4.2");
    EXPECT_EQ (running.title, "Library update");
    EXPECT_EQ (running.countsText, "1 of 4 projects updated");
    EXPECT_TRUE (running.fractionShown);
    // The fraction is done divided by total, here 1 / 4 = 0.25.
    EXPECT_DOUBLE_EQ (running.fraction, 0.25);
    EXPECT_EQ (running.lines.size(), 3);
    EXPECT_EQ (running.footnote, "Why: Sarnik 1.4.2 reads older projects again so that new features cover them too.");
    EXPECT_EQ (running.resultText, juce::String());

    // The stop flag adds one line behind the usual three. The size is asserted first because the
    // next check reads index 3; the pause test further down reads the same index.
    const auto stopping = libraryUpdateRunningContent (1, 4, true, "1.4.2");
    ASSERT_EQ (stopping.lines.size(), 4);
    EXPECT_EQ (stopping.lines[3], "Stopping after the current project.");

    // No total yet: no fraction (and no division by zero).
    EXPECT_FALSE (libraryUpdateRunningContent (0, 0, false, "1.4.2").fractionShown);

    struct PausedCase
    {
        int done, total;
        const char* firstLine;
    };
    // The rest is total minus done: 3 - 0 = 3, 3 - 1 = 2, and 3 - 2 = 1, which takes the singular
    // sentence. For 5 of 3 the difference would be -2, and the text must show 0 instead.
    for (const auto& c : {PausedCase{0, 3, "The other 3 keep their previous state until then."},
                          PausedCase{1, 3, "The other 2 keep their previous state until then."},
                          PausedCase{2, 3, "The other one keeps its previous state until then."},
                          PausedCase{5, 3, "The other 0 keep their previous state until then."}})
    {
        const auto paused = libraryUpdatePausedContent (c.done, c.total);
        EXPECT_EQ (paused.title, "Library update paused");
        EXPECT_EQ (paused.lines, juce::StringArray (c.firstLine, "Sarnik continues the next time it starts."));
        EXPECT_FALSE (paused.fractionShown);
    }
    // The noun follows the total and not the done count: with a total of 1 it reads "project" even
    // though none is done.
    EXPECT_EQ (libraryUpdatePausedContent (0, 1).countsText, "0 of 1 project updated");
    EXPECT_EQ (libraryUpdatePausedContent (0, 1).lines[0], "The other one keeps its previous state until then.");

    EXPECT_EQ (whatsNewText ("1.0.1"),
               "New in this version: missing samples can be located by hand, and more samples are found.");
    // A version without a news text gives an empty string.
    EXPECT_EQ (whatsNewText ("1.4.2"), juce::String());
    // The version is written out here and in the expected box and run texts of other tests, so
    // raising the program's version means changing them together.
    EXPECT_EQ (sarnikVersionText(), "1.4.2");
}

// Gives each test its own library in a temporary folder, a second folder for the project files,
// and a shell that runs the update and records its boxes, chips, runs and setting writes. Messages
// go through a queued dispatcher installed for the length of the test. The usual course is
// importLibrary(), ageProjects(), start the update, then runReads() to carry it to its end.
class LibraryUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher found here is kept so that TearDown() can put it back. Should opening the
        // store fail, the assertion leaves SetUp() before the shell exists; TearDown() still runs,
        // and resetting an empty pointer does nothing.
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
        shell = std::make_unique<ReadShell> (store, *dispatcher);
    }

    void TearDown() override
    {
        // The shell was built on the store and the dispatcher, so it has to go before either. Each
        // drain delivers what the step before it may have queued, and the earlier dispatcher comes
        // back last, once nothing more is expected in this one.
        shell.reset();
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Three projects read by this version. */
    void importLibrary()
    {
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE (writeDawproject (music.file (juce::String (name) + ".dawproject"), name));
        shell->readFolder (music.folder);
        shell->runReads();
        // A failed assertion in a helper leaves just the helper, and the calling test goes on. The
        // list is cleared afterwards so that finished[0] in a test is the update's read and not
        // the import's.
        ASSERT_EQ (shell->finished.back().read, 3);
        shell->finished.clear();
    }

    /** What an older program left: the tempo course one version lower and the marker
        it wrote, which named the table alone. */
    void ageProjects (const juce::String& condition = "1")
    {
        // The condition is appended to the WHERE clause; the default "1" is true for each row and
        // so takes in all projects.
        shell->write (
            "UPDATE project_calcs SET calc_version = calc_version - 1 WHERE calc_name LIKE 'tempo-verlauf%' AND " +
            condition);
        shell->writeSetting (libraryUpdatedForKey, currentCalcVersionsText());
        // The marker's own write has to be through before the record is cleared. Otherwise
        // settingWritesOf() could report it as one the update made.
        shell->settleWrites();
        shell->settingWrites.clear();
    }

    juce::String path (const char* name) const
    {
        return music.file (juce::String (name) + ".dawproject").getFullPathName();
    }

    // Finds the project by its full path, because the calculation rows carry its id and not its
    // name.
    juce::String projectCondition (const char* name) const
    {
        return "project_id = (SELECT id FROM projects WHERE path = '" + path (name) + "')";
    }

    // Asks the library itself through the reader, independent of what the update reports about its
    // work. The call returns an error text, empty on success. Tests compare the result with an
    // ordered array, so the order of the paths counts too.
    juce::StringArray outdated()
    {
        juce::StringArray paths;
        EXPECT_EQ (listProjectsToReadAgain (store.reader(), paths), juce::String());
        return paths;
    }

    // Members are built in this order and destroyed in reverse. The data folder must stand before
    // the store, whose initializer uses it, and the shell stands last so that it goes first.
    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
    TempFolder music;
    std::unique_ptr<ReadShell> shell;
};
} // namespace

TEST_F (LibraryUpdateTest, AfterAProgramUpdateTheOutdatedProjectsAreReadOnceAndARestartReadsNothing)
{
    importLibrary();
    EXPECT_TRUE (outdated().isEmpty());
    ageProjects();
    EXPECT_EQ (outdated(), juce::StringArray (path ("A"), path ("B"), path ("C")));

    LogCapture log;
    ASSERT_TRUE (shell->update.startIfOutdated());
    EXPECT_TRUE (log.contains ("Library update | start | 3 projects"));
    EXPECT_EQ (shell->runLabels.joinIntoString ("|"), "Update to Sarnik 1.4.2");
    EXPECT_TRUE (shell->chipShowsUpdate);
    EXPECT_TRUE (shell->pluginScanning);
    ASSERT_FALSE (shell->boxes.empty());
    EXPECT_EQ (shell->boxes[0].state, LibraryUpdateBoxState::running);
    // The first box is shown before any project is done, with the total already known: 0 of 3.
    EXPECT_EQ (shell->boxes[0].content, libraryUpdateRunningContent (0, 3, false, "1.4.2"));

    shell->runReads();
    ASSERT_EQ (shell->finished.size(), 1u);
    const auto& progress = shell->finished[0];
    EXPECT_EQ (progress.read, 3);
    // The files are the same as at the import, yet all three count as changed: outdated
    // calculations are enough to have a project read again.
    EXPECT_EQ (progress.changed, 3);
    EXPECT_EQ (progress.unchanged, 0);
    EXPECT_FALSE (shell->update.isQueuedOrRunning());
    EXPECT_FALSE (shell->pluginScanning);

    EXPECT_TRUE (
        log.contains ("Library update | finished | read 3, failed 0, missing 0 | marker set yes | still outdated 0"));
    const auto& last = shell->boxes.back();
    EXPECT_EQ (last.state, LibraryUpdateBoxState::finished);
    EXPECT_EQ (last.content.title, "Library updated");
    EXPECT_EQ (last.content.countsText, "3 projects read again.");
    EXPECT_EQ (last.content.resultText, juce::String());
    EXPECT_EQ (last.content.footnote, juce::String());
    EXPECT_TRUE (last.content.lines.isEmpty());
    EXPECT_EQ (shell->chips.back().state, LibraryUpdateChipState::finished);
    EXPECT_EQ (shell->settingWritesOf (libraryUpdatedForKey), juce::StringArray (libraryUpdateMarkerText()));
    EXPECT_TRUE (outdated().isEmpty());

    // The next start finds the marker current and reads nothing.
    ReadShell restarted (store, *dispatcher);
    // A second shell on the same store plays the restarted program. It takes the marker from the
    // library, while its lists of runs and boxes are its own and start empty.
    EXPECT_EQ (restarted.readSetting (libraryUpdatedForKey), libraryUpdateMarkerText());
    EXPECT_FALSE (restarted.update.startIfOutdated());
    EXPECT_TRUE (restarted.runLabels.isEmpty());
    EXPECT_TRUE (restarted.boxes.empty());
}

TEST_F (LibraryUpdateTest, WithEveryProjectCurrentTheMarkerIsWrittenAgainAndNoBoxShows)
{
    importLibrary();
    shell->writeSetting (libraryUpdatedForKey, "older");
    shell->settleWrites();
    shell->settingWrites.clear();

    LogCapture log;
    // The stored text "older" differs from the current marker, so the start has to look for
    // outdated projects. It finds none, returns false because there is nothing to read, and still
    // writes the marker so that the next start can do without the search.
    EXPECT_FALSE (shell->update.startIfOutdated());
    EXPECT_TRUE (log.contains ("Library update | start | 0 projects"));
    EXPECT_EQ (shell->settingWritesOf (libraryUpdatedForKey), juce::StringArray (libraryUpdateMarkerText()));
    EXPECT_TRUE (shell->boxes.empty());
    // Only the import's own run: nothing was queued.
    EXPECT_EQ (shell->runLabels.size(), 1);
    ASSERT_EQ (shell->chips.size(), 1u);
    EXPECT_EQ (shell->chips[0].state, LibraryUpdateChipState::none);
}

TEST_F (LibraryUpdateTest, PauseStopsAfterTheCurrentProjectAndContinueReadsTheRest)
{
    importLibrary();
    ageProjects();

    // Hold the writer so that the first project's store waits while the pause comes.
    juce::WaitableEvent entered, release;
    // This job keeps the writer busy until release is signalled, so the update's stores pile up
    // behind it. The 20 second limit keeps a failing test from hanging for good.
    store.writeQueue()->enqueue (
        [&] (SarnikDatabase&)
        {
            entered.signal();
            release.wait (20000);
            return juce::String();
        },
        [] (bool, const juce::String&) {}, 0, false);
    // Waits until the job is really running, so the writer is held before the update starts.
    ASSERT_TRUE (entered.wait (5000));

    LogCapture log;
    shell->update.start();
    ASSERT_NE (shell->scan, nullptr);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;
    // Polls until the first store has been handed over, for 20 seconds at most. The assertion
    // below tells a timeout from success, as the loop ends the same way for both.
    while (shell->scan->sharedTally()->queuedWrites.load() < 1 && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (2);
    // The read may hand the next stores over as well; they write nothing after the stop.
    ASSERT_GE (shell->scan->sharedTally()->queuedWrites.load(), 1);

    // At this point at least one store is queued and the writer has finished none. The box must
    // say that it is stopping already now, before the writer is let go; the waiting store is then
    // completed, which makes the 1 of 3 below.
    shell->update.stop();
    EXPECT_TRUE (log.contains ("Library update | stop requested"));
    EXPECT_EQ (shell->boxes.back().state, LibraryUpdateBoxState::stopping);
    EXPECT_EQ (shell->boxes.back().content.lines[3], "Stopping after the current project.");
    release.signal();
    shell->runReads();

    EXPECT_TRUE (log.contains ("Library update | stopped | 1 of 3 | marker not set"));
    EXPECT_EQ (shell->boxes.back().state, LibraryUpdateBoxState::paused);
    EXPECT_EQ (shell->boxes.back().content, libraryUpdatePausedContent (1, 3));
    EXPECT_EQ (shell->chips.back().state, LibraryUpdateChipState::paused);
    EXPECT_EQ (shell->chips.back().done, 1);
    EXPECT_EQ (shell->chips.back().total, 3);
    // A paused update leaves the marker alone. Were it set here, the next start would take the
    // library for current and B and C would stay outdated.
    EXPECT_TRUE (shell->settingWritesOf (libraryUpdatedForKey).isEmpty());
    // B and C were not reached. (A was stored, but its sample work was skipped by the
    // stop, so it may still count as outdated and is then read again.)
    const auto left = outdated();
    EXPECT_TRUE (left.contains (path ("B")) && left.contains (path ("C"))) << left.joinIntoString ("\n");

    // "Continue now" starts afresh with what is still outdated.
    const juce::String count (left.size());
    // The total is the length of the list found after the pause, which may be 2 or 3, so the
    // expected log lines are built from it. The new run counts from zero against that total and
    // does not carry on from 1 of 3.
    shell->update.start();
    EXPECT_TRUE (log.contains ("Library update | start | " + count + " projects"));
    shell->runReads();
    EXPECT_TRUE (log.contains ("Library update | finished | read " + count +
                               ", failed 0, missing 0 | marker set yes | still outdated 0"));
    EXPECT_EQ (shell->settingWritesOf (libraryUpdatedForKey), juce::StringArray (libraryUpdateMarkerText()));
    EXPECT_TRUE (outdated().isEmpty());
}

TEST_F (LibraryUpdateTest, PauseWhileTheUpdateWaitsBehindAnotherReadTakesItOutOfTheQueue)
{
    importLibrary();
    ageProjects();
    // The import of the library is the run before; another read now runs.
    shell->otherReadRunning = true;

    LogCapture log;
    shell->update.start();
    // The import took run 0, so the waiting update is run 1.
    EXPECT_EQ (shell->update.runIndex(), 1);
    EXPECT_FALSE (shell->pluginScanning);
    EXPECT_FALSE (shell->chipShowsUpdate);

    // The update's read has not begun, so there is no current project to wait for. The run is
    // dropped at once, its index becomes -1, and the box goes to paused without runReads(), with
    // all 3 projects still to do.
    shell->update.stop();
    EXPECT_EQ (shell->update.runIndex(), -1);
    EXPECT_TRUE (log.contains ("Library update | stopped while waiting | marker not set"));
    EXPECT_EQ (shell->runStates[1], 3);
    EXPECT_EQ (shell->boxes.back().state, LibraryUpdateBoxState::paused);
    EXPECT_EQ (shell->boxes.back().content.lines[0], "The other 3 keep their previous state until then.");
    EXPECT_EQ (shell->chips.back().state, LibraryUpdateChipState::paused);
    EXPECT_EQ (shell->chips.back().total, 3);
    // This is an array with the single element 0, not an array of length zero.
    EXPECT_EQ (shell->progressShown, juce::Array<int> (0));
    EXPECT_TRUE (shell->settingWritesOf (libraryUpdatedForKey).isEmpty());
    shell->otherReadRunning = false;
}

TEST_F (LibraryUpdateTest, ProjectsReadByOneVersionShareOneStoredSetOfCalculations)
{
    importLibrary();
    // Returns the first column of the first row. A query that fails or gives no row fails the test
    // with the database's error text.
    const auto count = [this] (const char* sql)
    {
        QueryRows rows (store.reader(), sql);
        EXPECT_TRUE (rows.next()) << rows.error();
        return rows.int64 (0);
    };
    // A project names a set for each moment its calculations were recorded at.
    const auto sets = count ("SELECT count(*) FROM calc_sets");
    const auto entries = count ("SELECT count(*) FROM calc_set_entries");
    // The numbers are taken from the library and not written out, so a new calculation does not
    // break the test. With 2 sets of 10 entries in total, say, the three projects would give 3 * 2
    // = 6 rows naming sets and 3 * 10 = 30 calculation rows, while the distinct sets stay at 2. If
    // each project had sets of its own, the distinct count would equal the row count.
    EXPECT_GT (entries, 2 * sets);
    EXPECT_EQ (count ("SELECT count(*) FROM project_calc_sets"), 3 * sets);
    EXPECT_EQ (count ("SELECT count(DISTINCT set_id) FROM project_calc_sets"), sets);
    EXPECT_EQ (count ("SELECT count(*) FROM project_calcs"), 3 * entries);
    EXPECT_TRUE (outdated().isEmpty());

    // One project made older stands alone; read again, it names the shared sets once more.
    ageProjects (projectCondition ("B"));
    EXPECT_EQ (outdated(), juce::StringArray (path ("B")));
    // Ageing changes versions but neither adds nor removes calculation rows.
    EXPECT_EQ (count ("SELECT count(*) FROM project_calcs"), 3 * entries);
    shell->update.start();
    shell->runReads();
    EXPECT_TRUE (outdated().isEmpty());
    EXPECT_EQ (count ("SELECT count(*) FROM project_calc_sets"), 3 * sets);
    // Both counts look at the sets that projects name. If B had kept a set of its own after the
    // second read, the distinct count would be above the first one.
    EXPECT_EQ (count ("SELECT count(DISTINCT set_id) FROM project_calc_sets"), sets);
}

TEST_F (LibraryUpdateTest, ProjectsThatFailInTheUpdateAreCountedAndStillLetTheMarkerBeSet)
{
    importLibrary();
    ageProjects();
    // The file is spoilt after the import, so B has a stored state that the failed read must leave
    // in place.
    ASSERT_TRUE (writeBytes (music.file ("B.dawproject"), "not a project"));

    LogCapture log;
    shell->update.start();
    shell->runReads();
    // One project failed and one is still outdated, so the failure accounts for the whole rest and
    // the marker may be set. Without this rule a single unreadable file would start the update
    // again at each program start.
    EXPECT_TRUE (
        log.contains ("Library update | finished | read 2, failed 1, missing 0 | marker set yes | still outdated 1"));
    const auto& last = shell->boxes.back().content;
    EXPECT_EQ (last.countsText, "2 projects read again.");
    EXPECT_EQ (last.resultText, "1 could not be updated and keeps its previous state.");
    EXPECT_EQ (last.footnote, "The reasons are listed in the details.");
    EXPECT_EQ (shell->settingWritesOf (libraryUpdatedForKey), juce::StringArray (libraryUpdateMarkerText()));
    // The failed project stays outdated, so every later read of its folder tries it again.
    EXPECT_EQ (outdated(), juce::StringArray (path ("B")));
}

TEST_F (LibraryUpdateTest, AProjectOutdatedOutsideTheUpdateLeavesTheMarkerUnset)
{
    importLibrary();
    ageProjects (projectCondition ("A") + " OR " + projectCondition ("B"));
    EXPECT_EQ (outdated(), juce::StringArray (path ("A"), path ("B")));

    LogCapture log;
    // The update takes its list at the start, A and B, so C, aged below, is not part of this run.
    shell->update.start();
    // C becomes outdated while the update runs (as when it was stored meanwhile).
    shell->write (
        "UPDATE project_calcs SET calc_version = calc_version - 1 WHERE calc_name LIKE 'tempo-verlauf%' AND " +
        projectCondition ("C"));
    shell->runReads();
    // The library is asked again at the end. One project is outdated but none failed, so the rest
    // is not explained by failures and the marker stays unset; the next start can then find C. The
    // box still says finished, because the run did all it had set out to do.
    EXPECT_TRUE (
        log.contains ("Library update | finished | read 2, failed 0, missing 0 | marker set no | still outdated 1"));
    EXPECT_TRUE (shell->settingWritesOf (libraryUpdatedForKey).isEmpty());
    EXPECT_EQ (shell->boxes.back().state, LibraryUpdateBoxState::finished);
}

TEST_F (LibraryUpdateTest, AReadThatFailsLeavesTheMarkerUnsetAndSaysSo)
{
    importLibrary();
    ageProjects();

    LogCapture log;
    // This breaks the read as a whole, unlike a single bad project, which is counted as failed and
    // lets the update finish. Here nothing is stored, so all three projects remain outdated.
    shell->nextReadBroken = true;
    shell->update.start();
    shell->runReads();
    EXPECT_TRUE (log.contains ("Library update | broken | marker not set"));
    EXPECT_EQ (shell->boxes.back().state, LibraryUpdateBoxState::failed);
    EXPECT_EQ (shell->boxes.back().content.title, "Library update");
    EXPECT_EQ (shell->boxes.back().content.lines,
               juce::StringArray ("The library could not be updated. Details are in the log."));
    EXPECT_EQ (shell->chips.back().state, LibraryUpdateChipState::failed);
    EXPECT_TRUE (shell->settingWritesOf (libraryUpdatedForKey).isEmpty());
    EXPECT_EQ (outdated().size(), 3);
}

TEST_F (LibraryUpdateTest, OnlyTheUpdatesOwnReadIsTakenAndNothingRunsWithoutALibrary)
{
    importLibrary();
    ageProjects();
    shell->update.start();
    // Another read's end is not the update's.
    auto other = FolderScan::Progress();
    other.finished = true;
    shell->current = 7;
    // The log is captured after the start, so the start's own line is not in it and any update
    // line found here would come from finish().
    LogCapture log;
    shell->update.finish (other);
    EXPECT_TRUE (shell->update.isQueuedOrRunning());
    EXPECT_FALSE (log.contains ("Library update | "));
    shell->current = 0;
    shell->runReads();

    store.close();
    // With the store closed, both ways of starting must do nothing: no run is queued and no marker
    // is written. TearDown() closes the store a second time.
    ReadShell closed (store, *dispatcher);
    EXPECT_FALSE (closed.update.startIfOutdated());
    closed.update.start();
    EXPECT_TRUE (closed.runLabels.isEmpty());
    EXPECT_TRUE (closed.settingWrites.isEmpty());
}

TEST_F (LibraryUpdateTest, TheChipOpensTheBoxOnlyForTheUpdateAndTheImportDialogForgetsAnEndedOne)
{
    using Chip = LibraryUpdateChipState;
    // No read runs: the chip opens the box only while it holds an update state.
    EXPECT_FALSE (shell->update.chipOpensBox (Chip::none));
    // chipOpensBox() depends on the chip's state and on which read is running, as the cases below
    // show.
    EXPECT_TRUE (shell->update.chipOpensBox (Chip::paused));
    EXPECT_FALSE (shell->update.hasBoxToShow (Chip::none));
    EXPECT_TRUE (shell->update.hasBoxToShow (Chip::finished));

    // Another read runs: the chip does its own action whatever it holds.
    shell->otherReadRunning = true;
    EXPECT_FALSE (shell->update.chipOpensBox (Chip::paused));
    shell->otherReadRunning = false;

    // The update's read runs.
    importLibrary();
    ageProjects();
    shell->update.start();
    ASSERT_NE (shell->scan, nullptr);
    // While the update's own read runs, the box can be opened even though the chip's state is
    // none. The scan is asserted first because a merely queued update would not test this.
    EXPECT_TRUE (shell->update.chipOpensBox (Chip::none));
    EXPECT_TRUE (shell->update.hasBoxToShow (Chip::none));
    shell->runReads();

    // Finished and failed are ended states and are cleared. Paused stays, since projects are left
    // and the chip is a way back to the box.
    EXPECT_EQ (chipStateAfterImportDialog (Chip::finished), Chip::none);
    EXPECT_EQ (chipStateAfterImportDialog (Chip::failed), Chip::none);
    EXPECT_EQ (chipStateAfterImportDialog (Chip::paused), Chip::paused);
    EXPECT_EQ (chipStateAfterImportDialog (Chip::none), Chip::none);

    struct ReloadCase
    {
        bool open, update, waiting, tour, reload;
    };
    // The first case is the one that allows the reload: the dialog's studio is open and nothing
    // else holds. Each other case changes one of the four flags from it, so every flag is shown to
    // prevent the reload by itself.
    for (const auto& c : {ReloadCase{true, false, false, false, true}, ReloadCase{false, false, false, false, false},
                          ReloadCase{true, true, false, false, false}, ReloadCase{true, false, true, false, false},
                          ReloadCase{true, false, false, true, false}})
        EXPECT_EQ (studioMayReloadAfterImportDialog (c.open, c.update, c.waiting, c.tour), c.reload)
            << c.open << c.update << c.waiting << c.tour;
}
