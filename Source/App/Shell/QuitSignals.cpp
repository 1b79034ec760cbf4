/*
 * Carries a signal from the handler, where few calls are allowed, to the message thread through a
 * pipe. onSignal writes one fixed-size message, the event loop calls drain when the pipe has data,
 * and drain queues the stored function with callAsync. The stored functions and the pipe must be
 * in place before the handlers are installed, and on removal the handlers go first.
 */
#include "App/Shell/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
int pipeEnds[2] = {-1, -1};
std::function<void()> quitCall;
std::function<void (int)> showCall;

// One message a signal: its kind and the process that sent it, written whole (a pipe
// takes a write this small in one piece), so the reader never sees half of one.
struct SignalMessage
{
    char kind;
    // Bytes instead of a pid_t leave no padding after kind.
    char sender[sizeof (pid_t)];
};

extern "C" void onSignal (int number, siginfo_t* info, void*)
{
    SignalMessage message {};
    message.kind = number == SIGUSR1 ? 's' : 'q';
    const pid_t sender = info != nullptr ? info->si_pid : 0;
    std::memcpy (message.sender, &sender, sizeof (sender));
    if (pipeEnds[1] >= 0)
    {
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], &message, sizeof (message));
    }
}

void drain (int fd)
{
    SignalMessage messages[16];
    ssize_t got = 0;
    // The read end does not block, so this loop ends when the pipe is empty instead of stalling
    // the message thread.
    while ((got = ::read (fd, messages, sizeof (messages))) > 0)
        for (ssize_t i = 0; i < got / (ssize_t) sizeof (SignalMessage); ++i)
        {
            pid_t sender = 0;
            std::memcpy (&sender, messages[i].sender, sizeof (sender));
            if (messages[i].kind == 's')
            {
                if (showCall)
                    juce::MessageManager::callAsync ([call = showCall, sender] { call ((int) sender); });
            }
            else if (quitCall)
                juce::MessageManager::callAsync (quitCall);
        }
}
} // namespace

void installQuitSignals (std::function<void()> onQuit, std::function<void (int)> onShowRequest)
{
    quitCall = std::move (onQuit);
    showCall = std::move (onShowRequest);
    if (pipeEnds[0] < 0)
    {
        if (::pipe (pipeEnds) != 0)
            return;
        // Non-blocking on the write end too: a full pipe drops the message instead of hanging the
        // handler. Close-on-exec keeps the pipe out of started programs.
        for (int fd : pipeEnds)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }
        juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], drain);
    }

    struct sigaction action
    {
    };
    action.sa_sigaction = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int number : {SIGTERM, SIGINT, SIGUSR1})
        ::sigaction (number, &action, nullptr);
}

void removeQuitSignals()
{
    for (int number : {SIGTERM, SIGINT, SIGUSR1})
        ::signal (number, SIG_DFL);
    if (pipeEnds[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    quitCall = nullptr;
    showCall = nullptr;
}
} // namespace sarnik
