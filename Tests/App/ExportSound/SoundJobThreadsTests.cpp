// The export sound jobs under many threads: owners that go at random moments
// while their jobs run, and jobs whose last holder is their own posted
// message. Runs with the playback tests, so that the thread checker sees it.

#include "App/ExportSound/ExportSoundState.h"
#include "Core/Platform/MessageDispatch.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace sarnik;

// Starts 1000 jobs, lets their owners go at different times and follows each job through a weak
// pointer, so the test can see that all of them are freed in the end.
TEST (SoundJobThreads, jobsOutliveTheirOwnersAndAreLetGoOnTheMessageThread)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    auto previous = platform::setMessageDispatcher (dispatcher);
    // The fixed seed repeats the same pauses and fates in each run; only the timing of the threads
    // varies.
    std::mt19937 random (7);
    std::vector<std::weak_ptr<SoundJob>> started;
    std::vector<std::shared_ptr<ExportSoundState>> owners;
    std::atomic<int> worked { 0 };
    const auto messageThread = std::this_thread::get_id();
    std::atomic<int> resultsOffThread { 0 };
    // A plain int is enough, as it is meant to be touched on the message thread alone. The counter
    // for results on a wrong thread is atomic because other threads would be the ones to raise it.
    int resultsUsed = 0;

    for (int i = 0; i < 1000; ++i)
    {
        auto state = std::make_shared<ExportSoundState>();
        const auto pause = (int) (random() % 3);
        // The job gets only a weak pointer, since a shared one would keep the owner alive and
        // defeat the test.
        std::weak_ptr<ExportSoundState> weak = state;
        startSoundJob (state, [&, pause, weak]
                       {
                           if (pause > 0)
                               std::this_thread::sleep_for (std::chrono::microseconds (200 * pause));
                           ++worked;
                           platform::postToMessageThread ([&, weak]
                                                          {
                                                              if (std::this_thread::get_id() != messageThread)
                                                                  ++resultsOffThread;
                                                              if (weak.lock() != nullptr)
                                                                  ++resultsUsed;
                                                          });
                       });
        // Has to come before the move below, which empties state. The newest job is the last in
        // the list.
        started.push_back (state->jobs.back());
        owners.push_back (std::move (state));
        // Owners go at random moments: at once, a little later, or at the end.
        const auto fate = random() % 4;
        if (fate == 0)
            owners.back().reset();
        else if (fate == 1 && owners.size() > 3)
            owners[owners.size() - 3].reset();
        if (random() % 5 == 0)
            dispatcher->drain();
    }
    // The jobs use this test's locals by reference, so all 1000 must have worked and posted before
    // it can go on.
    EXPECT_TRUE (dispatcher->drainUntil ([&] { return worked.load() == 1000 && dispatcher->pending() == 0; }, 60000));
    for (auto& owner : owners)
        if (owner != nullptr)
            pruneSoundJobs (*owner);
    owners.clear();
    // Letting go of a job may itself need a posted message, so the queue is drained until every
    // weak pointer has expired.
    EXPECT_TRUE (dispatcher->drainUntil ([&]
                                         {
                                             for (const auto& job : started)
                                                 if (!job.expired())
                                                     return false;
                                             return true;
                                         },
                                         60000));
    EXPECT_EQ (resultsOffThread.load(), 0);
    EXPECT_GT (resultsUsed, 0);
    platform::setMessageDispatcher (previous);
}
