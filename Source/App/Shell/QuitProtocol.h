#pragma once

// How a request to quit is honoured without losing a queued write: while the
// library start has not delivered, the quit waits for it; while the writer is
// busy, a 25 ms poll waits for it, up to a time limit, after which the quit goes
// ahead (the writer's stop then runs the queued user data itself). And the
// process-wide flag that a scan thread was left running at quit.

#include <functional>

namespace sarnik
{
/** Set by the stop of a scan at quit when the thread did not end in time. */
void setScanThreadLeftBehind();
bool scanThreadLeftBehind();
/** For tests. */
void clearScanThreadLeftBehind();

class QuitProtocol
{
public:
    enum class Step
    {
        /** Nothing to do now (a quit is deferred or the poll waits). */
        wait,
        /** Start the 25 ms poll. */
        startPolling,
        /** Ask the framework to quit now. */
        quitNow
    };

    struct State
    {
        /** The library start exists and has not yet handed over its result. */
        bool startPending = false;
        /** The writer thread exists and holds a queued or running job. */
        bool writerBusy = false;
    };

    static constexpr int pollMs = 25;
    /** How long the poll waits for a writer that stays busy. */
    static constexpr int writerWaitLimitMs = 30000;

    /** A request to quit (the window's close button, the quit shortcut, the system, a signal). */
    Step requestQuit (const State& state, double nowMs);

    /** The library start delivered its result: true when a quit asked during the start is due. */
    bool libraryReady();

    /** A tick of the poll: quitNow once the writer is idle or the limit has passed. */
    Step poll (const State& state, double nowMs);

    bool quitRequestedDuringStart() const { return deferred; }
    bool quitPending() const { return pending; }

private:
    bool deferred = false;
    bool pending = false;
    double pollStartMs = 0.0;
};
} // namespace sarnik
