// A user's choice for a missing sample on a real library: the choice resolves
// the other missing samples of its folder, the projects concerned are read
// again, the result bar says what happened, and Undo restores exactly the
// state before, including a choice that the undone one had replaced. Late
// results of an earlier choice, a dropped re-read and a switch to another
// project change nothing they should not.

#include "Core/Update/Samples/SampleChoiceApply.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <mutex>

using namespace sarnik;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

namespace
{
/** Runs posted calls one at a time, so a test can stop between two of them. */
class StepDispatcher : public platform::MessageDispatcher
{
public:
    // The call is only queued here. It runs later on the thread that calls runOne, so a worker
    // that posts never executes it itself.
    void post (std::function<void()> call) override
    {
        std::lock_guard<std::mutex> guard (lock);
        calls.push_back (std::move (call));
    }

    // Takes the oldest call, so calls run in the order they were posted. An empty queue returns
    // false at once, without waiting for a worker that may still post.
    bool runOne()
    {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> guard (lock);
            if (calls.empty())
                return false;
            call = std::move (calls.front());
            calls.pop_front();
        }
        // The lock is released before the call runs, because the call may post another one and a
        // std::mutex must not be locked twice by the same thread.
        call();
        return true;
    }

    /** Runs calls until the condition holds (checked after each) or 20 s have passed. */
    bool runUntil (const std::function<bool()>& condition)
    {
        // The limit is only looked at while the queue is empty, so a long row of waiting calls is
        // not cut off by it. A condition that holds from the start returns true without running a
        // call.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;
        while (!condition())
        {
            if (!runOne())
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    return false;
                juce::Thread::sleep (1);
            }
        }
        return true;
    }

    // Also runs the calls that these calls post. It stops at the first moment the queue is empty,
    // so it does not wait for work still going on in another thread.
    void runAll()
    {
        while (runOne())
        {
        }
    }

private:
    // Guards the queue below, and is held only while a call is put in or taken out.
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};

// Keeps the last texts and counts the times a result was shown. Hiding changes only the visible
// flag, so a test can still read the texts and tell a hidden result from one that never came.
struct RecordingBar : SampleChoiceApply::ResultBar
{
    void show (const juce::String& main, const juce::String& detail) override
    {
        mainText = main;
        detailText = detail;
        visible = true;
        ++shown;
    }

    void hide() override { visible = false; }

    juce::String mainText;
    juce::String detailText;
    bool visible = false;
    int shown = 0;
};

// Plays the window's part without starting a read: a request is only written down, and the test
// decides when it runs or whether it is dropped.
struct RecordingHost : SampleChoiceApply::Host
{
    explicit RecordingHost (LibraryStore& libraryStore) : store (libraryStore) {}

    int startFolderScan (const juce::StringArray& paths) override
    {
        requests.push_back (paths);
        // The number of a request is its index in the list, so the first one is 0. The same number
        // has to be handed back when the read ends or is dropped.
        return (int)requests.size() - 1;
    }

    void reloadViews() override { ++reloads; }

    juce::String shownProjectPath() override { return shownPath; }

