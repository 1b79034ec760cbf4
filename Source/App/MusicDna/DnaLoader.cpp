/*
 * Answers requests for figures on a thread of its own. The two request methods put a generation
 * and a filter into a single slot and wake the thread; run() takes the slot, lets loadOnce() build
 * or reuse the library, and posts the result to the message thread. Only a reload raises
 * libraryGeneration, which both cancels a running build and marks the cached library as outdated.
 * The lock guards the slot and the opening, closing and interrupting of the connection, but is not
 * held during the long reads.
 */
#include "App/MusicDna/DnaLoader.h"

#include "App/MusicDna/DnaSongs.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginTableFacts.h"

namespace sarnik
{

DnaLoader::DnaLoader (const juce::File& file, ResultCallback callback)
    : juce::Thread ("Sarnik Musik-DNA"), databaseFile (file), resultCallback (std::move (callback))
{
}

DnaLoader::~DnaLoader()
{
    signalThreadShouldExit();
    notify();
    // A long statement only sees the exit flag between rows, so keep interrupting it.
    while (! waitForThreadToExit (20))
    {
        // Taken anew on each pass and not held while waiting, because run() needs it to close the
        // connection before it can end.
        const juce::ScopedLock held (lock);
        if (connectionOpen)
            connection.interrupt();
    }
    cachedLibrary.reset();
    const juce::ScopedLock held (lock);
    connection.close();
    connectionOpen = false;
}

void DnaLoader::requestReload (int generation, const DnaFilter& filter)
{
    storeRequest (generation, filter, true);
    wake();
}

void DnaLoader::requestFilter (int generation, const DnaFilter& filter)
{
    storeRequest (generation, filter, false);
    wake();
}

void DnaLoader::storeRequest (int generation, const DnaFilter& filter, bool stale)
{
    const juce::ScopedLock held (lock);
    // There is one slot: a request not yet taken is overwritten, so just the newest is answered.
    requestGeneration = generation;
    requestedFilter = filter;
    pending = true;
    if (stale)
    {
        ++libraryGeneration;
        if (connectionOpen)
            connection.interrupt();
    }
}

void DnaLoader::wake()
{
    if (! isThreadRunning())
        startThread();
    notify();
}

bool DnaLoader::isBuildCancelled (int generation) const
{
    return threadShouldExit() || libraryGeneration.load() != generation;
}

void DnaLoader::run()
{
    while (! threadShouldExit())
    {
        bool hasRequest = false;
        {
            const juce::ScopedLock held (lock);
            hasRequest = pending;
        }
        if (! hasRequest)
        {
            wait (-1);
            continue;
        }

        auto result = loadOnce();
        if (! result)
            continue;
        // A copy, so that the posted message needs nothing from the loader when it runs.
        auto callback = resultCallback;
        platform::postToMessageThread ([callback, result = std::move (*result)]
                                        {
                                            if (callback)
                                                callback (result.generation, result.figures, result.error);
                                        });
    }
    const juce::ScopedLock held (lock);
    connection.close();
    connectionOpen = false;
}

std::optional<DnaLoadResult> DnaLoader::loadOnce()
{
    int g0 = 0;
    {
        const juce::ScopedLock held (lock);
        pending = false;
        g0 = libraryGeneration.load();
        if (! connectionOpen)
        {
            if (! connection.open (databaseFile, SarnikDatabase::readerConnection))
            {
                const auto error = "could not read projects | " + connection.lastError();
                connection.close();
                return DnaLoadResult {requestGeneration, nullptr, error};
            }
            connectionOpen = true;
        }
    }

    // A failed build leaves the old generation in place, so even a mere filter request tries to
    // build again.
    if (cachedLibrary == nullptr || cachedGeneration != g0)
    {
        auto library = std::make_shared<DnaLibrary>();
        const auto error = loadDnaLibrary (connection, *library, [this, g0] { return isBuildCancelled (g0); });
        if (afterBuildHook)
            afterBuildHook();

        // Judged before the error, because interrupting a read can itself make it fail.
        if (isBuildCancelled (g0))
        {
            const juce::ScopedLock held (lock);
            connection.close();
            connectionOpen = false;
            return std::nullopt;
        }
        if (error.isNotEmpty())
        {
            const juce::ScopedLock held (lock);
            connection.close();
            connectionOpen = false;
            return DnaLoadResult {requestGeneration, nullptr, error};
        }
        // A device that names an installed plugin by its id is that plugin, by the plugin's own name.
        const auto installedNames = installedNamesById (databaseFile.getParentDirectory());
        for (auto& device : library->devices)
            if (const auto name = installedNames.find (device.pluginId); name != installedNames.end())
                device.name = name->second;
        cachedLibrary = std::move (library);
        cachedGeneration = g0;
    }

    int generation = 0;
    DnaFilter filter;
    {
        const juce::ScopedLock held (lock);
        // The reload that raised the number has also set pending, so run() starts over at once.
        if (libraryGeneration.load() != cachedGeneration)
            return std::nullopt;
        generation = requestGeneration;
        filter = requestedFilter;
        // A filter request that came during the build is answered here: reload 7 followed by
        // filter 8 gives one result, numbered 8.
        pending = false;
    }

    return DnaLoadResult {generation, makeDnaFigures (*cachedLibrary, filter), {}};
}

} // namespace sarnik
