// Opening the large stored project (200 tracks, 2,000 clips, 200,000 notes)
// in the project view while a stand-in message loop ticks every millisecond:
// prints the longest gap between its ticks while the project loads, and the
// time until the detail view holds the project beside the floor, measured in
// the same run: the bare read of the rows the detail load reads, with every
// clip's used notes decoded (BenchDetailRead.h).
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
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <algorithm>
#include <iostream>

int main()
{
    using namespace sarnik;
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-projectview-bench");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("library.db");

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

    auto queue = std::make_shared<platform::QueuedMessageDispatcher>();
    platform::setMessageDispatcher (queue);
    ProjectDetailView view;
    view.setBounds (0, 0, 1400, 900);
    bool shown = false;
    ProjectViewLoad load (file, [&] (ProjectViewResult&& result)
    {
        view.showProject (result.details);
        view.arrangementView().setZoom (1.0);
        view.arrangementView().scrollTo (0, 0);
        shown = ! result.error.isNotEmpty();
        WorkerPool::discard (std::move (result.data));
    });

    const int runs = 7;
    std::vector<double> floor, complete, gaps;
    for (int run = 0; run < runs; ++run)
    {
        floor.push_back (bench::millisecondsOf ([&] { (void) bench::bareDetailRead (reader, projectId, true); }));

        // The message loop: the open, then ticks until the view holds the project.
        shown = false;
        double longest = 0.0;
        const double start = juce::Time::getMillisecondCounterHiRes();
        double last = start;
        load.load ("bench-" + juce::String (run), projectId);
        while (! shown)
        {
            queue->drain();
            const double now = juce::Time::getMillisecondCounterHiRes();
            longest = std::max (longest, now - last);
            last = now;
            if (now - start > 60000.0)
            {
                std::cerr << "the view was not complete within a minute\n";
                return 1;
            }
            juce::Thread::sleep (1);
        }
        complete.push_back (juce::Time::getMillisecondCounterHiRes() - start);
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
    std::cout << "ratio to the floor: " << (floorMs > 0 ? completeMs / floorMs : 0.0) << " (target: at most 3)\n";
    std::cout << "longest message-thread gap while loading, ms (of all runs): " << longestGap
              << " (target: at most 50, ticks of 1 ms)\n";
    platform::setMessageDispatcher (nullptr);
    folder.deleteRecursively();
    return 0;
}
