// The sample work of a library read on real files: a project with external,
// embedded, silent and unreadable samples and a bounced master is read, its
// samples get their wave cache entries, feature rows and key fits once; a
// second read of the unchanged folder reads and decodes nothing; a project
// read again decodes only what changed; a sample that could not be read is
// tried again by the next read, a refused one is final.

#include "Core/Update/Scan/FolderScan.h"

#include "Core/Media/AudioFileFixtures.h"
#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/UpdateFixtures.h"
#include "Support/Fifos.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

namespace
{
// Clips are four beats long and follow each other without a gap: index 2 starts at beat 8. For
// embedded audio the external attribute is left out altogether. The path goes into the XML
// unescaped, so it must not contain characters such as & or a quote.
std::string audioClipXml (int index, const std::string& path, bool external)
{
    return "<Clip time=\"" + std::to_string (index * 4) + "\" duration=\"4\"><Audio duration=\"0.5\" channels=\"2\" "
           + "sampleRate=\"44100\"><File path=\"" + path + "\"" + (external ? " external=\"true\"" : "")
           + "/></Audio></Clip>";
}

// Puts all clips on one audio track, in the order given. An empty list yields a valid project
// without clips, which a test can use when only the mixdown should be decoded.
std::string projectWithAudio (const std::vector<std::pair<std::string, bool>>& samples)
{
    std::string clips;
    for (std::size_t i = 0; i < samples.size(); ++i)
        clips += audioClipXml ((int) i, samples[i].first, samples[i].second);
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
           "<Structure><Track id=\"t1\" name=\"Audio\" contentType=\"audio\"><Channel id=\"c1\"/></Track></Structure>"
           "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
           + clips + "</Clips></Lanes></Lanes></Arrangement></Project>";
}

// Runs real scans against a real database in temporary folders. The queued dispatcher holds
// messages until the test drains it, so completions run on the test's thread, at moments the test
// chooses.
class SampleWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the store opens, so that whatever opening posts already lands in this queue.
        // The former dispatcher is kept and put back at the end.
        previous = sarnik::platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        // Drained before closing, so waiting completions still find an open store, and again
        // afterwards for what closing itself posted. The former dispatcher returns last; otherwise
        // late messages would go to the wrong queue.
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        sarnik::platform::setMessageDispatcher (previous);
    }

    /** A sound made by sox; false (the test then skips, or fails on CI) when sox cannot make it. */
    bool makeSound (const juce::File& file, juce::StringArray effect, const char* rate = "44100",
                    const char* channels = "2")
    {
        file.getParentDirectory().createDirectory();
        // No dither, so that silence stays silent.
        juce::StringArray command { "sox", "-D", "-n", "-r", rate, "-c", channels, "-b", "16", "-t", "wavpcm",
                                    file.getFullPathName() };
        // In a sox command the effects come after the output file, so they are added at the end.
        command.addArray (effect);
        std::string output;
        // The exit status alone is not enough: the file must exist too, or a later step would fail
        // with a far less clear message.
        if (sarnik::test::runTool (command, &output) && file.existsAsFile())
            return true;
        soundFailure = "sox could not make " + file.getFileName().toStdString() + ": " + output;
        return false;
    }

    struct ReadOutcome
    {
        FolderScan::Progress progress;
        // Counts calls of the scan's decode hook, which shows whether audio was really decoded or
        // taken from the cache.
        int decodes = 0;
        int queuedWrites = 0;
    };

    // Runs one whole scan of the music folder and returns once it has finished. With forceRead
    // set, projects that did not change are read as well.
    ReadOutcome read (bool forceRead = false)
    {
        FolderScan scan (music.folder, store.databaseFile(), store.writeQueue(), forceRead, false, {}, {}, {});
        // The hook runs during the scan's own work, hence the atomic. It shares ownership of the
        // counter, so the counter lives as long as the hook does.
        auto decodes = std::make_shared<std::atomic<int>> (0);
        scan.setDecodeHook ([decodes] { ++*decodes; });
        EXPECT_TRUE (scan.start());
        // Waiting has to drain the queue at the same time, since messages are not run by
        // themselves here. After 60 seconds the test fails instead of hanging.
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return scan.progress().finished; }, 60000));
        return { scan.progress(), decodes->load(), scan.sharedTally()->queuedWrites.load() };
    }

    // Returns the first column of all rows joined by "|", with NULL written as "NULL". No rows
    // give an empty string, so a query that finds nothing cannot be confused with one that finds a
    // NULL.
    std::string column (const juce::String& sql)
    {
        SarnikDatabase::Statement statement (store.reader(), sql.toRawUTF8());
        EXPECT_NE (statement.stmt, nullptr) << store.reader().lastError();
        std::string out;
        while (statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            // SQLite keeps this text valid only until the next step, so it is copied into the
            // result at once.
            const auto* text = (const char*) sqlite3_column_text (statement.stmt, 0);
            out += (out.empty() ? "" : "|") + std::string (text != nullptr ? text : "NULL");
        }
        return out;
    }

    /** Runs one job on the writer and waits for its completion. */
    void write (WriteJob::Work work)
    {
        std::atomic<bool> done { false };
        store.writeQueue()->enqueue (
            std::move (work),
            [&] (bool ok, const juce::String& error)
            {
                EXPECT_TRUE (ok) << error;
                done = true;
            },
            1, false);
        // The completion arrives through the dispatcher, so the queue must be drained while
        // waiting; a plain wait on the flag would never end.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return done.load(); }));
    }

    // Looks in the "wavecache" folder beside the database file. It tells that an entry exists, not
    // that its content is up to date.
    bool cached (const std::string& key)
    {
        return waveCachePath (store.databaseFile().getSiblingFile ("wavecache"), key).existsAsFile();
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    TempFolder data;
    // Built from data.folder, so it must stay declared after data: members are constructed in the
    // order of their declaration and destroyed in reverse, which also lets the store go before its
    // folder.
    LibraryStore store { data.folder };
    TempFolder music;
    std::string soundFailure;
};
} // namespace

