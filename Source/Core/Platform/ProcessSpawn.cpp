#include "Core/Platform/ProcessSpawn.h"

#include <algorithm>
#include <string>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if JUCE_LINUX
 #include <sys/prctl.h>
#endif

extern char** environ;

namespace sarnik
{
namespace
{
/** With an output descriptor the child reads /dev/null and writes into that descriptor. With a
    marked start the child finds this process's id in its environment. */
int startChild (const juce::StringArray& argv, bool newSession, juce::String& error, bool newGroup = false,
                int outputFd = -1, bool markStart = false)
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (outputFd >= 0)
    {
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2 (&actions, outputFd, 2);
    }

    char startedBy[64];
    std::vector<char*> environment;
    if (markStart)
    {
        const auto nameLength = std::strlen (startingProcessVariable);
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            if (std::strncmp (*entry, startingProcessVariable, nameLength) != 0 || (*entry)[nameLength] != '=')
                environment.push_back (*entry);
        std::snprintf (startedBy, sizeof (startedBy), "%s=%d", startingProcessVariable, (int) getpid());
        environment.push_back (startedBy);
        environment.push_back (nullptr);
    }

    pid_t pid = -1;
    const int rc = posix_spawnp (&pid, pointers[0], outputFd >= 0 ? &actions : nullptr, &attributes, pointers.data(),
                                 markStart ? environment.data() : environ);
    posix_spawn_file_actions_destroy (&actions);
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
    closeOutput();
}

bool ChildProcess::start (const juce::StringArray& argv, juce::String* error)
{
    kill();
    closeOutput();
    pid = -1;
    ended = false;
    outputEnded = false;
    code = -1;
    signalNumber = 0;
    head.clear();
    tail.clear();
    written = 0;
    juce::String reason;
    int ends[2] = { -1, -1 };
    if (pipe2 (ends, O_CLOEXEC) != 0)
    {
        if (error != nullptr)
            *error = "no pipe: " + juce::String (std::strerror (errno));
        return false;
    }
    // A group of its own, so that a kill also ends what the child started.
    const int started = startChild (argv, false, reason, true, ends[1], true);
    ::close (ends[1]);
    if (started < 0)
    {
        ::close (ends[0]);
        if (error != nullptr)
            *error = reason;
        return false;
    }
    fcntl (ends[0], F_SETFL, fcntl (ends[0], F_GETFL) | O_NONBLOCK);
    outputPipe = ends[0];
    pid = started;
    return true;
}

void ChildProcess::drainOutput()
{
    if (outputPipe < 0)
        return;
    char buffer[65536];
    // Past the bound the child is ended, not read: a child that writes as fast as this
    // reads would keep the loop going for ever.
    while (written <= outputBound)
    {
        const auto got = ::read (outputPipe, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
        {
            // Every writer has gone.
            closeOutput();
            return;
        }
        if (got < 0)
            return;
        written += (std::uint64_t) got;
        std::size_t used = 0;
        if (head.size() < outputKeptAtEachEnd)
        {
            used = std::min ((std::size_t) got, outputKeptAtEachEnd - head.size());
            head.append (buffer, used);
        }
        tail.append (buffer + used, (std::size_t) got - used);
        if (tail.size() > 2 * outputKeptAtEachEnd)
            tail.erase (0, tail.size() - outputKeptAtEachEnd);
    }
}

void ChildProcess::closeOutput()
{
    if (outputPipe >= 0)
        ::close (outputPipe);
    outputPipe = -1;
}

std::string ChildProcess::output() const
{
    const auto kept = tail.size() > outputKeptAtEachEnd ? tail.substr (tail.size() - outputKeptAtEachEnd) : tail;
    const auto left = written - head.size() - kept.size();
    if (left == 0)
        return head + kept;
    return head + "\n[" + std::to_string (left) + " bytes left out]\n" + kept;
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

bool ChildProcess::endIfOutputPassedBound()
{
    if (written <= outputBound || ended)
        return false;
    kill();
    outputEnded = true;
    return true;
}

bool ChildProcess::waitForEnd (int milliseconds)
{
    if (pid <= 0)
        return false;
    drainOutput();
    if (collect (false))
    {
        drainOutput();
        return true;
    }
    if (endIfOutputPassedBound())
        return true;
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const int left = milliseconds - (int) (juce::Time::getMillisecondCounter() - start);
        if (left <= 0)
            return false;
        const int step = juce::jmin (2, left);
        if (outputPipe >= 0)
        {
            // Woken as soon as the child writes, so that it never waits on a full pipe.
            pollfd watched { outputPipe, POLLIN, 0 };
            ::poll (&watched, 1, step);
            drainOutput();
            if (endIfOutputPassedBound())
                return true;
        }
        else
            juce::Thread::sleep (step);
        if (collect (false))
        {
            drainOutput();
            return true;
        }
    }
}

void ChildProcess::kill()
{
    if (pid <= 0 || ended)
        return;
    if (collect (false))
        return;
    // What the child started may have left its group or session; it goes first, while
    // it still hangs below the child.
    endDescendants (pid);
    ::kill (-(pid_t) pid, SIGKILL);
    ::kill ((pid_t) pid, SIGKILL);
    collect (true);
    drainOutput();
    // A kill is no exit of the child's own, whatever the status says.
    code = -1;
}

namespace
{
/** The parent of a process as /proc tells it; 0 when it cannot be read. */
int parentOf (int pid)
{
    char path[40];
    char digits[16];
    int length = 0;
    for (int value = pid; value > 0 && length < (int) sizeof (digits); value /= 10)
        digits[length++] = (char) ('0' + value % 10);
    std::memcpy (path, "/proc/", 6);
    int at = 6;
    while (length > 0)
        path[at++] = digits[--length];
    std::memcpy (path + at, "/stat", 6);
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[512];
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, so the last ")" ends it.
    const char* close = nullptr;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == ')')
            close = c;
    if (close == nullptr || close[1] != ' ' || close[2] == '\0' || close[3] != ' ')
        return 0;
    int parent = 0;
    for (const char* c = close + 4; *c >= '0' && *c <= '9'; ++c)
        parent = parent * 10 + (*c - '0');
    return parent;
}

struct LinuxDirent
{
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

/** Calls visit with the name of each entry of the open folder, read in blocks on the stack: it
    takes no memory, so that a crash handler may use it. */
template <typename Visit>
void forEachFolderEntry (int folder, Visit&& visit)
{
    alignas (8) char entries[4096];
    for (;;)
    {
        const long got = ::syscall (SYS_getdents64, folder, entries, sizeof (entries));
        if (got <= 0)
            return;
        for (long at = 0; at < got;)
        {
            const auto* entry = reinterpret_cast<const LinuxDirent*> (entries + at);
            at += entry->length;
            visit (entry->name);
        }
    }
}

/** Finds the processes below the root by the parents of all processes, at most `most` into
    `found`, calling `onFound` with each as it is found; their count. Needs no memory of its
    own, so that a crash handler may call it. */
int findDescendants (int root, int* found, int most, void (*onFound) (int pid))
{
    int count = 0;
    const auto isBelow = [&] (int parent) {
        if (parent == root)
            return true;
        for (int i = 0; i < count; ++i)
            if (found[i] == parent)
                return true;
        return false;
    };
    // Rounds until a whole pass adds nobody.
    for (bool added = true; added && count < most;)
    {
        added = false;
        const int folder = ::open ("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            break;
        forEachFolderEntry (folder, [&] (const char* name) {
            int pid = 0;
            const char* c = name;
            for (; *c >= '0' && *c <= '9'; ++c)
                pid = pid * 10 + (*c - '0');
            if (*c != '\0' || pid <= 0 || pid == root || isBelow (pid) || count >= most)
                return;
            if (! isBelow (parentOf (pid)))
                return;
            if (onFound != nullptr)
                onFound (pid);
            found[count++] = pid;
            added = true;
        });
        ::close (folder);
    }
    return count;
}

void stopProcess (int pid)
{
    ::kill ((pid_t) pid, SIGSTOP);
}

/** The numbers in a file of /proc (a list of children), appended; false when it cannot be read. */
bool readNumbers (const std::string& path, std::vector<int>& numbers)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    int value = 0;
    bool inNumber = false;
    for (;;)
    {
        const auto got = ::read (fd, text, sizeof (text));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
        {
            if (text[i] >= '0' && text[i] <= '9')
            {
                value = value * 10 + (text[i] - '0');
                inNumber = true;
            }
            else if (inNumber)
            {
                numbers.push_back (value);
                value = 0;
                inNumber = false;
            }
        }
    }
    if (inNumber)
        numbers.push_back (value);
    ::close (fd);
    return true;
}

/** The children of every thread of the process; false when the system keeps no such list. */
bool childrenOf (int pid, std::vector<int>& children)
{
    const auto tasks = "/proc/" + std::to_string (pid) + "/task";
    const int folder = ::open (tasks.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return processExists (pid) ? false : true;
    bool listed = true;
    forEachFolderEntry (folder, [&] (const char* name) {
        if (name[0] < '0' || name[0] > '9')
            return;
        // A thread that ended meanwhile has no list; one that exists but has none means no lists here.
        const auto list = tasks + "/" + name + "/children";
        if (! readNumbers (list, children) && ::access ((tasks + "/" + name).c_str(), F_OK) == 0)
            listed = false;
    });
    ::close (folder);
    return listed;
}
} // namespace

void endDescendants (int root)
{
#if JUCE_LINUX
    if (root <= 0)
        return;
    // Far more than a plugin starts; the rest would be found by the next call. Each one found is
    // stopped at once, so that it can start nothing more while the search goes on.
    constexpr int most = 1024;
    int found[most];
    const int count = findDescendants (root, found, most, stopProcess);
    for (int i = 0; i < count; ++i)
        ::kill ((pid_t) found[i], SIGKILL);
#else
    (void) root;
#endif
}

std::vector<int> descendantsOf (int root, std::size_t most)
{
    std::vector<int> below;
#if JUCE_LINUX
    if (root <= 0)
        return below;
    for (std::size_t next = 0; next <= below.size() && below.size() < most; ++next)
    {
        const int parent = next == 0 ? root : below[next - 1];
        std::vector<int> children;
        if (! childrenOf (parent, children))
        {
            // No lists of children here: every process's parent tells.
            std::vector<int> found (most);
            found.resize ((std::size_t) findDescendants (root, found.data(), (int) most, nullptr));
            return found;
        }
        for (const int child : children)
            if (below.size() < most && std::find (below.begin(), below.end(), child) == below.end() && child != root)
                below.push_back (child);
    }
#else
    (void) root;
    (void) most;
#endif
    return below;
}

void adoptOrphansBelow()
{
#if JUCE_LINUX
    prctl (PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

bool processExists (int pid)
{
    if (pid <= 0)
        return false;
    return ::kill ((pid_t)pid, 0) == 0 || errno == EPERM;
}

bool processLives (int pid)
{
    if (! processExists (pid))
        return false;
#if JUCE_LINUX
    char path[40];
    std::snprintf (path, sizeof (path), "/proc/%d/stat", pid);
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return processExists (pid);
    char text[512];
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    if (got <= 0)
        return processExists (pid);
    text[got] = '\0';
    // "pid (name) state ...": the name may hold anything, so the last ")" ends it.
    const char* close = std::strrchr (text, ')');
    if (close == nullptr || close[1] != ' ')
        return true;
    return close[2] != 'Z' && close[2] != 'X' && close[2] != 'x';
#else
    return true;
#endif
}

int startingProcessId()
{
    const char* text = std::getenv (startingProcessVariable);
    if (text == nullptr || *text < '1' || *text > '9')
        return 0;
    long long pid = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9' || pid > 0x7fffffff)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid <= 0x7fffffff ? (int) pid : 0;
}

int currentProcessId()
{
    return (int)::getpid();
}
} // namespace sarnik