    /** The stored samples of the shown project by name, each marked missing when
        it is listed among the missing ones. */
    std::vector<SampleChoiceApply::SampleRow> shownSampleRows() override
    {
        std::vector<SampleChoiceApply::SampleRow> rows;
        // The order by name and then by the missing flag puts a stored row directly before the
        // missing row of the same name, and the removal below relies on that. For a kick.wav in
        // both tables the rows arrive as (kick.wav, 0) and (kick.wav, 1); the first is taken out
        // again and the second stays.
        SarnikDatabase::Statement query (
            store.reader(),
            "SELECT file_name, 0, coalesce(s.choice_id, 0) FROM samples s JOIN projects p ON p.id = s.project_id "
            "WHERE p.path = ?1 UNION ALL "
            "SELECT file_name, 1, coalesce(m.choice_id, 0) FROM missing_samples m JOIN projects p ON p.id = "
            "m.project_id "
            "WHERE p.path = ?1 ORDER BY 1, 2");
        EXPECT_NE (query.stmt, nullptr) << store.reader().lastError();
        // Both halves of the query use ?1, so one bind serves them. SQLITE_TRANSIENT makes SQLite
        // take its own copy of the text.
        sqlite3_bind_text (query.stmt, 1, shownPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step (query.stmt) == SQLITE_ROW)
        {
            SampleChoiceApply::SampleRow row;
            row.name = juce::String::fromUTF8 ((const char*)sqlite3_column_text (query.stmt, 0));
            row.missing = sqlite3_column_int (query.stmt, 1) != 0;
            row.choiceId = sqlite3_column_int64 (query.stmt, 2);
            // A missing sample is listed once, as missing.
            if (row.missing && !rows.empty() && rows.back().name == row.name && !rows.back().missing)
                rows.pop_back();
            rows.push_back (row);
        }
        return rows;
    }

    void closeLocateBox() override { ++locateBoxesClosed; }

    LibraryStore& store;
    std::vector<juce::StringArray> requests;
    juce::String shownPath;
    int reloads = 0;
    int locateBoxesClosed = 0;
};

std::string audioClip (const std::string& time, const juce::File& file)
{
    return "<Clip time=\"" + time + "\" duration=\"4\"><Audio duration=\"1\" channels=\"1\" sampleRate=\"8000\">" +
           "<File path=\"" + file.getFullPathName().toStdString() + "\" external=\"true\"/></Audio></Clip>";
}

/** A project of one audio track whose clips play the files. */
bool writeAudioProject (const juce::File& project, const std::vector<juce::File>& files)
{
    std::string clips;
    // Each clip lasts 4 beats and starts 4 after the one before, so the clips follow each other
    // without overlapping: three files start at 0, 4 and 8.
    for (size_t i = 0; i < files.size(); ++i)
        clips += audioClip (std::to_string (i * 4), files[i]);
    const auto xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
                     "<Structure><Track id=\"t1\" contentType=\"audio\"/></Structure>"
                     "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>" +
                     clips + "</Clips></Lanes></Lanes></Arrangement></Project>";
    test::makeParent (project);
    return test::ZipWriter().add ("project.xml", xml).writeTo (project);
}

/** A short wave file made by sox; false when sox cannot make it. */
bool makeWave (const juce::File& file, double seconds)
{
    file.getParentDirectory().createDirectory();
    juce::ChildProcess sox;
    // A failed start means that sox could not be launched at all. The callers turn the false into
    // a skipped test, not a failed one.
    if (!sox.start (juce::StringArray{"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", file.getFullPathName(), "synth",
                                      juce::String (seconds), "sine", "440"}))
        return false;
    // The exit code only counts once the process has ended, so the wait comes first. It is limited
    // to 20 seconds so that a hanging sox cannot block the run.
    sox.waitForProcessToFinish (20000);
    return sox.getExitCode() == 0 && file.existsAsFile();
}

