/*
 * Decides when a quit may go ahead, from the state and clock the caller passes in. A quit asked
 * during the start only sets deferred, so requestQuit must be called again after libraryReady
 * returns true. A busy writer then leads to polling.
 */
#include "App/Shell/QuitProtocol.h"

#include <atomic>

namespace sarnik
{
namespace
{
std::atomic<bool> leftBehind{false};
} // namespace

void setScanThreadLeftBehind()
{
    leftBehind.exchange (true);
}

bool scanThreadLeftBehind()
{
    return leftBehind.load();
}

void clearScanThreadLeftBehind()
{
    leftBehind.store (false);
}

QuitProtocol::Step QuitProtocol::requestQuit (const State& state, double nowMs)
{
    if (state.startPending)
    {
        deferred = true;
        return Step::wait;
    }
    if (pending)
        return Step::wait;
    if (state.writerBusy)
    {
        pending = true;
        pollStartMs = nowMs;
        return Step::startPolling;
    }
    return Step::quitNow;
}

bool QuitProtocol::libraryReady()
{
    return deferred;
}

QuitProtocol::Step QuitProtocol::poll (const State& state, double nowMs)
{
    if (!pending)
        return Step::wait;
    // Polling begun at 1000 ms gives up on a busy writer at 31000 ms.
    if (state.writerBusy && nowMs - pollStartMs < writerWaitLimitMs)
        return Step::wait;
    pending = false;
    return Step::quitNow;
}
} // namespace sarnik
