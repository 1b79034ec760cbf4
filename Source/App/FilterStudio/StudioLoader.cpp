/*
 * Reads the library on a worker thread and delivers the data in one piece or, when a clip-side
 * callback was given, the clips first and the rest afterwards. Loading and cancelling store the
 * wanted generation, and a running read compares its own with it at several points to find out
 * that it is stale. The worker opens and uses the reader while other threads may interrupt it, so
 * the lock covers opening, closing and interrupting but not the long reads.
 */
#include "App/FilterStudio/StudioLoader.h"

namespace sarnik
{

StudioLoader::StudioLoader (const juce::File& file, ResultCallback onResult, ResultCallback onClipSide)
    : databaseFile (file),
      clipSide (onClipSide != nullptr ? std::make_shared<ClipSideDelivery>() : nullptr),
      worker (
          "Sarnik Filterstudio",
          [this] (Request& request, const std::function<bool()>& stop) { return run (request, stop); },
          // The worker holds this copy, not the loader: a posted delivery never reaches a loader that is gone.
          [callback = std::move (onResult)] (Result&& result)
          {
              if (callback != nullptr)
                  callback (result.generation, std::move (result.data), result.error);
          })
{
    if (clipSide != nullptr)
        clipSide->callback = std::move (onClipSide);
}

StudioLoader::~StudioLoader()
{
    // Set first, so that a read cut short below already finds itself stale. Clearing the callback
    // makes clip-side deliveries still waiting in the queue do nothing.
    exiting = true;
    if (clipSide != nullptr)
    {
        std::lock_guard<std::mutex> guard (clipSide->lock);
        clipSide->callback = nullptr;
    }
    worker.cancel();
    // A statement that runs long holds the thread; interrupt it until the work has let go.
    while (!worker.waitUntilIdle (20))
        interruptReader();
    closeReader();
}

void StudioLoader::load (std::int32_t generation, bool groupSameNotes)
{
    // The new generation must be stored before the interrupt: the broken-off read then sees that
    // it is stale and drops its error instead of reporting it.
    wantedGeneration = generation;
    interruptReader();
    worker.submit ({generation, groupSameNotes});
}

void StudioLoader::cancel (std::int32_t generation)
{
    wantedGeneration = generation;
    interruptReader();
    worker.cancel();
}

void StudioLoader::interruptReader()
{
    std::lock_guard<std::mutex> guard (lock);
    if (readerOpen)
        reader.interrupt();
}

void StudioLoader::closeReader()
{
    std::lock_guard<std::mutex> guard (lock);
    reader.close();
    readerOpen = false;
}

std::optional<StudioLoader::Result> StudioLoader::run (const Request& request, const std::function<bool()>& stop)
{
    const auto generation = request.generation;
    const auto stale = [this, generation, &stop] { return exiting || stop() || wantedGeneration != generation; };

    Result result;
    result.generation = generation;
    result.data = std::make_shared<StudioData>();
    {
        // Held just for the opening; held through the read, it would make interruptReader wait for
        // the very statement it should stop.
        std::lock_guard<std::mutex> guard (lock);
        if (!readerOpen)
        {
            readerOpen = reader.open (databaseFile, SarnikDatabase::readerConnection);
            if (!readerOpen)
                result.error = "could not read clips | " + reader.lastError();
        }
    }
    if (result.error.isEmpty())
        result.error = clipSide != nullptr ? readInTwoSteps (request, stale, *result.data)
                                           : readStudioSnapshot (reader, *result.data, stale);

    // Closing here makes the next load start on a fresh connection after a failure or an
    // interrupt.
    if (result.error.isNotEmpty() || stale())
        closeReader();
    if (stale())
        return std::nullopt;
    // A failed read may have filled part of the data, so an empty one takes its place. In two
    // steps both halves are already derived by now.
    if (result.error.isNotEmpty())
        result.data = std::make_shared<StudioData>();
    else if (clipSide == nullptr)
        result.data->derive (request.groupSameNotes);
    // Deriving takes time in which a newer request may have come in.
    if (stale())
        return std::nullopt;
    return result;
}

juce::String StudioLoader::readInTwoSteps (const Request& request, const std::function<bool()>& stale,
                                           StudioData& later)
{
    std::vector<std::int64_t> unsuitable;
    // One transaction lets both halves see the same state of the library.
    const auto error = readInOneTransaction (
        reader,
        [&]
        {
            auto first = std::make_shared<StudioData>();
            double last = juce::Time::getMillisecondCounterHiRes();
            if (auto failed = readStudioClipParts (reader, *first, stale, last); failed.isNotEmpty() || stale())
                return failed;
            first->deriveClips (request.groupSameNotes);
            first->part = StudioData::Part::clips;
            // Taken before the clip side is moved away, because deriving the later half needs it.
            unsuitable = first->unsuitableClips();
            if (stale())
                return juce::String();
            postClipSide (request.generation, std::move (first));
            last = juce::Time::getMillisecondCounterHiRes();
            return readStudioLaterParts (reader, later, stale, last);
        });
    if (error.isEmpty() && !stale())
    {
        // Done after the transaction, so that deriving does not keep it open.
        later.deriveLater (unsuitable);
        later.part = StudioData::Part::later;
    }
    return error;
}

void StudioLoader::postClipSide (std::int32_t generation, std::shared_ptr<StudioData> data)
{
    platform::postToMessageThread (
        [delivery = clipSide, generation, data = std::move (data)]() mutable
        {
            // Copied under the lock but called outside it: a callback that destroys the loader
            // would otherwise block in the destructor, which takes the same lock.
            ResultCallback callback;
            {
                std::lock_guard<std::mutex> guard (delivery->lock);
                callback = delivery->callback;
            }
            if (callback != nullptr)
                callback (generation, std::move (data), {});
        });
}

} // namespace sarnik
