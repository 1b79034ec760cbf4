// The MIDI count job on a real library: only the newest generation's counts
// arrive, a job that waits is replaced by a newer one, counts for an owner
// that is gone are dropped, and a count that cannot open or read says so and
// delivers nothing.

#include "Core/Update/Store/MidiCounts.h"
#include "Core/Update/Store/SoundFeatureRows.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

namespace
{
class MidiCountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        release.signal();
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** A query whose first call waits for release; call n gives project n one clip. */
    MidiCountQuery heldQuery()
    {
        return [this] (SarnikDatabase& reader, MidiCountMap& counts)
        {
            const int call = ++calls;
            readOnly = sqlite3_db_readonly (reader.connection, "main") == 1;
            if (call == 1)
            {
                entered.signal();
                release.wait (10000);
            }
            counts[call] = 1;
            return juce::String();
        };
    }

    /** Waits until every job has ended and handles what they posted. */
    void settle (MidiCounts& counts)
    {
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return counts.pendingJobs() == 0; }));
        dispatcher->drain();
    }

    MidiCounts::Receiver recorder()
    {
        return [this] (MidiCountMap counts) { delivered.push_back (std::move (counts)); };
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
    std::atomic<int> calls{0};
    std::atomic<bool> readOnly{false};
    juce::WaitableEvent entered, release;
    std::vector<MidiCountMap> delivered;
};
} // namespace

TEST_F (MidiCountsTest, OnlyTheNewestCountArrivesAndAWaitingJobIsReplaced)
{
    MidiCounts counts (heldQuery(), recorder());
    LogCapture log;
    counts.start (store);
    ASSERT_TRUE (entered.wait (10000));
    // While the first job runs, two more are asked for; the second never runs.
    counts.start (store);
    counts.start (store);
    EXPECT_EQ (counts.generation(), 3);
    release.signal();
    settle (counts);

    EXPECT_EQ (calls.load(), 2);
    EXPECT_TRUE (readOnly.load());
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0], (MidiCountMap{{2, 1}}));
    EXPECT_EQ (log.countStartingWith ("Library | midi counts | projects 1 | ms "), 2);
}

TEST_F (MidiCountsTest, ReloadingTheListMakesTheRunningCountStale)
{
    MidiCounts counts (heldQuery(), recorder());
    counts.start (store);
    ASSERT_TRUE (entered.wait (10000));
    counts.invalidate();
    release.signal();
    settle (counts);
    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (delivered.empty());

    // The next load's count arrives; an empty map stands for "no MIDI clips anywhere".
    MidiCounts empty (
        [] (SarnikDatabase&, MidiCountMap& map)
        {
            map.clear();
            return juce::String();
        },
        recorder());
    empty.start (store);
    settle (empty);
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_TRUE (delivered[0].empty());
}

TEST_F (MidiCountsTest, CountsForAnOwnerThatIsGoneAreDropped)
{
    auto counts = std::make_unique<MidiCounts> (heldQuery(), recorder());
    counts->start (store);
    ASSERT_TRUE (entered.wait (10000));
    release.signal();
    // The owner waits for the running job, whose message then finds nobody.
    counts.reset();
    dispatcher->drain();
    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (delivered.empty());
}

TEST_F (MidiCountsTest, ACountThatCannotOpenOrReadLogsWhyAndDeliversNothing)
{
    LogCapture log;
    EXPECT_FALSE (countLibraryMidi (data.file ("gone/library.db"), heldQuery()).has_value());
    EXPECT_EQ (log.countStartingWith ("Library | midi counts | could not open database | "), 1);

    MidiCounts failing (
        [] (SarnikDatabase&, MidiCountMap& map)
        {
            map[7] = 1;
            return juce::String ("no such table: clips");
        },
        recorder());
    failing.start (store);
    settle (failing);
    EXPECT_TRUE (delivered.empty());
    EXPECT_EQ (log.countStartingWith ("Library | midi counts | read failed | no such table: clips"), 1);
    EXPECT_EQ (calls.load(), 0);
}

TEST_F (MidiCountsTest, NothingIsCountedWhileTheLibraryIsClosed)
{
    TempFolder otherData;
    LibraryStore closed{otherData.folder};
    MidiCounts counts (heldQuery(), recorder());
    counts.start (closed);
    EXPECT_EQ (counts.generation(), 0);
    EXPECT_EQ (counts.pendingJobs(), 0);
    EXPECT_EQ (calls.load(), 0);
}

TEST_F (MidiCountsTest, TheLibrarysOwnQueryCountsThroughAReadOnlyConnection)
{
    // An empty library: the real statement runs on the count's own connection.
    const auto counts = countLibraryMidi (store.databaseFile(), queryNoteClipCounts);
    ASSERT_TRUE (counts.has_value());
    EXPECT_TRUE (counts->empty());
}