// A test goes through the same steps each time: makeLibrary reads a project with missing samples,
// choose saves a choice, waitForRequest runs posted calls until a new read is asked for, and
// runRequests does that read and reports its end. Between these steps the test can look at the
// library or step in.
class SampleChoiceApplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the store opens, so that whatever is posted from then on lands in the queue
        // that the test steps through.
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        // The choices go first, while the store, the host and the bar they refer to still exist.
        // Their late calls then run without them, the store closes, and the calls left by closing
        // run too. The former dispatcher returns last, so no waiting call is lost to it.
        apply.reset();
        dispatcher->runAll();
        store.close();
        dispatcher->runAll();
        platform::setMessageDispatcher (previous);
    }

    /** Samples made with sox in the folder "Found" (one in a subfolder), a project
        whose external samples lie in a folder that does not exist. */
    void makeLibrary()
    {
        // Found holds a file for kick, snare and hat but none for gone.wav, so one sample stays
        // missing after a choice there. Elsewhere holds only a kick, so a choice from that folder
        // has nothing else to offer.
        for (const auto* name : {"Found/kick.wav", "Found/snare.wav", "Found/Sub/hat.wav", "Elsewhere/kick.wav"})
            if (!makeWave (temp.file (name), 0.05))
                GTEST_SKIP() << "sox cannot make wave files here";
        project = temp.file ("Songs/song.dawproject");
        ASSERT_TRUE (
            writeAudioProject (project, {old ("kick.wav"), old ("snare.wav"), old ("hat.wav"), old ("gone.wav")}));
        host.shownPath = project.getFullPathName();
        // This first read stores all four samples as missing, which is the state the tests start
        // from.
        read ({project.getFullPathName()});
    }

    // A path in the folder Old, which is never created, so a project that uses it has a missing
    // sample.
    juce::File old (const juce::String& name) const { return temp.file ("Old/" + name); }

    /** One library read of the files, as the window runs it; returns its snapshot. */
    FolderScan::Progress read (const juce::StringArray& paths)
    {
        // The choices are loaded anew for each read, so the scan works with what the last save,
        // undo or forget left in the library. The list of paths must not be empty, as its first
        // entry is handed over separately.
        std::vector<SampleChoice> choices;
        EXPECT_EQ (queryAllSampleChoices (store.reader(), choices), juce::String());
        FolderScan scan (paths[0], store.databaseFile(), store.writeQueue(), true, false, {}, paths, choices);
        EXPECT_TRUE (scan.start());
        // The posted calls run on this thread until the scan reports its end. If the time limit
        // passes first, the expectation fails and the snapshot returned is an unfinished one.
        EXPECT_TRUE (dispatcher->runUntil ([&] { return scan.progress().finished; }));
        return scan.progress();
    }

    /** Runs every request the choices queued, one after the other, telling the
        choices about each end as the window does. */
    void runRequests()
    {
        // The counter is a member, so a second call goes on after the requests already reported.
        // The size is read again in each round, so a request queued during the loop is handled
        // too.
        for (; handled < (int)host.requests.size(); ++handled)
        {
            const auto progress = read (host.requests[(size_t)handled]);
            // The choices learn of the read's end first, then the views reload, and only then is
            // the result asked for. The loop index is the number that startFolderScan gave out for
            // this request.
            apply->noteSampleChoiceReread (handled, progress);
            host.reloadViews();
            apply->showSampleChoiceResult (false);
        }
    }

    /** Waits until the choices have queued a further read request. */
    void waitForRequest()
    {
        // Only a request that comes after this point counts. One that was queued during the call
        // before does not end the wait, so a test that expects it has to check for it directly.
        const auto before = host.requests.size();
        ASSERT_TRUE (dispatcher->runUntil ([&] { return host.requests.size() > before; }));
    }

    // Gives a whole query result as one text, with commas between fields and line breaks between
    // rows, so a test can compare it with a single string. SQL NULL becomes the word NULL. No row
    // at all gives an empty text.
    juce::String column (const juce::String& sql)
    {
        SarnikDatabase::Statement statement (store.reader(), sql.toRawUTF8());
        EXPECT_NE (statement.stmt, nullptr) << store.reader().lastError();
        juce::StringArray rows;
        while (statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            juce::StringArray fields;
            for (int i = 0; i < sqlite3_column_count (statement.stmt); ++i)
                fields.add (sqlite3_column_type (statement.stmt, i) == SQLITE_NULL
                                ? juce::String ("NULL")
                                : juce::String::fromUTF8 ((const char*)sqlite3_column_text (statement.stmt, i)));
            rows.add (fields.joinIntoString (","));
        }
        return rows.joinIntoString ("\n");
    }

    // Gives 0 when the library holds no project at that path, because the empty query result is
    // then read as a number.
    std::int64_t projectId()
    {
        return column ("SELECT id FROM projects WHERE path = '" + project.getFullPathName() + "'").getLargeIntValue();
    }

    /** What the library holds about the samples of the projects and the choices. */
    juce::String sampleState()
    {
        // Row ids of samples and missing samples are left out of the comparison. The choices are
        // compared with id, action and creation time, so an undo only passes when it brings back
        // the same choice row and not merely a similar one.
        return column ("SELECT p.path, s.path, s.file_name, s.sample_key, coalesce(s.choice_id, 'none') FROM samples s "
                       "JOIN projects p ON p.id = s.project_id ORDER BY 1, 2") +
               "\n--\n" +
               column ("SELECT p.path, m.file_name, m.expected_path, m.lookup_path, m.lookup_size, m.lookup_scope, "
                       "coalesce(m.choice_id, 'none'), m.folder_matches FROM missing_samples m "
                       "JOIN projects p ON p.id = m.project_id ORDER BY 1, 2") +
               "\n--\n" +
               column ("SELECT id, scope, lookup_path, lookup_size, chosen_path, rule, action_id, created_at "
                       "FROM user_sample_choices ORDER BY id");
    }

    /** The key of the project's missing sample of that name. */
    SampleChoice keyOf (const juce::String& fileName)
    {
        // Looks only among the missing samples, so a name that is already resolved leaves the key
        // empty and fails the expectation at the end. If several had the name, the last one would
        // win.
        std::vector<StoredMissingSample> missing;
        EXPECT_EQ (queryMissingSamples (store.reader(), projectId(), missing), juce::String());
        SampleChoice key;
        for (const auto& sample : missing)
            if (juce::String (sample.fileName) == fileName)
            {
                key.scope = sample.lookupScope;
                key.lookupPath = sample.lookupPath;
                key.lookupSize = sample.lookupSize;
            }
        EXPECT_FALSE (key.lookupPath.empty()) << fileName;
        return key;
    }

    // Works only while the sample is missing, since its key is taken from that list. For a
    // resolved sample a test has to pass the stored choice as the key.
    void choose (const juce::String& sampleName, const juce::File& chosen)
    {
        apply->saveSampleChoice (projectId(), project, sampleName, keyOf (sampleName), chosen.getFullPathName());
    }

    TempFolder data;
    TempFolder temp;
    std::shared_ptr<StepDispatcher> dispatcher = std::make_shared<StepDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // Declared after the data folder it opens in and before the host and the choices that refer to
    // it, because members are built in this order and destroyed in reverse.
    LibraryStore store{data.folder};
    RecordingHost host{store};
    RecordingBar bar;
    std::unique_ptr<SampleChoiceApply> apply = std::make_unique<SampleChoiceApply> (store, host, bar);
    juce::File project;
    // How many of the host's requests have been run and reported, which is also the number of the
    // next one.
    int handled = 0;
};
} // namespace

