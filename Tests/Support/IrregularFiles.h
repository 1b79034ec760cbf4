#pragma once

// Paths that exist but name no regular file (a FIFO, a device and a link to
// the device), for code that must refuse them without reading them, and a
// guard that keeps such code from hanging the tests or filling the disk when
// it reads them after all.

#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sarnik::test
{
struct IrregularFiles
{
    /** Makes the FIFO and the link in folder. */
    explicit IrregularFiles (const juce::File& folder)
        : fifo (folder.getChildFile ("pipe.wav")), device ("/dev/zero"), deviceLink (folder.getChildFile ("zero.wav"))
    {
        folder.createDirectory();
        ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
        device.createSymbolicLink (deviceLink, true);
    }

    std::vector<juce::File> all() const { return {fifo, device, deviceLink}; }

    juce::File fifo, device, deviceLink;
};

/** Runs work while no file may grow past 64 MB (a write beyond fails instead
    of ending the process) and waits at most the seconds given; a reader that
    waits in the open of a FIFO is then let go by opening the FIFO for writing.
    False when work did not end in time. */
inline bool runBounded (const std::function<void()>& work, const std::vector<juce::File>& fifos, double seconds = 20.0)
{
    rlimit before {};
    ::getrlimit (RLIMIT_FSIZE, &before);
    rlimit bounded = before;
    bounded.rlim_cur = 64 * 1024 * 1024;
    ::setrlimit (RLIMIT_FSIZE, &bounded);
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);

    std::packaged_task<void()> task (work);
    auto done = task.get_future();
    std::thread runner (std::move (task));
    const bool inTime = done.wait_for (std::chrono::duration<double> (seconds)) == std::future_status::ready;
    while (done.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
        for (const auto& fifo : fifos)
            if (const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
    runner.join();

    std::signal (SIGXFSZ, oldHandler);
    ::setrlimit (RLIMIT_FSIZE, &before);
    return inTime;
}
} // namespace sarnik::test
