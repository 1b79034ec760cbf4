#pragma once

// The filter studio's loader: one worker thread, "Sarnik Filterstudio", with
// its own read-only connection to the library, that turns the newest load
// request into one StudioData and hands it to the message thread.
//
// Requests carry the controller's generation. A new request or a cancel makes
// the running load stale: its current statement is interrupted, the stale
// check between the snapshot reads ends it, its connection is closed and
// nothing of it arrives. The connection stays open after a good load for the
// next one. The result callback is held by the worker's shared state and is
// dropped when the loader goes, so a delivery posted just before can never
// call into a destroyed owner.
//
// A loader given a second callback hands a load over in two steps inside its
// one read transaction: the clip side (derived) as soon as it is read, so the
// pattern tiles show while the rest is read, and then the rest (derived), or
// the load's error.

#include "App/FilterStudio/StudioSnapshot.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace sarnik
{

class StudioLoader
{
public:
    /** Runs on the message thread with the load's generation, the data and the
        error (empty on success); a failed load brings an empty StudioData. */
    using ResultCallback = std::function<void (int, std::shared_ptr<StudioData>, const juce::String&)>;

    StudioLoader (const juce::File& databaseFile, ResultCallback onResult, ResultCallback onClipSide = {});
    /** Stops the running load, interrupting its statement until the thread has let go. */
    ~StudioLoader();

    /** Asks for a load of this generation; collapses with any request not yet taken. */
    void load (std::int32_t generation, bool groupSameNotes);

    /** Drops the running and any pending load; nothing of them arrives. */
    void cancel (std::int32_t generation);

    /** True while a load runs or waits; for tests and shutdown. */
    bool isBusy() const { return worker.pendingRequests() > 0; }

private:
    struct Request
    {
        std::int32_t generation = 0;
        bool groupSameNotes = true;
    };

    struct Result
    {
        std::int32_t generation = 0;
        std::shared_ptr<StudioData> data;
        juce::String error;
    };

    std::optional<Result> run (const Request& request, const std::function<bool()>& stop);
    /** The staged read: hands the clip side over and returns the rest. */
    juce::String readInTwoSteps (const Request& request, const std::function<bool()>& stale, StudioData& later);
    void postClipSide (std::int32_t generation, std::shared_ptr<StudioData> clipSide);
    void interruptReader();
    void closeReader();

    const juce::File databaseFile;
    /** Guards the reader's open, close and interrupt. */
    std::mutex lock;
    SarnikDatabase reader;
    bool readerOpen = false;
    std::atomic<std::int32_t> wantedGeneration{0};
    std::atomic<bool> exiting{false};
    /** The clip-side callback, shared with its posted deliveries and dropped when the loader goes. */
    struct ClipSideDelivery
    {
        std::mutex lock;
        ResultCallback callback;
    };
    std::shared_ptr<ClipSideDelivery> clipSide;
    /** Last, so that it goes first and its thread no longer touches the reader. */
    LatestRequestWorker<Request, Result> worker;

    JUCE_DECLARE_NON_COPYABLE (StudioLoader)
};

} // namespace sarnik