TEST_F (SampleChoiceApplyTest, aChoiceResolvesTheOthersOfItsFolderAndUndoRestoresTheStateBefore)
{
    makeLibrary();
    // GTEST_SKIP leaves only makeLibrary, not the test that called it. Without this check the body
    // would go on with no project and fail.
    if (IsSkipped())
        return;
    const auto before = sampleState();
    ASSERT_EQ (column ("SELECT count(*) FROM missing_samples"), "4");

    LogCapture log;
    choose ("kick.wav", temp.file ("Found/kick.wav"));
    waitForRequest();
    runRequests();

    // Of four missing samples the kick is chosen, and hat and snare are found beside it, the hat
    // in a subfolder. That leaves 4 - 1 - 2 = 1, which is gone.wav.
    EXPECT_EQ (bar.mainText, "You chose kick.wav. In the same folder Sarnik found 2 more missing samples: "
                             "hat.wav, snare.wav.");
    EXPECT_EQ (bar.detailText, "1 sample is still missing.");
    EXPECT_TRUE (bar.visible);
    EXPECT_EQ (apply->pendingChoice(), nullptr);
    const auto action = apply->undoActionId();
    EXPECT_GT (action, 0);
    // The choice made by hand and the two finds carry one action id: the lowest equals the highest
    // in both groups, and both are the id that Undo holds. This ties the three rows together as
    // one step to take back.
    EXPECT_EQ (column ("SELECT rule, count(*), min(action_id) = max(action_id), min(action_id) "
                       "FROM user_sample_choices GROUP BY rule ORDER BY rule"),
               "gleicher_ordner,2,1," + juce::String (action) + "\nvon_hand,1,1," + juce::String (action));
    EXPECT_EQ (column ("SELECT chosen_path FROM user_sample_choices WHERE rule = 'gleicher_ordner' ORDER BY 1"),
               temp.file ("Found/Sub/hat.wav").getFullPathName() + "\n" +
                   temp.file ("Found/snare.wav").getFullPathName());
    EXPECT_EQ (column ("SELECT file_name FROM missing_samples"), "gone.wav");
    EXPECT_EQ (column ("SELECT count(*) FROM samples WHERE choice_id IS NOT NULL"), "3");
    EXPECT_TRUE (log.contains ("Sample choice | save | " + old ("kick.wav").getFullPathName() + " | " +
                               temp.file ("Found/kick.wav").getFullPathName()));
    EXPECT_TRUE (log.contains ("Sample choice | same folder | 2 found"));
    EXPECT_TRUE (log.contains ("Sample choice | read again | 1 projects"));
    EXPECT_TRUE (log.contains ("Sample choice | result | action " + juce::String (action) + " | You chose kick.wav."));

    // The bar goes and the undo id is cleared within the call itself. The library follows later,
    // once the projects have been read again.
    apply->undoSampleChoice();
    EXPECT_FALSE (bar.visible);
    EXPECT_EQ (apply->undoActionId(), 0);
    waitForRequest();
    runRequests();
    EXPECT_TRUE (log.contains ("Sample choice | undo | action " + juce::String (action)));
    EXPECT_EQ (sampleState(), before);
    // Only the choice itself showed a result; the read after the undo ends without one.
    EXPECT_EQ (bar.shown, 1);
}