// This has to be a macro, because FAIL and GTEST_SKIP return from the function they stand in,
// which must be the test itself. It is variadic because the preprocessor splits the braced effect
// lists at their commas.
#define SARNIK_MAKE_SOUND(...)                                                                                         \
    if (! makeSound (__VA_ARGS__))                                                                                     \
    {                                                                                                                  \
        if (sarnik::test::isContinuousIntegration())                                                                   \
            FAIL() << soundFailure;                                                                                    \
        GTEST_SKIP() << soundFailure;                                                                                  \
    }

// Follows one library through five reads: a first one, one without changes, a forced one, one
// after a sample changed and one after the user chose a master. The number of decodes after each
// shows what the cache and the stored rows spared.
TEST_F (SampleWorkTest, samplesAreAnalysedOnceAndAnUnchangedFolderDecodesNothing)
{
    const auto song = music.file ("Song/Song.dawproject");
    const auto tone = music.file ("Song/Samples/tone.wav");
    const auto silent = music.file ("Song/Samples/silent.wav");
    const auto loop = music.file ("loop-source.wav");
    const auto master = music.file ("Song/Bounces/Song.wav");
    SARNIK_MAKE_SOUND (tone, { "synth", "0.5", "sine", "440" });
    // Trimming sox's empty input to half a second gives pure silence.
    SARNIK_MAKE_SOUND (silent, { "trim", "0", "0.5" }, "44100", "1");
    SARNIK_MAKE_SOUND (loop, { "synth", "0.3", "sine", "220" }, "48000", "1");
    SARNIK_MAKE_SOUND (master, { "synth", "0.4", "sine", "330" });
    juce::MemoryBlock loopBytes;
    ASSERT_TRUE (loop.loadFileAsData (loopBytes));
    // The loop is only needed as bytes for the archive. With the file gone, the sample can be read
    // from inside the project and from nowhere else.
    ASSERT_TRUE (loop.deleteFile());

    const auto tonePath = tone.getFullPathName().toStdString();
    const auto silentPath = silent.getFullPathName().toStdString();
    ASSERT_TRUE (sarnik::test::ZipWriter()
                     .add ("project.xml", projectWithAudio ({ { tonePath, true }, { silentPath, true },
                                                              { "audio/loop.wav", false } }))
                     .add ("audio/loop.wav", std::string_view ((const char*) loopBytes.getData(), loopBytes.getSize()))
                     .writeTo (song));
    // Saved before the read, so that the next read may trust its time.
    ASSERT_TRUE (song.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    LogCapture log;
    const auto first = read();
    EXPECT_EQ (first.progress.read, 1);
    EXPECT_EQ (first.progress.failed, 0);
    EXPECT_EQ (first.decodes, 4) << "three samples and the master";
    EXPECT_FALSE (first.progress.readFailed);

    const auto uid = column ("SELECT uid FROM projects");
    const auto toneKey = "ext:" + tonePath;
    const auto silentKey = "ext:" + silentPath;
    const auto loopKey = "emb:" + uid + ":audio/loop.wav";
    // The keys sort as text: "emb:" comes before "ext:", and of the two files in one folder
    // silent.wav comes before tone.wav.
    EXPECT_EQ (column ("SELECT sample_key FROM samples ORDER BY sample_key"),
               loopKey + "|" + silentKey + "|" + toneKey);
    // The silent sample gets a row too, with no timbre and the reason "silent". That row settles
    // the sample, so later reads need not decode it again.
    EXPECT_EQ (column ("SELECT sample_key || ' ' || (timbre IS NOT NULL) || ' ' || coalesce (reason, '-') "
                       "FROM sample_sound_features ORDER BY sample_key"),
               loopKey + " 1 -|" + silentKey + " 0 silent|" + toneKey + " 1 -");
    // Whether a plain sine fits a key is the analysis' business; each sample has its row.
    EXPECT_EQ (column ("SELECT sample_key || ' ' || (key_fits IS NOT NULL OR reason <> 'silent') FROM sample_key_fits "
                       "ORDER BY sample_key"),
               loopKey + " 1|" + silentKey + " 0|" + toneKey + " 1");
    // The stamp is the file's size and modification time. It is stored with the features, which
    // makes a changed file recognisable without decoding it.
    const auto toneStamp = waveStampOf (tone);
    EXPECT_EQ (column ("SELECT source_size || '/' || source_modified FROM sample_sound_features WHERE sample_key = '"
                       + juce::String (toneKey) + "'"),
               std::to_string (toneStamp.first) + "/" + std::to_string (toneStamp.second));
    // The two records mark the sample work of the project as complete. Storing a project leaves
    // them out; they appear once the samples are done.
    EXPECT_EQ (column ("SELECT group_concat (calc_name) FROM (SELECT calc_name FROM project_calcs WHERE calc_name "
                       "IN ('klang-merkmale', 'tonart-klang-passt') ORDER BY calc_name)"),
               "klang-merkmale,tonart-klang-passt");
    EXPECT_TRUE (cached (toneKey));
    EXPECT_TRUE (cached (loopKey));
    // The master is cached under an "ext:" key like an external sample, although the project never
    // names it.
    EXPECT_TRUE (cached ("ext:" + master.getFullPathName().toStdString()));
    EXPECT_EQ (log.countStartingWith ("Scan | sound features incomplete | "), 0);

    // Nothing changed: the project is not read and nothing is decoded.
    const auto second = read();
    EXPECT_EQ (second.progress.unchanged, 1);
    EXPECT_EQ (second.progress.read, 0);
    EXPECT_EQ (second.decodes, 0);
    EXPECT_EQ (second.queuedWrites, 1) << "only the clean-up";

    // Read again on request: the waveforms come from the cache, nothing is computed again.
    const auto forced = read (true);
    EXPECT_EQ (forced.progress.read, 1);
    EXPECT_EQ (forced.decodes, 0);
    EXPECT_EQ (forced.queuedWrites, 3) << "store, sample rows, clean-up";
    // Still two after a forced read: storing the project again neither loses the records for good
    // nor doubles them.
    EXPECT_EQ (column ("SELECT count(*) FROM project_calcs WHERE calc_name IN ('klang-merkmale', "
                       "'tonart-klang-passt')"),
               "2");

    // A sample that changed is analysed again, by any project that uses it.
    SARNIK_MAKE_SOUND (tone, { "synth", "0.7", "sine", "440" });
    // Forced because the project file itself is unchanged. At 44100 frames of 4 bytes a second the
    // audio grew from 88200 to 123480 bytes, so the stamp differs whatever the modification time
    // says.
    const auto changed = read (true);
    EXPECT_EQ (changed.decodes, 1);
    const auto newStamp = waveStampOf (tone);
    EXPECT_EQ (column ("SELECT source_size FROM sample_sound_features WHERE sample_key = '" + juce::String (toneKey)
                       + "'"),
               std::to_string (newStamp.first));
    // Features and key fits are separate tables. Both must carry the new size, or one of them
    // would still describe the old sound.
    EXPECT_EQ (column ("SELECT source_size FROM sample_key_fits WHERE sample_key = '" + juce::String (toneKey) + "'"),
               std::to_string (newStamp.first));

    // The user's master file wins over the bounce while it exists.
    const auto chosen = music.file ("Elsewhere/Take 3.wav");
    SARNIK_MAKE_SOUND (chosen, { "synth", "0.2", "sine", "550" });
    const juce::String projectUid (uid);
    // Goes through the write queue like other changes to the database, and waits, so that the next
    // read finds the chosen path.
    write ([projectUid, chosen] (SarnikDatabase& db)
           { return setProjectMasterPath (db, projectUid, chosen.getFullPathName(), 1); });
    // The one decode is the chosen file. The samples and the bounce are already cached and have
    // not changed.
    EXPECT_EQ (read (true).decodes, 1);
    EXPECT_TRUE (cached ("ext:" + chosen.getFullPathName().toStdString()));
}

TEST_F (SampleWorkTest, theEndOfAReadRemovesTheRowsOfSamplesNoProjectNamesAnyMore)
{
    const auto kick = music.file ("Song/kick.wav");
    const auto snare = music.file ("Song/snare.wav");
    SARNIK_MAKE_SOUND (kick, { "synth", "0.3", "sine", "110" });
    SARNIK_MAKE_SOUND (snare, { "synth", "0.3", "sine", "880" });
    const auto song = music.file ("Song/Song.dawproject");
    // Writes the same project file again with another sample, so the library sees one project that
    // changed and not a second one.
    const auto writeSong = [&song] (const juce::File& sample)
    {
        return sarnik::test::ZipWriter()
            .add ("project.xml", projectWithAudio ({ { sample.getFullPathName().toStdString(), true } }))
            .writeTo (song);
    };

    ASSERT_TRUE (writeSong (kick));
    read();
    const auto kickKey = "ext:" + kick.getFullPathName().toStdString();
    EXPECT_EQ (column ("SELECT sample_key FROM sample_sound_features"), kickKey);
    EXPECT_EQ (column ("SELECT sample_key FROM sample_key_fits"), kickKey);

    // The project now names another sample (and so changed size): the kick's rows go.
    ASSERT_TRUE (writeSong (snare));
    // The new time is set five seconds ahead of the time just written, so the change does not
    // hinge on how finely the file system records times.
    ASSERT_TRUE (song.setLastModificationTime (song.getLastModificationTime() + juce::RelativeTime::seconds (5)));
    // Not forced: the read has to notice the change by itself. The kick's file still exists, so
    // its rows go because no project names it, not because it is missing.
    EXPECT_EQ (read().progress.read, 1);
    const auto snareKey = "ext:" + snare.getFullPathName().toStdString();
    EXPECT_EQ (column ("SELECT sample_key FROM sample_sound_features"), snareKey);
    EXPECT_EQ (column ("SELECT sample_key FROM sample_key_fits"), snareKey);
}

TEST_F (SampleWorkTest, quittingAmidTheSamplesStoresNoneOfTheirResults)
{
    const auto one = music.file ("Song/one.wav");
    const auto two = music.file ("Song/two.wav");
    SARNIK_MAKE_SOUND (one, { "synth", "0.5", "sine", "440" });
    SARNIK_MAKE_SOUND (two, { "synth", "0.5", "sine", "660" });
    ASSERT_TRUE (sarnik::test::ZipWriter()
                     .add ("project.xml", projectWithAudio ({ { one.getFullPathName().toStdString(), true },
                                                              { two.getFullPathName().toStdString(), true } }))
                     .writeTo (music.file ("Song/Song.dawproject")));

    // Built here and not through read(), which returns only after the scan has finished and so
    // leaves no chance to stop it midway.
    FolderScan scan (music.folder, store.databaseFile(), store.writeQueue(), false, false, {}, {}, {});
    std::atomic<int> decodes { 0 };
    std::atomic<bool> decoding { false };
    // The first decode holds until the quit has been asked, so the quit falls amid the samples.
    scan.setDecodeHook (
        [&]
        {
            ++decodes;
            decoding = true;
            // Holds the scan for at least ten seconds if no quit comes, 5000 rounds of 2 ms, then
            // lets it go on. A quit that never arrives makes the test fail instead of blocking it.
            for (int i = 0; i < 5000 && ! scan.threadShouldExit(); ++i)
                juce::Thread::sleep (2);
        });
    ASSERT_TRUE (scan.start());
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return decoding.load(); }, 30000));
    EXPECT_TRUE (scan.stopForQuit (30000));
    dispatcher->drain();

    // The second sample was never started: the scan looks for the quit between samples.
    EXPECT_EQ (decodes.load(), 1);
    const auto progress = scan.progress();
    ASSERT_EQ (progress.rootEntries.size(), 1u);
    EXPECT_EQ (progress.rootEntries[0].state, FolderScan::EntryState::reading);
    // The project row is written before its samples are worked on, so it survives the quit. The
    // sample results are missing as a whole, even those of the sample whose decode had begun.
    EXPECT_EQ (column ("SELECT count(*) FROM projects"), "1");
    EXPECT_EQ (column ("SELECT count(*) FROM sample_sound_features"), "0");
    EXPECT_EQ (column ("SELECT count(*) FROM sample_key_fits"), "0");
    // Without these two records the project does not count as complete, which leaves its sample
    // work open for a later read.
    EXPECT_EQ (column ("SELECT count(*) FROM project_calcs WHERE calc_name IN ('klang-merkmale', "
                       "'tonart-klang-passt')"),
               "0");
}

