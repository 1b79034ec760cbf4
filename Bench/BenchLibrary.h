#pragma once

// A library for the store benchmarks: a fresh data folder with its library
// open and its writer thread running, and a store of one project model as the
// library update hands it over (one writer job: the transaction, the store,
// the commit and the checkpoint after the job), timed from the hand-over to
// the completion the writer posts.

#include "BenchFigures.h"
#include "BenchLiveSet.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace sarnik::bench
{

/** Keeps the completions the writer posts and wakes the waiting thread at once
    (a polling drain would add its own sleep to every figure). */
class WakingDispatcher : public sarnik::platform::MessageDispatcher
{
public:
    void post (std::function<void()> call) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            calls.push_back (std::move (call));
        }
        posted.signal();
    }

    /** Runs the posted calls until `done` holds. */
    void runUntil (const std::function<bool()>& done)
    {
        while (!done())
        {
            std::deque<std::function<void()>> taken;
            {
                const std::lock_guard<std::mutex> guard (lock);
                taken.swap (calls);
            }
            // Short waits: a condition may come true with no call posted (a read's end).
            if (taken.empty())
                posted.wait (2);
            for (auto& call : taken)
                call();
        }
    }

private:
    std::mutex lock;
    std::deque<std::function<void()>> calls;
    juce::WaitableEvent posted;
};

/** Installs the dispatcher for the benchmark's lifetime. */
struct Completions
{
    Completions() : dispatcher (std::make_shared<WakingDispatcher>())
    {
        previous = sarnik::platform::setMessageDispatcher (dispatcher);
    }
    ~Completions() { sarnik::platform::setMessageDispatcher (previous); }

    std::shared_ptr<WakingDispatcher> dispatcher;
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
};

/** The folder for one library: below SARNIK_DATA_DIR when set, else below a folder of this
    process in the temporary folder, which benches run by others beside it do not empty; emptied first. */
inline juce::File freshFolder (const juce::String& name)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
    static const auto ownTemporary = "sarnik-bench-" + juce::Uuid().toDashedString().substring (0, 8);
    const auto base = root.isNotEmpty() ? juce::File (root).getChildFile ("sarnik-bench")
                                        : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (ownTemporary);
    auto folder = base.getChildFile (name);
    folder.deleteRecursively();
    if (!folder.createDirectory())
        fail ("cannot create " + folder.getFullPathName().toStdString());
    return folder;
}

/** A fresh folder that is removed again with its holder. */
struct ScratchFolder
{
    explicit ScratchFolder (const juce::String& name) : folder (freshFolder (name)) {}
    ~ScratchFolder()
    {
        folder.deleteRecursively();
        // Its parent goes when nothing else is left in it (a directory is deleted only when empty).
        folder.getParentDirectory().deleteFile();
    }

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

/** The library of a data folder, open with its writer thread running while the holder lives. */
class BenchLibrary
{
public:
    explicit BenchLibrary (const juce::File& dataFolder) : store (dataFolder)
    {
        if (const auto error = store.open(); error.isNotEmpty())
            fail ("library not open: " + error.toStdString());
    }

    ~BenchLibrary() { store.close(); }

    /** Runs the work as one writer job and waits for its completion; the
        milliseconds from the hand-over to the posted completion. Fails the
        benchmark when the job fails. */
    double runJob (WakingDispatcher& completions, std::function<juce::String (SarnikDatabase&)> work)
    {
        bool finished = false;
        juce::String failure;
        const auto start = std::chrono::steady_clock::now();
        store.writeQueue()->enqueue (std::move (work),
                                     [&finished, &failure] (bool ok, const juce::String& error)
                                     {
                                         finished = true;
                                         if (!ok)
                                             failure = error.isNotEmpty() ? error : juce::String ("failed");
                                     },
                                     0, false);
        completions.runUntil ([&finished] { return finished; });
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        if (failure.isNotEmpty())
            fail ("the job failed: " + failure.toStdString());
        return ms;
    }

    /** One store of the project, as the library update queues it. `inside`,
        when given, gets the milliseconds of storeScannedProject alone (the job
        less its transaction's begin and commit and the checkpoint after it). */
    double storeProject (WakingDispatcher& completions, const sarnik::Project& project, double* inside = nullptr)
    {
        sarnik::ProjectWriter::Result result;
        double storeMs = 0.0;
        const double jobMs = runJob (completions,
                                     [&project, &result, &storeMs] (SarnikDatabase& db)
                                     {
                                         juce::String error;
                                         storeMs = millisecondsOf (
                                             [&] { error = sarnik::storeScannedProject (db, project, result); });
                                         return error;
                                     });
        if (inside != nullptr)
            *inside = storeMs;
        return jobMs;
    }

    juce::File databaseFile() const { return store.databaseFile(); }
    sarnik::WriteQueue* writeQueue() { return store.writeQueue(); }

private:
    LibraryStore store;
};

} // namespace sarnik::bench