TEST_F (SampleChoiceApplyTest, undoBringsBackTheChoiceThatTheUndoneOneReplaced)
{
    makeLibrary();
    if (IsSkipped())
        return;

    // An earlier choice for the kick, from another folder and with nothing else to find there.
    choose ("kick.wav", temp.file ("Elsewhere/kick.wav"));
    waitForRequest();
    runRequests();
    EXPECT_EQ (bar.mainText, "You chose kick.wav. No other missing samples of this project are in that folder.");
    const auto before = sampleState();
    ASSERT_EQ (column ("SELECT path FROM samples WHERE choice_id IS NOT NULL"),
               temp.file ("Elsewhere/kick.wav").getFullPathName());

    // The kick is now resolved through that choice: the new choice takes its key over.
    SampleChoice stored;
    std::vector<SampleChoice> all;
    ASSERT_EQ (queryAllSampleChoices (store.reader(), all), juce::String());
    ASSERT_EQ (all.size(), 1u);
    // The stored choice serves as the key here, because the kick is no longer among the missing
    // samples and keyOf would not find it.
    apply->saveSampleChoice (projectId(), project, "kick.wav", all[0], temp.file ("Found/kick.wav").getFullPathName());
    waitForRequest();
    runRequests();
    // The kick's choice is replaced and not added to, and hat and snare come from the new folder:
    // 1 + 2 = 3.
    EXPECT_EQ (column ("SELECT count(*) FROM user_sample_choices"), "3");
    // The replaced row keeps its id and only its content changes. Undo therefore has to put the
    // old content back into the row, as well as take out the two finds.
    EXPECT_EQ (column ("SELECT id, chosen_path FROM user_sample_choices WHERE rule = 'von_hand'"),
               juce::String (all[0].id) + "," + temp.file ("Found/kick.wav").getFullPathName());

    apply->undoSampleChoice();
    waitForRequest();
    runRequests();
    EXPECT_EQ (sampleState(), before);
}

