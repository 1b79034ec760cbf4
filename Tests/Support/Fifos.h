#pragma once

// FIFOs under the names of project files and samples: a reader that opens one
// like a file waits for a writer that never comes. The guard lets a test fail
// instead of hanging when the code under test does that.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sarnik::test
{
/** A FIFO at the file, its folder made first. */
inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

/** Runs the call on a thread of its own and answers whether it returned
    within the time. When it did not (it waits in the open of one of the
    FIFOs), each FIFO is opened for writing and closed again until the call has
    ended, so that the test fails rather than hangs. */
inline bool returnsWithin (int milliseconds, const std::vector<juce::File>& fifos, const std::function<void()>& call)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] {
        call();
        done = true;
    });

    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (! done && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (2);
    const bool inTime = done;

    while (! done)
    {
        for (const auto& fifo : fifos)
        {
            const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close (writer);
        }
        juce::Thread::sleep (5);
    }
    worker.join();
    return inTime;
}
} // namespace sarnik::test
