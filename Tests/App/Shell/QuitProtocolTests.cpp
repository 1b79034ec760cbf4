// The quit protocol: a quit during the library start waits for it, a busy writer
// is polled until idle or until the limit, an idle one quits at once.

#include "App/Shell/QuitProtocol.h"

#include <gtest/gtest.h>

namespace sarnik
{
using Step = QuitProtocol::Step;

// The state's first flag means the library start is still running, the second that the writer is
// busy. With {true, false} the request is only held back, and libraryReady then returns true to
// tell the caller that a quit is due. A new object returns false there, since nobody asked it to
// quit.
TEST (QuitProtocol, AQuitDuringTheLibraryStartWaitsForItsResult)
{
    QuitProtocol quit;
    EXPECT_EQ (quit.requestQuit ({true, false}, 0.0), Step::wait);
    EXPECT_TRUE (quit.quitRequestedDuringStart());
    EXPECT_TRUE (quit.libraryReady());
    EXPECT_FALSE (QuitProtocol().libraryReady());
}

TEST (QuitProtocol, ABusyWriterIsPolledUntilItIsIdleOrTheLimitPasses)
{
    const struct
    {
        bool busyAtPoll;
        double pollAt;
        Step expected;
    } cases[] = {
        {true, 25.0, Step::wait},
        {false, 25.0, Step::quitNow},
        {true, QuitProtocol::writerWaitLimitMs - 1.0, Step::wait},
        {true, QuitProtocol::writerWaitLimitMs + 1.0, Step::quitNow},
    };
    for (const auto& c : cases)
    {
        // Each case needs a new object, because the request and its time stay in it between calls.
        QuitProtocol quit;
        EXPECT_EQ (quit.requestQuit ({false, true}, 0.0), Step::startPolling);
        // The limit counts from the first request at 0.0. If this one at 10.0 restarted it, the
        // last case would be only the limit minus 9 ms into its wait and would still return wait.
        EXPECT_EQ (quit.requestQuit ({false, true}, 10.0), Step::wait) << "a second request starts no second poll";
        EXPECT_EQ (quit.poll ({false, c.busyAtPoll}, c.pollAt), c.expected) << c.pollAt;
        // Once quitNow has been returned, the quit no longer counts as pending.
        EXPECT_EQ (quit.quitPending(), c.expected == Step::wait);
    }
}

TEST (QuitProtocol, AnIdleWriterQuitsAtOnceAndAPollWithoutAQuitDoesNothing)
{
    QuitProtocol quit;
    EXPECT_EQ (quit.poll ({false, false}, 0.0), Step::wait);
    EXPECT_EQ (quit.requestQuit ({false, false}, 0.0), Step::quitNow);
}

TEST (QuitProtocol, TheLeftBehindFlagIsProcessWide)
{
    clearScanThreadLeftBehind();
    EXPECT_FALSE (scanThreadLeftBehind());
    setScanThreadLeftBehind();
    setScanThreadLeftBehind();
    EXPECT_TRUE (scanThreadLeftBehind());
    // The flag outlives this test, so it is cleared again for whatever runs next in the process.
    clearScanThreadLeftBehind();
}
} // namespace sarnik
