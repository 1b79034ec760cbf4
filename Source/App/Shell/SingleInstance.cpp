#include "App/Shell/SingleInstance.h"

#include "Core/Platform/ProcessSpawn.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
// The text of the lock file: the holder's id, and this word once its window answers.
constexpr const char* answersWord = "window";

// The lock this process holds, for declareWindowAnswers.
std::atomic<int> heldDescriptor {-1};

struct flock wholeFile (short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

void writeHolderText (int fd, const juce::String& text)
{
    const auto bytes = text.toStdString();
    if (::ftruncate (fd, 0) != 0)
        return;
    [[maybe_unused]] const auto written = ::pwrite (fd, bytes.data(), bytes.size(), 0);
}

/** What the holder wrote: its id and whether its window answers. */
juce::StringArray holderWords (const juce::File& file)
{
    return juce::StringArray::fromTokens (file.loadFileAsString().trim(), " \t\r\n", {});
}
} // namespace

juce::String SingleInstance::lockNameFor (const juce::File& dataFolder)
{
    const auto path = dataFolder.getFullPathName();
    return "Sarnik-" + juce::String::toHexString (path.hashCode64());
}

juce::File SingleInstance::lockFileFor (const juce::File& dataFolder)
{
    // The folder and name an earlier lock of the program used, so that both meet on one file;
    // the same for every process, whatever its temporary folder.
    juce::File folder ("/var/tmp");
    if (! folder.isDirectory())
        folder = juce::File ("/tmp");
    return folder.getChildFile (lockNameFor (dataFolder));
}

SingleInstance::SingleInstance (const juce::File& dataFolder) : file (lockFileFor (dataFolder)) {}

SingleInstance::~SingleInstance()
{
    if (descriptor < 0)
        return;
    int expected = descriptor;
    heldDescriptor.compare_exchange_strong (expected, -1);
    // Removed while held, so no file is left behind; a start that opened it meanwhile finds its
    // file gone once it has the lock, and opens the path again.
    ::unlink (file.getFullPathName().toRawUTF8());
    ::close (descriptor);
}

bool SingleInstance::acquire()
{
    if (descriptor >= 0)
        return true;
    const auto path = file.getFullPathName().toStdString();
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Not inherited by the programs this one starts: their lock would outlive this process.
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        // A lock of the open file, not of the process: a second one in the same process meets it
        // too, and closing another descriptor of the file does not give it up.
        auto range = wholeFile (F_WRLCK);
        int result = -1;
        while ((result = ::fcntl (fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR)
        {
        }
        if (result != 0)
        {
            ::close (fd);
            return false;
        }
        // The file locked must still be the one at the path: its holder may have removed it.
        struct stat opened {}, named {};
        if (::fstat (fd, &opened) == 0 && ::stat (path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino)
        {
            descriptor = fd;
            heldDescriptor = fd;
            writeHolderText (fd, juce::String (currentProcessId()) + "\n");
            return true;
        }
        ::close (fd);
    }
    return false;
}

int SingleInstance::holderProcessId() const
{
    if (descriptor >= 0)
        return currentProcessId();
    // The system knows the process of a lock taken per process (as an earlier version took it);
    // for a lock of an open file it gives -1, and the holder's own word stands.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    auto range = wholeFile (F_WRLCK);
    const bool asked = ::fcntl (fd, F_GETLK, &range) == 0;
    ::close (fd);
    if (! asked || range.l_type == F_UNLCK)
        return 0;
    if (range.l_pid > 0)
        return (int) range.l_pid;
    const auto words = holderWords (file);
    const int written = words.isEmpty() ? 0 : words[0].getIntValue();
    return written > 0 && processExists (written) ? written : 0;
}

bool SingleInstance::holderAnswers() const
{
    const auto words = holderWords (file);
    return words.size() >= 2 && words[1] == answersWord && words[0].getIntValue() == holderProcessId()
           && holderProcessId() > 0;
}

bool SingleInstance::askHolderToShowItself (int waitMs) const
{
    const int pid = holderProcessId();
    if (pid <= 0 || pid == currentProcessId() || ! holderAnswers())
        return false;
    // The answer is waited for, not caught: blocked before the request, so it cannot come early.
    sigset_t answer, previous;
    sigemptyset (&answer);
    sigaddset (&answer, SIGUSR2);
    if (::pthread_sigmask (SIG_BLOCK, &answer, &previous) != 0)
        return false;
    bool answered = false;
    if (::kill (pid, SIGUSR1) == 0)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= until)
                break;
            const auto left = until - now;
            struct timespec wait {};
            wait.tv_sec = (time_t) (left / 1000);
            wait.tv_nsec = (long) (left % 1000) * 1000000L;
            siginfo_t info {};
            if (::sigtimedwait (&answer, &info, &wait) == SIGUSR2 && info.si_pid == pid)
            {
                answered = true;
                break;
            }
        }
    }
    // An answer that comes after the wait must not end this process (the default of the signal).
    ::signal (SIGUSR2, SIG_IGN);
    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    return answered;
}

void SingleInstance::declareWindowAnswers()
{
    const int fd = heldDescriptor;
    if (fd >= 0)
        writeHolderText (fd, juce::String (currentProcessId()) + " " + answersWord + "\n");
}

void SingleInstance::answerShowRequest (int requesterProcessId)
{
    if (requesterProcessId > 0 && requesterProcessId != currentProcessId())
        ::kill (requesterProcessId, SIGUSR2);
}
} // namespace sarnik
