#include "PluginJobs/JobEntry.h"

#include "Core/Platform/ProcessSpawn.h"
#include "PluginJobs/DefaultStateJobs.h"
#include "PluginJobs/JobFiles.h"
#include "PluginJobs/RenderJob.h"
#include "PluginJobs/Vst3Queries.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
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

/** Close to the memory limit: a fault now is most likely a plugin that did not check an allocation. */
bool memoryAllButUsed()
{
    if (SARNIK_JOB_SANITIZED)
        return false;
    // Only calls that are safe in a signal handler: the data size from statm, parsed by hand.
    const int file = ::open ("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[128];
    const auto got = ::read (file, text, sizeof (text) - 1);
    ::close (file);
    if (got <= 0)
        return false;
    int field = 0;
    unsigned long long pages = 0;
    for (ssize_t i = 0; i < got && field <= 5; ++i)
    {
        if (text[i] == ' ')
            ++field;
        else if (field == 5 && text[i] >= '0' && text[i] <= '9')
            pages = pages * 10 + (unsigned long long)(text[i] - '0');
    }
    const auto used = pages * pageBytes;
    return used + (64ull << 20) >= (unsigned long long)memoryLimit;
}

[[noreturn]] void endForMemory()
{
    endDescendants (getpid());
    _exit (pluginJobMemoryExitCode);
}

void onFaultSignal (int signalNumber)
{
    if (memoryAllButUsed())
        endForMemory();
    pluginJobCrashFilter (signalNumber);
}

/** The limit from the environment, else the default. */
rlim_t chosenMemoryLimit()
{
    if (const char* text = std::getenv (pluginJobMemoryLimitVariable); text != nullptr)
    {
        char* end = nullptr;
        const auto bytes = std::strtoull (text, &end, 10);
        if (end != text && *end == 0 && bytes > 0)
            return (rlim_t)bytes;
    }
    return (rlim_t)defaultPluginJobMemoryLimit;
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

[[noreturn]] void pluginJobCrashFilter (int)
{
    endDescendants (getpid());
    _exit (pluginJobCrashExitCode);
}

[[noreturn]] void endPluginJob (int exitCode)
{
    std::fflush (nullptr);
    endDescendants (getpid());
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
    }
    // A process the plugin starts in a session of its own would otherwise outlive the job,
    // also when the plugin ends the job with exit() itself.
    adoptOrphansBelow();
    std::atexit ([] { endDescendants (getpid()); });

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
    if (option == "--vst3-class-id" || option == "--vst3-kind" || option == "--vst3-vendor"
        || option == "--vst3-default-state" || option == "--clap-describe")
    {
        if (count != 2)
            return 1;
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
    {
        if (count != 3)
            return 1;
        return writeClapDefaultStateMode (fileOf (arguments[0]), juce::String::fromUTF8 (arguments[1].c_str()),
                                          fileOf (arguments[2]));
    }
    if (option == "--vst3-render" || option == "--clap-render")
        return runRender (option == "--clap-render", arguments);
    return 1;
}
} // namespace sarnik
