// Opening the large stored project (200 tracks, 2,000 clips, 200,000 notes)
// in the project view while a stand-in message loop ticks every millisecond
// (and wakes when a call is posted, as the program's loop does): prints the
// longest gap between its ticks while the project loads, and the time until
// the detail view holds the project beside the floor, measured in the same
// run: the bare read of the rows the detail load reads, with every clip's used
// notes decoded (BenchDetailRead.h). Its ratio line says what the view does
// beyond the floor and what that took in the run.
//
// The target of 3 is met on most runs, not on all: over two sets of 7 runs,
// taken in turn with the code as it was before the clips table kept one copy
// of its rows, the ratio ran 1.8-3.2 (medians 2.8 and 2.9) against 2.5-5.2
// (medians 4.1 in both), and the time until the view holds the project 40-64
// ms (median 44) against 58-75 ms (median 61) on the quieter set, 48-79 ms
// (median 69) against 88-102 ms (median 99) on the busier one. The floor
// alone swings between 13 and 25 ms from run to run, and a low floor makes
// the high ratios. Per phase, on runs after the first two (which are cold,
// two to three times as long while the allocator still returns the memory a
// load frees): the detail load on the worker 21-40 ms (median 24),
// nearly all of it the arrangement read, which is the floor's read and decode
// plus the first writes to the memory of the notes and records the view
// keeps (the floor decodes every clip into memory it reuses) and the
// statement's clip look-ups; the detail build of ProjectDetails 8-24 ms
// (median 15), mostly the note layouts of the clips (4 ms) and the first
// writes to the one store of their bars, which the placements and session
// cells read without velocities; the view's showProject 1-2 ms on the message
// thread, mostly the clips table's one copy of the rows (the arrangement
// tiles make their note strips when first drawn, which the bench never does);
// the wave slices 0.4 ms. The longest message-thread gap runs 4-10 ms
// (11-17 ms before).

#include "App/ProjectView/ProjectViewLoad.h"
#include "BenchDetailRead.h"
#include "BenchFigures.h"
#include "BenchLargeProject.h"
#include "BenchRunFolder.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>

namespace
{
/** The stand-in message loop's queue: it wakes the loop when a call is posted, as the
    program's message loop wakes, so a delivery waits for no tick of its own. */
class WakingQueue final : public sarnik::platform::MessageDispatcher
{
public:
    void post (std::function<void()> call) override
    {
        queue.post (std::move (call));
        {
            const std::lock_guard<std::mutex> guard (lock);
            posted = true;
        }
        wake.notify_one();
    }

    int drain()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            posted = false;
        }
        return queue.drain();
    }

    /** Until a call is posted, at most the tick. */
    void waitForPost (std::chrono::microseconds tick)
    {
        std::unique_lock<std::mutex> guard (lock);
        wake.wait_for (guard, tick, [this] { return posted; });
    }

private:
    sarnik::platform::QueuedMessageDispatcher queue;
    std::mutex lock;
    std::condition_variable wake;
    bool posted = false;
};
} // namespace

int main()
{
    using namespace sarnik;
    juce::ScopedJuceInitialiser_GUI framework;
    const bench::RunFolder scratch ("sarnik-projectview-bench");
    const auto file = scratch.folder.getChildFile ("library.db");

    std::int64_t projectId = 0;
    {
        SarnikDatabase writer;
        if (! writer.open (file, SarnikDatabase::writerConnection))
        {
            std::cerr << "library not open: " << writer.lastError() << "\n";
            return 1;
        }
        ProjectWriter::Result result;
        writer.exec ("BEGIN IMMEDIATE");
        if (const auto error = storeScannedProject (writer, largeProject(), result); error.isNotEmpty())
        {
            std::cerr << "not stored: " << error << "\n";
            return 1;
        }
        writer.exec ("COMMIT");
        projectId = result.projectId;
    }

    SarnikDatabase reader;
    if (! reader.open (file, SarnikDatabase::readerConnection))
    {
        std::cerr << "reader not open: " << reader.lastError() << "\n";
        return 1;
    }

    auto queue = std::make_shared<WakingQueue>();
    platform::setMessageDispatcher (queue);
    ProjectDetailView view;
    view.setBounds (0, 0, 1400, 900);
    bool delivered = false;
    juce::String loadError;
    double workerMs = 0.0, showMs = 0.0;
    ProjectViewLoad load (file, [&] (ProjectViewResult&& result)
    {
        delivered = true;
        loadError = result.error;
        workerMs = result.elapsedMs;
        if (loadError.isNotEmpty())
            return;
        showMs = bench::millisecondsOf ([&]
        {
            view.showProject (result.details);
            view.arrangementView().setZoom (1.0);
            view.arrangementView().scrollTo (0, 0);
        });
        WorkerPool::discard (std::move (result.data));
    });

    const int runs = 7;
    std::vector<double> floor, complete, gaps, worker, shows;
    const auto failed = [&] (int run, const juce::String& why)
    {
        std::cerr << "run " << run << ": " << why << "\n";
        platform::setMessageDispatcher (nullptr);
        return 1;
    };
    for (int run = 0; run < runs; ++run)
    {
        floor.push_back (bench::millisecondsOf ([&] { (void) bench::bareDetailRead (reader, projectId, true); }));

        // The message loop: the open, then ticks until the view holds the project. The
        // time is taken when the delivery has run, not after a tick more.
        delivered = false;
        double longest = 0.0;
        const double start = juce::Time::getMillisecondCounterHiRes();
        double last = start;
        load.load ("bench-" + juce::String (run), projectId);
        for (;;)
        {
            queue->drain();
            const double now = juce::Time::getMillisecondCounterHiRes();
            longest = std::max (longest, now - last);
            last = now;
            if (delivered)
                break;
            // Only against a load that never answers: a busy machine takes far less.
            if (now - start > 600000.0)
                return failed (run, "the load on the worker gave no answer within ten minutes");
            queue->waitForPost (std::chrono::milliseconds (1));
        }
        if (loadError.isNotEmpty())
            return failed (run, "the load on the worker failed: " + loadError);
        complete.push_back (last - start);
        worker.push_back (workerMs);
        shows.push_back (showMs);
        gaps.push_back (longest);
        WorkerPool::waitForDiscarded();
    }

    const auto floorMs = bench::median (floor);
    const auto completeMs = bench::median (complete);
    const auto longestGap = *std::max_element (gaps.begin(), gaps.end());
    std::cout << "project: " << trackCount << " tracks, " << trackCount * clipsPerTrack << " clips, "
              << trackCount * clipsPerTrack * notesPerClip << " notes\n";
    std::cout << "bare read with the notes decoded (floor), ms (median of " << runs << "): " << floorMs << "\n";
    std::cout << "until the view holds the project, ms: " << completeMs << "\n";
    // What the floor leaves out, with what it took in this run.
    std::cout << "ratio to the floor: " << (floorMs > 0 ? completeMs / floorMs : 0.0)
              << " (target: at most 3); the floor reads the rows and decodes the notes, the view also builds the "
                 "detail model of them (its clip rows, every clip's note bars: the detail bench times the two apart) "
                 "on the worker, "
              << bench::median (worker) << " ms from the request to the finished model, and shows it on the message "
              << "thread, " << bench::median (shows) << " ms, which the floor does not\n";
    std::cout << "longest message-thread gap while loading, ms (of all runs): " << longestGap
              << " (target: at most 50, ticks of 1 ms)\n";
    platform::setMessageDispatcher (nullptr);
    return 0;
}
