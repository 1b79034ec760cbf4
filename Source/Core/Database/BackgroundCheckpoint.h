#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <memory>

namespace sarnik
{

/** Copies a writer's WAL into the database file on a thread of its own, with a
    connection of its own, so that a writer that keeps committing does not wait
    for the copy and the two syncs.

    It takes the place of SQLite's own checkpoint on the writer connection, set
    to N frames ("PRAGMA wal_autocheckpoint"): after a commit that leaves N / 4
    frames or more in the WAL it asks its thread for a PASSIVE checkpoint; at N
    the writer checkpoints itself, as SQLite would. By then the thread has
    copied all but the last commit's frames, so that copy is short, and only a
    checkpoint the writer completes itself lets its next transaction start the
    WAL afresh: while the writer goes on committing, the WAL would otherwise
    only grow.

    Install and destroy it on the thread that uses the writer connection; the
    destructor gives the writer back SQLite's own checkpoint at N frames and
    closes the second connection once the thread has ended (it waits at most 5 s;
    a thread still in a checkpoint then closes it itself when it ends). */
class BackgroundCheckpoint
{
public:
    /** Null when the second connection or its thread cannot be had; the writer
        then keeps SQLite's own checkpoint. */
    static std::unique_ptr<BackgroundCheckpoint> install (SarnikDatabase& writer);
    ~BackgroundCheckpoint();

    /** Checkpoints the thread has run. */
    int checkpointsRun() const;

    /** Times a commit woke the thread for a checkpoint; counted before the commit returns. */
    int checkpointsAsked() const;

    struct State;

private:
    BackgroundCheckpoint (SarnikDatabase& writer, std::shared_ptr<State> state);

    SarnikDatabase& writer;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (BackgroundCheckpoint)
};

} // namespace sarnik
