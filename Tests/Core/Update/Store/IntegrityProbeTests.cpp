// The check of the library file: when it is due, its three outcomes on a real
// library (intact, damaged, not openable because missing or locked) with what
// the start-up check makes of each, and a stop while the check runs.

#include "Core/Update/Store/IntegrityProbe.h"

#include "Core/Database/LibraryFiles.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::DirectConnection;
using sarnik::test::LogCapture;
using sarnik::test::ScopedBusyTimeout;
using sarnik::test::TempFolder;

namespace
{
constexpr juce::int64 week = 604800;
constexpr juce::int64 now = 1800000000;

struct DueCase
{
    const char* stored;
    bool force;
    bool due;
};

TEST (IntegrityCheckDue, ACheckIsDueWithoutAValidRecentTimeAndSkippedWithinTheWeek)
{
    const juce::String weekAgo (now - week), justWithin (now - week + 1), future (now + 1), exact (now);
    const std::vector<std::pair<juce::String, DueCase>> cases = {
        {"", {"empty", false, true}},
        {"abc", {"letters", false, true}},
        {"-5", {"minus sign", false, true}},
        {juce::String (now - 10) + " ", {"trailing blank", false, true}},
        {"1.5", {"decimal point", false, true}},
        {weekAgo, {"exactly a week ago", false, true}},
        {juce::String (now - week - 100), {"more than a week ago", false, true}},
        {future, {"in the future", false, true}},
        {"99999999999999999999999", {"beyond 64 bits", false, true}},
        {justWithin, {"604,799 s ago", false, false}},
        {exact, {"now", false, false}},
        {justWithin, {"forced", true, true}},
        {"0000" + juce::String (now - 60), {"leading zeros", false, false}},
    };
    for (const auto& [text, c] : cases)
        EXPECT_EQ (isIntegrityCheckDue (text, now, c.force), c.due) << c.stored;
}

/** The outcome of one probe, taken from the message queue. */
struct ProbeResult
{
    IntegrityProbe::Outcome outcome = IntegrityProbe::Outcome::ok;
    juce::String details;
};

class IntegrityProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        SarnikDatabase writer;
        ASSERT_TRUE (writer.open (databaseFile, 0)) << writer.lastError();
        writer.close();
    }

    void TearDown() override
    {
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Runs a probe on the file to its end and returns what it posted. */
    std::optional<ProbeResult> probe (const juce::File& file)
    {
        std::optional<ProbeResult> result;
        IntegrityProbe probe (file,
                              [&] (IntegrityProbe::Outcome outcome, const juce::String& details) {
                                  result = ProbeResult{outcome, details};
                              });
        EXPECT_TRUE (probe.start());
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return result.has_value(); }));
        return result;
    }

    /** An index whose stored definition no longer matches its rows: the file opens
        but the check finds rows missing from the index. */
    void damageFile()
    {
        DirectConnection direct (databaseFile);
        ASSERT_TRUE (direct.ok()) << direct.error;
        ASSERT_TRUE (direct.db.exec ("CREATE TABLE probe_rows (a INTEGER, b INTEGER)"));
        ASSERT_TRUE (direct.db.exec ("INSERT INTO probe_rows VALUES (1, 10), (2, 20), (3, 30)"));
        ASSERT_TRUE (direct.db.exec ("CREATE INDEX probe_rows_a ON probe_rows (a)"));
        ASSERT_TRUE (direct.db.exec ("PRAGMA writable_schema=ON"));
        ASSERT_TRUE (direct.db.exec ("UPDATE sqlite_master SET sql='CREATE INDEX probe_rows_a ON probe_rows (b)'"
                                     " WHERE name='probe_rows_a'"));
    }

    /** The start-up check with hooks that record what it does. */
    struct Recorder
    {
        juce::String stored;
        juce::StringArray writes;
        int warnings = 0;

        IntegrityCheckHooks hooks()
        {
            return {[this] (const juce::String& key) { return key == integrityCheckedAtKey ? stored : juce::String(); },
                    [this] (const juce::String& key, const juce::String& value) { writes.add (key + "=" + value); },
                    [this] { ++warnings; }};
        }
    };

    /** Runs the start-up check to its end (or to its skip). */
    bool schedule (Recorder& recorder, const juce::File& file, bool force = false)
    {
        auto probe = scheduleIntegrityCheck (file, force, now, recorder.hooks());
        if (probe == nullptr)
            return false;
        const auto ended = [&] { return !probe->isThreadRunning() && dispatcher->pending() == 0; };
        EXPECT_TRUE (dispatcher->drainUntil (ended));
        dispatcher->drain();
        return true;
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    const juce::File databaseFile = data.file ("library.db");
};

TEST_F (IntegrityProbeTest, AnIntactLibraryIsOkAndTheTimeOfTheCheckIsStored)
{
    LogCapture log;
    const auto result = probe (databaseFile);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->outcome, IntegrityProbe::Outcome::ok);
    EXPECT_EQ (result->details, juce::String());
    EXPECT_EQ (log.countStartingWith ("Database | integrity_check | ok | ms "), 1);

    Recorder recorder;
    ASSERT_TRUE (schedule (recorder, databaseFile));
    EXPECT_EQ (recorder.writes, juce::StringArray ("integrity_checked_at=" + juce::String (now)));
    EXPECT_EQ (recorder.warnings, 0);
}