TEST_F (SampleChoiceApplyTest, theResultNamesOtherProjectsAndThoseThatCouldNotBeChecked)
{
    makeLibrary();
    if (IsSkipped())
        return;
    const auto other = temp.file ("Songs/other.dawproject");
    const auto broken = temp.file ("Songs/broken.dawproject");
    ASSERT_TRUE (writeAudioProject (other, {old ("kick.wav")}));
    ASSERT_TRUE (writeAudioProject (broken, {old ("kick.wav")}));
    // Both projects must be read once while they are intact, so that the library knows they miss
    // the same kick. Only then does the choice for it concern them.
    read ({other.getFullPathName(), broken.getFullPathName()});
    // The project stays in the library with its missing kick, but the read that follows the choice
    // can no longer open it as a project.
    ASSERT_TRUE (broken.replaceWithText ("not a project any more"));

    // A chosen file named otherwise, whose name holds the words of the text.
    ASSERT_TRUE (temp.file ("Found/kick.wav").copyFileTo (temp.file ("Found/FILE SAMPLE.wav")));
    choose ("kick.wav", temp.file ("Found/FILE SAMPLE.wav"));
    waitForRequest();
    // The request covers every project that misses this file: the song itself, the other one and
    // the broken one.
    ASSERT_EQ (host.requests.back().size(), 3);
    runRequests();

    EXPECT_EQ (bar.mainText, "You chose FILE SAMPLE.wav for kick.wav. In the same folder Sarnik found 2 more "
                             "missing samples: hat.wav, snare.wav.");
    // The three numbers come from three projects: gone.wav is still missing in the song, the other
    // project now uses the chosen file, and the broken one could not be read.
    EXPECT_EQ (bar.detailText, "1 sample is still missing. Your choice also applies to 1 other project that uses "
                               "the same file. 1 project could not be checked.");
    EXPECT_EQ (apply->resultDetailText(), bar.detailText);
}

TEST_F (SampleChoiceApplyTest, aMissingSampleThatCarriesAChoiceIsNotSearchedForAgain)
{
    makeLibrary();
    if (IsSkipped())
        return;

    // The kick's chosen file goes away: the kick is missing again, with its choice.
    choose ("kick.wav", temp.file ("Elsewhere/kick.wav"));
    waitForRequest();
    runRequests();
    ASSERT_TRUE (temp.file ("Elsewhere/kick.wav").deleteFile());
    read ({project.getFullPathName()});
    // The read finds the chosen file gone and lists the kick as missing, but keeps the link to its
    // choice. That link is what the search below has to respect.
    ASSERT_EQ (column ("SELECT count(*) FROM missing_samples WHERE choice_id IS NOT NULL"), "1");

    choose ("snare.wav", temp.file ("Found/snare.wav"));
    waitForRequest();
    runRequests();
    // Found holds a kick.wav as well, yet only the hat is named, because the kick already has a
    // choice. It still counts as missing together with gone.wav, hence the 2 below.
    EXPECT_EQ (bar.mainText, "You chose snare.wav. In the same folder Sarnik found 1 more missing sample: hat.wav.");
    EXPECT_EQ (bar.detailText, "2 samples are still missing.");
    EXPECT_EQ (column ("SELECT chosen_path FROM user_sample_choices WHERE lookup_path = '" +
                       old ("kick.wav").getFullPathName() + "'"),
               temp.file ("Elsewhere/kick.wav").getFullPathName());
}

