#include "PluginJobs/JobEntry.h"

#include "Core/Platform/ProcessSpawn.h"
#include "PluginJobs/DefaultStateJobs.h"
#include "PluginJobs/JobFiles.h"
#include "PluginJobs/JobWatchdog.h"
#include "PluginJobs/MemoryRefusals.h"
#include "PluginJobs/RenderJob.h"
#include "PluginJobs/Vst3Queries.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The sanitizers' shadow memory counts as data: a sanitized job is not limited.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SARNIK_JOB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SARNIK_JOB_SANITIZED 1
#endif
#endif
#ifndef SARNIK_JOB_SANITIZED
#define SARNIK_JOB_SANITIZED 0
#endif

namespace sarnik
{
namespace
{
rlim_t memoryLimit = (rlim_t)defaultPluginJobMemoryLimit;
// Read once at the start: the fault handler calls nothing that is not safe in a signal handler.
unsigned long long pageBytes = 4096;

/** A file of /proc/self, zero-ended in the buffer; the bytes read, 0 when none. Only calls that
    are safe in a signal handler. */
ssize_t readOwnProcFile (const char* path, char* text, std::size_t size)
{
    const int file = ::open (path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    const auto got = ::read (file, text, size - 1);
    ::close (file);
    text[got > 0 ? got : 0] = 0;
    return got > 0 ? got : 0;
}

/** The data size from statm in bytes, parsed by hand. */
unsigned long long dataBytesInUse()
{
    char text[128];
    const auto got = readOwnProcFile ("/proc/self/statm", text, sizeof (text));
    if (got <= 0)
        return 0;
    int field = 0;
    unsigned long long pages = 0;
    for (ssize_t i = 0; i < got && field <= 5; ++i)
    {
        if (text[i] == ' ')
            ++field;
        else if (field == 5 && text[i] >= '0' && text[i] <= '9')
            pages = pages * 10 + (unsigned long long)(text[i] - '0');
    }
    return pages * pageBytes;
}

/** A fault of a plugin that did not check an allocation: a request of the job for memory was
    refused (its own record, set where the allocation failed: errno tells nothing once another
    call has run), or the memory is all but used up. A large request fails far from the limit,
    so the limit alone does not tell. */
bool faultFromRefusedMemory()
{
    if (SARNIK_JOB_SANITIZED)
        return false;
    if (memoryWasRefused())
        return true;
    return dataBytesInUse() + (64ull << 20) >= (unsigned long long)memoryLimit;
}

void endJobDescendants()
{
    if (pluginJobDescendantsMayLive())
        endDescendants (getpid());
}

[[noreturn]] void endForMemory()
{
    endJobDescendants();
    _exit (pluginJobMemoryExitCode);
}

void onFaultSignal (int signalNumber)
{
    if (faultFromRefusedMemory())
        endForMemory();
    pluginJobCrashFilter (signalNumber);
}

/** Digits alone, above 0 and within 64 bits: a sign, a fraction or an overflow is no limit. */
std::optional<unsigned long long> memoryLimitFromText (const char* text)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const auto bytes = std::strtoull (text, &end, 10);
    if (errno == ERANGE || end == text || *end != 0 || bytes == 0)
        return std::nullopt;
    return bytes;
}

/** The limit from the environment, else the default; a value that is no number of bytes
    above 0 is said on the error output and gives the default. */
rlim_t chosenMemoryLimit()
{
    const char* text = std::getenv (pluginJobMemoryLimitVariable);
    if (text == nullptr)
        return (rlim_t)defaultPluginJobMemoryLimit;
    if (const auto bytes = memoryLimitFromText (text); bytes.has_value())
        return (rlim_t)*bytes;
    std::fprintf (stderr, "Plugin job | %s is no number of bytes; the default limit is used\n",
                  pluginJobMemoryLimitVariable);
    return (rlim_t)defaultPluginJobMemoryLimit;
}

/** The numbers of kB after each of the fields in a file of /proc, summed, in bytes; none when
    the file cannot be read. */
std::optional<unsigned long long> procKilobytes (const std::string& path, std::initializer_list<const char*> fields)
{
    char text[8192];
    if (readOwnProcFile (path.c_str(), text, sizeof (text)) <= 0)
        return std::nullopt;
    unsigned long long total = 0;
    for (const char* field : fields)
        if (const char* at = std::strstr (text, field))
        {
            unsigned long long kilobytes = 0;
            for (at += std::strlen (field); *at == ' ' || *at == '\t'; ++at)
                ;
            for (; *at >= '0' && *at <= '9'; ++at)
                kilobytes = kilobytes * 10 + (unsigned long long)(*at - '0');
            total += kilobytes << 10;
        }
    return total;
}

std::string procFile (int pid, const char* name)
{
    return "/proc/" + std::to_string (pid) + "/" + name;
}

/** The anonymous and shared memory the process holds in residence (RssAnon and RssShmem);
    0 when it cannot be read. Shared memory is no data. */
unsigned long long residentMemoryBytes (int pid)
{
    return procKilobytes (procFile (pid, "status"), {"\nRssAnon:", "\nRssShmem:"}).value_or (0);
}

/** The same memory with each page shared between processes counted once in all (Pss_Anon and
    Pss_Shmem); the resident memory where the system gives no such sum. */
unsigned long long proportionalMemoryBytes (int pid)
{
    if (const auto bytes = procKilobytes (procFile (pid, "smaps_rollup"), {"\nPss_Anon:", "\nPss_Shmem:"}))
        return *bytes;
    return residentMemoryBytes (pid);
}

/** The memory of the job and of every process below it: what the plugin starts takes from the
    same limit, however many it starts. A fork shares its parent's pages, which the resident
    figures count in each; a sum that passes the limit is weighed again page by page. */
bool jobPassedMemoryLimit()
{
    const auto limit = (unsigned long long)memoryLimit;
    const int self = getpid();
    const auto below = pluginJobDescendantsMayLive() ? descendantsOf (self) : std::vector<int>();
    unsigned long long resident = residentMemoryBytes (self);
    for (const int pid : below)
        resident += residentMemoryBytes (pid);
    if (resident <= limit)
        return false;
    if (below.empty())
        return true;
    unsigned long long proportional = proportionalMemoryBytes (self);
    for (const int pid : below)
        proportional += proportionalMemoryBytes (pid);
    return proportional > limit;
}

/** The data limit does not reach shared mappings, nor the processes the plugin starts: a
    thread ends the job once what they hold in memory together passes the limit. */
void watchResidentMemory()
{
    std::thread ([] {
        for (;;)
        {
            if (jobPassedMemoryLimit())
                endForMemory();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }).detach();
}

void onTerminate()
{
    pluginJobCrashFilter (0);
}

juce::File fileOf (const std::string& text)
{
    return juce::File (juce::String::fromUTF8 (text.c_str()));
}

int runRender (bool clap, const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4 && arguments.size() != 6)
        return 1;
    const bool presetIsDash = arguments[1] == "-";
    const auto preset = presetIsDash ? juce::File() : fileOf (arguments[1]);
    double seconds = 60.0;
    juce::File progress;
    if (arguments.size() == 6)
    {
        seconds = juce::String::fromUTF8 (arguments[4].c_str()).getDoubleValue();
        progress = fileOf (arguments[5]);
    }
    const auto plugin = fileOf (arguments[0]);
    const auto notes = fileOf (arguments[2]);
    const auto output = fileOf (arguments[3]);
    return clap ? renderClapMode (plugin, preset, notes, output, presetIsDash, seconds, progress)
                : renderVst3Mode (plugin, preset, notes, output, presetIsDash, seconds, progress);
}
} // namespace

bool pluginJobDescendantsMayLive()
{
#if JUCE_LINUX
    const int saved = errno;
    int reaper = 0;
    bool may = true;
    if (prctl (PR_GET_CHILD_SUBREAPER, &reaper, 0, 0, 0) == 0 && reaper != 0)
    {
        siginfo_t info {};
        may = ! (waitid (P_ALL, 0, &info, WEXITED | WSTOPPED | WCONTINUED | WNOHANG | WNOWAIT) == -1
                 && errno == ECHILD);
    }
    errno = saved;
    return may;
#else
    return true;
#endif
}

[[noreturn]] void pluginJobCrashFilter (int)
{
    endJobDescendants();
    _exit (pluginJobCrashExitCode);
}

[[noreturn]] void endPluginJob (int exitCode)
{
    std::fflush (nullptr);
    endJobDescendants();
    _exit (exitCode);
}

void installPluginJobCrashFilter()
{
    // No core file: a crashing plugin costs only this process, quickly.
    rlimit noCore {0, 0};
    setrlimit (RLIMIT_CORE, &noCore);
    // A plugin that takes memory without end costs this job, never the machine: past the
    // limit an allocation fails, and the job ends with its own code.
    if (!SARNIK_JOB_SANITIZED)
    {
        memoryLimit = chosenMemoryLimit();
        pageBytes = (unsigned long long)sysconf (_SC_PAGESIZE);
        rlimit current{};
        if (getrlimit (RLIMIT_DATA, &current) == 0 && current.rlim_cur != RLIM_INFINITY &&
            current.rlim_cur < memoryLimit)
            memoryLimit = current.rlim_cur;
        const rlimit bounded{memoryLimit, memoryLimit};
        setrlimit (RLIMIT_DATA, &bounded);
        std::set_new_handler (endForMemory);
        watchResidentMemory();
    }
    // A process the plugin starts in a session of its own would otherwise outlive the job,
    // also when the plugin ends the job with exit() itself.
    adoptOrphansBelow();
    std::atexit ([] { endJobDescendants(); });

    static std::vector<char> alternateStack (std::max<std::size_t> (SIGSTKSZ, 64 * 1024));
    stack_t stack {};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFaultSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction (signalNumber, &action, nullptr);
    std::set_terminate (onTerminate);
}

int runPluginJob (const std::string& option, const std::vector<std::string>& arguments)
{
    // The job thread is the message thread in every mode; a plugin's own thread never becomes it.
    juce::MessageManager::getInstance();
    const auto count = arguments.size();
    const bool twoFiles = option == "--vst3-class-id" || option == "--vst3-kind" || option == "--vst3-vendor"
                      || option == "--vst3-default-state" || option == "--clap-describe";
    const bool render = option == "--vst3-render" || option == "--clap-render";
    if ((twoFiles && count != 2) || (option == "--clap-default-state" && count != 3)
        || (render && count != 4 && count != 6) || (!twoFiles && !render && option != "--clap-default-state"))
        return 1;

    // What the job writes for its parent, which a job whose parent ended takes away.
    std::vector<juce::File> outputs {fileOf (render ? arguments[3] : arguments.back())};
    if (render && count == 6)
        outputs.push_back (fileOf (arguments[5]));
    setJobOutputs (outputs);
    // First, before any plugin loads: one that hangs in its entry must not outlive the parent.
    // A render keeps a watch of its own, as long as the render may take.
    std::optional<JobWatchdog> watch;
    if (!render)
        watch.emplace (std::chrono::milliseconds (pluginJobTimeLimitMs()), watchdogExitCode);

    if (twoFiles)
    {
        const auto plugin = fileOf (arguments[0]);
        const auto output = fileOf (arguments[1]);
        if (option == "--vst3-class-id")
            return writeVst3ClassIdMode (plugin, output);
        if (option == "--vst3-kind")
            return writeVst3KindMode (plugin, output);
        if (option == "--vst3-vendor")
            return writeVst3VendorMode (plugin, output);
        if (option == "--vst3-default-state")
            return writeVst3DefaultStateMode (plugin, output);
        return describeClapMode (plugin, output);
    }
    if (option == "--clap-default-state")
        return writeClapDefaultStateMode (fileOf (arguments[0]), juce::String::fromUTF8 (arguments[1].c_str()),
                                          fileOf (arguments[2]));
    return runRender (option == "--clap-render", arguments);
}
} // namespace sarnik
