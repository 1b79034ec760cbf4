// The background checkpoint of the writer's WAL: the commit hook on the writer
// connection and the thread that runs the checkpoints on a connection of its own.

#include "Core/Database/BackgroundCheckpoint.h"

#include <sqlite3.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace sarnik
{

struct BackgroundCheckpoint::State
{
    ~State() { sqlite3_close_v2 (connection); }

    void run()
    {
        while (! stopping.load())
        {
            wake.wait (-1);
            if (stopping.load())
                break;
            requested = false;
            int walFrames = 0, copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2 (connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
            // Busy means another checkpoint runs; the writer's own keeps the WAL bounded.
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_INTERRUPT && ! failureLogged)
            {
                failureLogged = true;
                juce::Logger::writeToLog ("Writer | background checkpoint failed, repeats not logged | "
                                          + juce::String::fromUTF8 (sqlite3_errmsg (connection)));
            }
            ++checkpoints;
        }
        ended.signal();
    }

    /** After every commit of the writer, on the writer's thread. */
    static int committed (void* context, sqlite3* writer, const char* schema, int walFrames)
    {
        auto& state = *static_cast<State*> (context);
        if (walFrames >= state.writerFrames)
            sqlite3_wal_checkpoint_v2 (writer, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else if (walFrames >= state.backgroundFrames && ! state.requested.exchange (true))
        {
            ++state.asked;
            state.wake.signal();
        }
        return SQLITE_OK;
    }

    sqlite3* connection = nullptr;
    int backgroundFrames = 0;
    int writerFrames = 0;
    std::atomic<bool> requested { false };
    std::atomic<bool> stopping { false };
    std::atomic<int> checkpoints { 0 };
    std::atomic<int> asked { 0 };
    bool failureLogged = false;
    juce::WaitableEvent wake;
    juce::WaitableEvent ended { true };
};

std::unique_ptr<BackgroundCheckpoint> BackgroundCheckpoint::install (SarnikDatabase& writer)
{
    if (writer.connection == nullptr)
        return {};
    int writerFrames = 0;
    {
        SarnikDatabase::Statement setting (writer, "PRAGMA wal_autocheckpoint");
        if (setting.stmt != nullptr && sqlite3_step (setting.stmt) == SQLITE_ROW)
            writerFrames = sqlite3_column_int (setting.stmt, 0);
    }
    const int backgroundFrames = writerFrames / 4;
    if (backgroundFrames < 1)
        return {};

    auto state = std::make_shared<State>();
    state->backgroundFrames = backgroundFrames;
    state->writerFrames = writerFrames;
    const auto path = writer.databaseFile.getFullPathName();
    if (sqlite3_open_v2 (path.toRawUTF8(), &state->connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return {};
    // A connection checkpoints only once it has read the file in WAL mode.
    if (sqlite3_exec (state->connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};

    state->ended.reset();
    try
    {
        std::thread ([state] { state->run(); }).detach();
    }
    catch (const std::system_error&)
    {
        return {};
    }

    sqlite3_wal_hook (writer.connection, &State::committed, state.get());
    return std::unique_ptr<BackgroundCheckpoint> (new BackgroundCheckpoint (writer, std::move (state)));
}

BackgroundCheckpoint::BackgroundCheckpoint (SarnikDatabase& writerConnection, std::shared_ptr<State> shared)
    : writer (writerConnection), state (std::move (shared))
{
}

BackgroundCheckpoint::~BackgroundCheckpoint()
{
    if (writer.connection != nullptr)
        sqlite3_wal_autocheckpoint (writer.connection, state->writerFrames);

    // A checkpoint under way ends at its next page; a thread that is not done by then
    // holds the state, and closes the connection, when it ends.
    state->stopping = true;
    sqlite3_interrupt (state->connection);
    state->wake.signal();
    if (! state->ended.wait (5000))
        return;

    // Closed here, not by whichever of the two lets go of the state last: the writer's
    // close is then the last, folding the WAL into the file, and no connection touches
    // the library's files after its owner has closed them.
    sqlite3_close_v2 (state->connection);
    state->connection = nullptr;
}

int BackgroundCheckpoint::checkpointsRun() const
{
    return state->checkpoints.load();
}

int BackgroundCheckpoint::checkpointsAsked() const
{
    return state->asked.load();
}

} // namespace sarnik
