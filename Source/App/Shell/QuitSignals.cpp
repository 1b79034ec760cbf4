#include "App/Shell/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
int pipeEnds[2] = {-1, -1};
std::function<void()> quitCall;
std::function<void()> showCall;

extern "C" void onSignal (int number)
{
    const char byte = number == SIGUSR1 ? 's' : 'q';
    if (pipeEnds[1] >= 0)
    {
        [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
    }
}

void drain (int fd)
{
    char bytes[64];
    ssize_t got = 0;
    while ((got = ::read (fd, bytes, sizeof (bytes))) > 0)
        for (ssize_t i = 0; i < got; ++i)
        {
            const auto call = bytes[i] == 's' ? showCall : quitCall;
            if (call)
                juce::MessageManager::callAsync (call);
        }
}
} // namespace

void installQuitSignals (std::function<void()> onQuit, std::function<void()> onShowRequest)
{
    quitCall = std::move (onQuit);
    showCall = std::move (onShowRequest);
    if (pipeEnds[0] < 0)
    {
        if (::pipe (pipeEnds) != 0)
            return;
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
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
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