TEST_F (SampleWorkTest, aSampleThatCouldNotBeReadIsTriedAgainByTheNextRead)
{
    // Root reads every file; the environment of process 1 is closed even to root here.
    const auto unreadable = sarnik::test::fileRootCannotRead();
    if (unreadable == juce::File())
        GTEST_SKIP() << "no file that root cannot read on this system";

    const auto tone = music.file ("Song/tone.wav");
    SARNIK_MAKE_SOUND (tone, { "synth", "0.5", "sine", "440" });
    const auto closedPath = unreadable.getFullPathName().toStdString();
    // The unreadable sample comes first, so the tone after it also shows that one failure does not
    // end the work on the others.
    ASSERT_TRUE (sarnik::test::ZipWriter()
                     .add ("project.xml", projectWithAudio ({ { closedPath, true },
                                                              { tone.getFullPathName().toStdString(), true } }))
                     .writeTo (music.file ("Song/Song.dawproject")));

    // Both rounds are ordinary reads of an unchanged folder. The project is read a second time
    // only because its sample work was left incomplete, while the tone's stored result is used
    // again.
    for (int round = 0; round < 2; ++round)
    {
        // A new capture for each round, so the counts of 1 below show that the failure is reported
        // every time and not just once.
        LogCapture log;
        const auto outcome = read();
        SCOPED_TRACE (round);
        EXPECT_EQ (outcome.progress.read, 1) << "the incomplete project is read again";
        EXPECT_EQ (outcome.decodes, round == 0 ? 1 : 0) << "the readable sample only once";
        EXPECT_EQ (log.countStartingWith ("Scan | sound features incomplete | " + juce::String (closedPath)
                                          + " | the file could not be opened"),
                   1);
        EXPECT_EQ (log.countStartingWith ("Scan | key from sound incomplete | " + juce::String (closedPath)), 1);
        EXPECT_EQ (column ("SELECT sample_key FROM sample_sound_features"), "ext:" + tone.getFullPathName().toStdString());
        EXPECT_EQ (column ("SELECT count(*) FROM sample_key_fits"), "1");
        // One failed sample is enough to withhold both records of the project. Recording them
        // would make the next read skip it, and the sample would never be tried again.
        EXPECT_EQ (column ("SELECT count(*) FROM project_calcs WHERE calc_name IN ('klang-merkmale', "
                           "'tonart-klang-passt')"),
                   "0");
    }
}