TEST_F (SampleChoiceApplyTest, aChoiceWithoutOtherMissingSamplesSkipsTheSearch)
{
    if (!makeWave (temp.file ("Found/kick.wav"), 0.05))
        GTEST_SKIP() << "sox cannot make wave files here";
    project = temp.file ("Songs/one.dawproject");
    ASSERT_TRUE (writeAudioProject (project, {old ("kick.wav")}));
    host.shownPath = project.getFullPathName();
    read ({project.getFullPathName()});

    LogCapture log;
    choose ("kick.wav", temp.file ("Found/kick.wav"));
    waitForRequest();
    // With a single missing sample nothing is left to look for once it is chosen, so the read is
    // asked for without a search in between.
    EXPECT_FALSE (log.contains ("Sample choice | same folder"));
    EXPECT_FALSE (apply->sameFolderSearchRuns());

    // The user looks at another project when the read ends: no result, no Undo.
    host.shownPath = temp.file ("Songs/another.dawproject").getFullPathName();
    runRequests();
    EXPECT_EQ (bar.shown, 0);
    EXPECT_EQ (apply->undoActionId(), 0);
    EXPECT_EQ (apply->pendingChoice(), nullptr);
    // Only the message is dropped. The choice itself stays stored, and the read has resolved the
    // sample with it.
    EXPECT_EQ (column ("SELECT count(*) FROM missing_samples"), "0");
}

TEST_F (SampleChoiceApplyTest, aSecondChoiceDuringTheSearchOfTheFirstCancelsItsResult)
{
    makeLibrary();
    if (IsSkipped())
        return;

    choose ("kick.wav", temp.file ("Found/kick.wav"));
    // Stops between two posted calls, when the search has started but its result has not been
    // delivered. Running all calls at once would pass over this moment.
    ASSERT_TRUE (dispatcher->runUntil ([&] { return apply->sameFolderSearchRuns(); }));
    const auto firstGeneration = apply->pendingChoice()->generation;

    // The first search is stopped, its choice's projects are read without a result.
    choose ("gone.wav", temp.file ("Elsewhere/kick.wav"));
    EXPECT_EQ (host.locateBoxesClosed, 2);
    // The first choice's read is queued within the second call, so it is there before any posted
    // call runs. The wait below is for the second choice's own request.
    ASSERT_EQ (host.requests.size(), 1u);
    EXPECT_NE (apply->pendingChoice()->generation, firstGeneration);
    waitForRequest();
    runRequests();

    // Both reads have run by now, but the first belongs to a choice that was replaced as the
    // pending one, so just one result appears.
    EXPECT_EQ (bar.shown, 1);
    EXPECT_EQ (bar.mainText,
               "You chose kick.wav for gone.wav. No other missing samples of this project are in that folder.");
    // Cancelling concerns the search and its message, not the first choice, which stays stored.
    // Undo holds the action of the second one only.
    EXPECT_EQ (column ("SELECT count(*) FROM user_sample_choices WHERE rule = 'von_hand'"), "2");
    EXPECT_EQ (apply->undoActionId(), column ("SELECT action_id FROM user_sample_choices WHERE chosen_path = '" +
                                              temp.file ("Elsewhere/kick.wav").getFullPathName() + "'")
                                          .getLargeIntValue());
}

TEST_F (SampleChoiceApplyTest, aDroppedReReadShowsTheResultAtOnceWithEveryProjectUnchecked)
{
    makeLibrary();
    if (IsSkipped())
        return;

    choose ("kick.wav", temp.file ("Found/kick.wav"));
    waitForRequest();
    // The choice and its finds are already saved, but no read has confirmed them. The text
    // therefore says nothing about found or remaining samples and counts the project as unchecked,
    // while Undo is still offered.
    apply->sampleChoiceRereadDropped (0);
    EXPECT_EQ (bar.mainText, "You chose kick.wav.");
    EXPECT_EQ (bar.detailText, "1 project could not be checked.");
    EXPECT_GT (apply->undoActionId(), 0);
    EXPECT_EQ (apply->pendingChoice(), nullptr);
}

