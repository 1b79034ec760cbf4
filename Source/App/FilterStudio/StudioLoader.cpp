#include "App/FilterStudio/StudioLoader.h"

namespace sarnik
{

StudioLoader::StudioLoader (const juce::File& file, ResultCallback onResult)
    : databaseFile (file),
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
}

StudioLoader::~StudioLoader()
{
    exiting = true;
    worker.cancel();
    // A statement that runs long holds the thread; interrupt it until the work has let go.
    while (!worker.waitUntilIdle (20))
        interruptReader();
    closeReader();
}

void StudioLoader::load (std::int32_t generation, bool groupSameNotes)
{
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
        std::lock_guard<std::mutex> guard (lock);
        if (!readerOpen)
        {
            readerOpen = reader.open (databaseFile, SarnikDatabase::readerConnection);
            if (!readerOpen)
                result.error = "could not read clips | " + reader.lastError();
        }
    }
    if (result.error.isEmpty())
        result.error = readStudioSnapshot (reader, *result.data, stale);

    if (result.error.isNotEmpty() || stale())
        closeReader();
    if (stale())
        return std::nullopt;
    if (result.error.isEmpty())
        result.data->derive (request.groupSameNotes);
    else
        result.data = std::make_shared<StudioData>();
    if (stale())
        return std::nullopt;
    return result;
}

} // namespace sarnik