TEST_F (SampleWorkTest, aFifoUnderTheNameOfASampleOrTheMixdownNeverStopsTheRead)
{
    // Opening either like a file would wait for a writer that never comes.
    const auto pipe = music.file ("Song/pipe.wav");
    const auto master = music.file ("Song/Bounces/Song.wav");
    ASSERT_TRUE (sarnik::test::makeFifo (pipe));
    ASSERT_TRUE (sarnik::test::makeFifo (master));
    const auto song = music.file ("Song/Song.dawproject");
    ASSERT_TRUE (sarnik::test::ZipWriter()
                     .add ("project.xml", projectWithAudio ({ { pipe.getFullPathName().toStdString(), true } }))
                     .writeTo (song));

    // Declared outside the lambda, which fills it, so that the result can be checked after the
    // timed call.
    ReadOutcome outcome;
    // The time limit turns a blocked read into a failed assertion; without it the test run itself
    // would hang.
    ASSERT_TRUE (sarnik::test::returnsWithin (20000, { pipe, master }, [&] { outcome = read(); }));
    EXPECT_EQ (outcome.progress.read, 1);
    EXPECT_EQ (outcome.decodes, 0);
    // The project still keeps its sample row: the pipe is skipped as audio, but the path the
    // project names is stored.
    EXPECT_EQ (column ("SELECT path FROM samples"), pipe.getFullPathName().toStdString());
    // Checks for a timbre and not for missing rows, so a row that holds only a reason would be
    // allowed.
    EXPECT_EQ (column ("SELECT count(*) FROM sample_sound_features WHERE timbre IS NOT NULL"), "0");
}

TEST_F (SampleWorkTest, aFifoUnderTheMixdownsNameLeavesTheBounceBesideItToBeRead)
{
    // The pipe's name would win the search; only a regular file is a mixdown.
    const auto pipe = music.file ("Song/Bounces/Song.wav");
    const auto bounce = music.file ("Song/Song final.wav");
    ASSERT_TRUE (sarnik::test::makeFifo (pipe));
    SARNIK_MAKE_SOUND (bounce, { "synth", "0.3", "sine", "330" });
    // The project has no samples, so the single decode expected below can only be that of the
    // mixdown.
    ASSERT_TRUE (sarnik::test::ZipWriter().add ("project.xml", projectWithAudio ({})).writeTo (music.file ("Song/Song.dawproject")));

    ReadOutcome outcome;
    ASSERT_TRUE (sarnik::test::returnsWithin (20000, { pipe }, [&] { outcome = read(); }));
    EXPECT_EQ (outcome.progress.read, 1);
    EXPECT_EQ (outcome.decodes, 1);
    // The cache entry names the file that was chosen; the count of decodes alone would not tell
    // which one it was.
    EXPECT_TRUE (cached ("ext:" + bounce.getFullPathName().toStdString()));
}