TEST_F (SampleChoiceApplyTest, forgettingAChoiceReadsItsProjectsAgain)
{
    makeLibrary();
    if (IsSkipped())
        return;
    choose ("kick.wav", temp.file ("Elsewhere/kick.wav"));
    waitForRequest();
    runRequests();
    const auto id = column ("SELECT id FROM user_sample_choices").getLargeIntValue();
    ASSERT_EQ (column ("SELECT count(*) FROM missing_samples"), "3");

    LogCapture log;
    // A message still on screen is taken away at once, together with its Undo, before the projects
    // are read again.
    apply->forgetSampleChoice (id, SampleChoice());
    EXPECT_FALSE (bar.visible);
    EXPECT_EQ (apply->undoActionId(), 0);
    waitForRequest();
    runRequests();
    EXPECT_TRUE (log.contains ("Sample choice | forget | " + juce::String (id)));
    EXPECT_EQ (column ("SELECT count(*) FROM user_sample_choices"), "0");
    EXPECT_EQ (column ("SELECT count(*) FROM missing_samples"), "4");
    // The one result comes from the choice at the start; forgetting it shows none.
    EXPECT_EQ (bar.shown, 1);
}

TEST_F (SampleChoiceApplyTest, findsWhoseKeyHasAChoiceAreNeitherStoredNorKept)
{
    auto finds = std::make_shared<std::vector<SampleChoice>> (2);
    auto& list = *finds;
    list[0].lookupPath = "/old/snare.wav";
    list[0].chosenPath = "/found/snare.wav";
    list[0].rule = "gleicher_ordner";
    list[0].actionId = 5;
    list[1] = list[0];
    list[1].lookupPath = "/old/hat.wav";
    list[1].chosenPath = "/found/hat.wav";
    // Has the same key as the first find but another file, rule and action, as if the user had
    // chosen for the snare by hand.
    auto existing = std::make_shared<SampleChoice> (list[0]);
    existing->chosenPath = "/mine/snare.wav";
    existing->rule = "von_hand";
    existing->actionId = 1;

    bool done = false;
    store.writeQueue()->enqueue (
        [finds, existing] (SarnikDatabase& db)
        {
            // Must be stored before the finds, so that its key is taken when they arrive. An error
            // here ends the task, and the finds are then not tried.
            const auto error = addSampleChoice (db, *existing);
            return error.isNotEmpty() ? error : SampleChoiceApply::storeSameFolderFinds (db, *finds);
        },
        [&done] (bool ok, const juce::String& error)
        {
            EXPECT_TRUE (ok) << error;
            done = true;
        },
        1, false);
    ASSERT_TRUE (dispatcher->runUntil ([&] { return done; }));

    // The find that lost is also taken out of the shared list, so what remains in the list is what
    // was really stored.
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].lookupPath, "/old/hat.wav");
    EXPECT_GT (list[0].id, existing->id);
    EXPECT_EQ (column ("SELECT lookup_path, chosen_path, rule, action_id FROM user_sample_choices ORDER BY id"),
               "/old/snare.wav,/mine/snare.wav,von_hand,1\n/old/hat.wav,/found/hat.wav,gleicher_ordner,5");
}

TEST (SampleChoiceText, namesGoIntoTheTranslatedTextAtTheirOwnPlaces)
{
    struct Case
    {
        const char* sample;
        const char* chosen;
        const char* text;
    };
    // An empty chosen name counts like an equal one and gives the short text. The names SAMPLE and
    // FILE catch a replacement that runs over a name already put in: the last case would then name
    // one word twice instead of SAMPLE for FILE.
    const Case cases[] = {
        {"kick.wav", "kick.wav", "You chose kick.wav."},
        {"kick.wav", "", "You chose kick.wav."},
        {"kick.wav", "Kick 2.wav", "You chose Kick 2.wav for kick.wav."},
        {"SAMPLE.wav", "FILE.wav", "You chose FILE.wav for SAMPLE.wav."},
        {"FILE", "SAMPLE", "You chose SAMPLE for FILE."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (SampleChoiceApply::choiceText (c.sample, c.chosen), juce::String (c.text)) << c.sample;
}
