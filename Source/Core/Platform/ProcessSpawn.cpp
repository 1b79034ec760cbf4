#include "Core/Platform/ProcessSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sarnik
{
namespace
{
int startChild (const juce::StringArray& argv, bool newSession, juce::String& error, bool newGroup = false)
{
    if (argv.isEmpty() || argv[0].isEmpty())
    {
        error = "no program";
        return -1;
    }

    std::vector<std::string> words;
    for (const auto& word : argv)
        words.push_back (word.toStdString());
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back (word.data());
    pointers.push_back (nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    else if (newGroup)
    {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup (&attributes, 0);
    }
    posix_spawnattr_setflags (&attributes, flags);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGTERM);
    sigaddset (&defaults, SIGINT);
    sigaddset (&defaults, SIGUSR1);
    sigaddset (&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault (&attributes, &defaults);

    pid_t pid = -1;
    const int rc = posix_spawnp (&pid, pointers[0], nullptr, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy (&attributes);
    if (rc != 0)
    {
        error = juce::String (words[0].c_str()) + ": " + juce::String (std::strerror (rc));
        return -1;
    }
    return (int)pid;
}
} // namespace

juce::String spawnDetached (const juce::StringArray& argv, bool newSession)
{
    juce::String error;
    const int pid = startChild (argv, newSession, error);
    if (pid < 0)
        return error;
    std::thread (
        [pid]
        {
            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return {};
}

int spawnAndWait (const juce::StringArray& argv, int timeoutMs)
{
    juce::String error;
    const int pid = startChild (argv, false, error);
    if (pid < 0)
        return -1;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);
    for (;;)
    {
        int status = 0;
        const auto done = waitpid (pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            std::thread (
                [pid]
                {
                    int status2 = 0;
                    waitpid (pid, &status2, 0);
                })
                .detach();
            return -1;
        }
        juce::Thread::sleep (10);
    }
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::start (const juce::StringArray& argv, juce::String* error)
{
    kill();
    pid = -1;
    ended = false;
    code = -1;
    signalNumber = 0;
    juce::String reason;
    // A group of its own, so that a kill also ends what the child started.
    const int started = startChild (argv, false, reason, true);
    if (started < 0)
    {
        if (error != nullptr)
            *error = reason;
        return false;
    }
    pid = started;
    return true;
}

bool ChildProcess::collect (bool block)
{
    if (pid <= 0 || ended)
        return ended;
    int status = 0;
    for (;;)
    {
        const auto done = waitpid ((pid_t) pid, &status, block ? 0 : WNOHANG);
        if (done == (pid_t) pid)
            break;
        if (done == 0)
            return false;
        if (errno == EINTR)
            continue;
        // Collected elsewhere or never ours: nothing more can be learned of it.
        ended = true;
        return true;
    }
    ended = true;
    if (WIFEXITED (status))
        code = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        signalNumber = WTERMSIG (status);
    return true;
}

bool ChildProcess::waitForEnd (int milliseconds)
{
    if (pid <= 0)
        return false;
    if (collect (false))
        return true;
    const auto start = juce::Time::getMillisecondCounter();
    while ((int) (juce::Time::getMillisecondCounter() - start) < milliseconds)
    {
        juce::Thread::sleep (juce::jmin (2, juce::jmax (1, milliseconds)));
        if (collect (false))
            return true;
    }
    return false;
}

void ChildProcess::kill()
{
    if (pid <= 0 || ended)
        return;
    if (collect (false))
        return;
    ::kill (-(pid_t) pid, SIGKILL);
    ::kill ((pid_t) pid, SIGKILL);
    collect (true);
    // A kill is no exit of the child's own, whatever the status says.
    code = -1;
}

bool processExists (int pid)
{
    if (pid <= 0)
        return false;
    return ::kill ((pid_t)pid, 0) == 0 || errno == EPERM;
}

int currentProcessId()
{
    return (int)::getpid();
}
} // namespace sarnik