TEST_F (IntegrityProbeTest, ADamagedLibraryIsReportedWithItsRowsAndWarnedAboutEachStart)
{
    damageFile();
    LogCapture log;
    const auto result = probe (databaseFile);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->outcome, IntegrityProbe::Outcome::damaged);
    EXPECT_TRUE (result->details.startsWith ("integrity_check: ")) << result->details;
    EXPECT_TRUE (result->details.contains ("probe_rows_a")) << result->details;
    const auto lines = log.all();
    int found = 0;
    for (const auto& line : lines)
        if (line.startsWith ("Database | integrity_check | damaged | ms ") && line.endsWith (" | " + result->details))
            ++found;
    EXPECT_EQ (found, 1) << lines.joinIntoString ("\n");

    // Nothing is stored, so every start checks again and warns again.
    Recorder recorder;
    recorder.stored = juce::String (now - 10);
    ASSERT_TRUE (schedule (recorder, databaseFile, true));
    ASSERT_TRUE (schedule (recorder, databaseFile, true));
    EXPECT_EQ (recorder.warnings, 2);
    EXPECT_TRUE (recorder.writes.isEmpty());
}

TEST_F (IntegrityProbeTest, ALibraryThatCannotBeOpenedIsNotCheckedAndNotCalledDamaged)
{
    // A lock held by another connection (busy), and a file that is not there.
    DirectConnection holder (databaseFile);
    ASSERT_TRUE (holder.ok()) << holder.error;
    ASSERT_TRUE (holder.db.exec ("PRAGMA locking_mode=EXCLUSIVE"));
    ASSERT_TRUE (holder.db.exec ("BEGIN EXCLUSIVE"));
    ASSERT_TRUE (holder.db.exec ("CREATE TABLE held (a)"));
    const ScopedBusyTimeout shortWait (50);

    // The reader's open words the lock in its own way (it cannot read the version).
    const std::vector<std::pair<juce::File, juce::String>> cases = {{databaseFile, ""},
                                                                    {data.file ("gone/library.db"), "unable to open"}};
    for (const auto& [file, reason] : cases)
    {
        LogCapture log;
        const auto result = probe (file);
        ASSERT_TRUE (result.has_value()) << file.getFullPathName();
        EXPECT_EQ (result->outcome, IntegrityProbe::Outcome::notChecked) << result->details;
        EXPECT_TRUE (result->details.isNotEmpty() && result->details.contains (reason)) << result->details;
        EXPECT_EQ (log.countStartingWith ("Database | integrity_check | not started | " + result->details), 1);

        Recorder recorder;
        LogCapture scheduleLog;
        ASSERT_TRUE (schedule (recorder, file));
        EXPECT_EQ (recorder.warnings, 0) << file.getFullPathName();
        EXPECT_TRUE (recorder.writes.isEmpty());
        EXPECT_TRUE (scheduleLog.contains ("Database | integrity_check | could not be checked"));
        // The setting is unchanged, so the next start checks again.
        EXPECT_TRUE (isIntegrityCheckDue (recorder.stored, now + 1, false));
    }
}

TEST_F (IntegrityProbeTest, ARecentCheckIsSkippedWithItsTimeUnlessTheLastRunEndedUncleanly)
{
    Recorder recorder;
    recorder.stored = juce::String (now - week + 1);
    LogCapture log;
    EXPECT_FALSE (schedule (recorder, databaseFile));
    const auto expected = "Database | integrity_check | skipped | last " +
                          juce::Time ((now - week + 1) * 1000).formatted ("%Y-%m-%d %H:%M");
    EXPECT_EQ (log.all(), juce::StringArray (expected));

    // After a run that did not end cleanly the check runs whatever the setting says.
    EXPECT_TRUE (schedule (recorder, databaseFile, true));
    EXPECT_EQ (recorder.writes.size(), 1);
}

TEST_F (IntegrityProbeTest, StoppingTheProbeWhileItChecksLogsStoppedAndReportsNothing)
{
    int completions = 0;
    juce::WaitableEvent entered;
    auto probe = std::make_unique<IntegrityProbe> (databaseFile, [&] (IntegrityProbe::Outcome, const juce::String&)
                                                   { ++completions; });
    // Holds the check until the stop has been asked for, so that it runs into the stop.
    probe->setBeforeCheckHook (
        [&]
        {
            entered.signal();
            while (!juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
        });
    EXPECT_EQ (probe->getThreadName(), "Sarnik Schadenspruefung");
    LogCapture log;
    ASSERT_TRUE (probe->start());
    ASSERT_TRUE (entered.wait (10000));
    probe.reset();

    EXPECT_EQ (log.countStartingWith ("Database | integrity_check | stopped | ms "), 1);
    EXPECT_EQ (log.countStartingWith ("Database | integrity_check | ok"), 0);
    dispatcher->drain();
    EXPECT_EQ (completions, 0);
}

TEST_F (IntegrityProbeTest, AProbeDeletedBeforeItRanDoesNothing)
{
    int completions = 0;
    LogCapture log;
    {
        IntegrityProbe probe (databaseFile, [&] (IntegrityProbe::Outcome, const juce::String&) { ++completions; });
        EXPECT_TRUE (probe.stop());
    }
    dispatcher->drain();
    EXPECT_EQ (completions, 0);
    EXPECT_EQ (log.all().size(), 0);
}
} // namespace
