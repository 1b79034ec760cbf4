/*
 * Forwards the library port's calls to the LibraryStore and to an AppConfig built over that same
 * store. Calls that need an open database or a write queue check for it first and answer with -1,
 * 0, null or false when it is absent. User data writes go through the queue, while settings go
 * straight to AppConfig.
 */
#include "App/Content/Library/LibraryPort.h"

#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/ProjectListQueries.h"

namespace sarnik
{
struct StoreLibraryPort::Impl
{
    explicit Impl (LibraryStore& s) : store (s), settings (s) {}
    // Held by reference, so the store must outlive the port.
    LibraryStore& store;
    AppConfig settings;
};

StoreLibraryPort::StoreLibraryPort (LibraryStore& store) : impl (std::make_unique<Impl> (store)) {}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
StoreLibraryPort::~StoreLibraryPort() = default;

LibraryOutcome StoreLibraryPort::outcome()
{
    LibraryOutcome result;
    result.open = impl->store.isOpen();
    result.upgradeSpaceNeeded = impl->store.writer().upgradeSpaceNeeded;
    result.folderProblem = impl->store.openError();
    result.dataFolder = impl->store.dataFolder();
    result.emptyLibraryKeptAs = impl->store.emptyLibraryKeptAs();
    return result;
}

int StoreLibraryPort::projectCount()
{
    // -1 keeps a closed library apart from an open one with 0 projects.
    if (!impl->store.isOpen())
        return -1;
    return countProjectRows (impl->store.reader());
}

int StoreLibraryPort::pendingWrites()
{
    auto* queue = impl->store.writeQueue();
    return queue != nullptr ? queue->pendingCount() : 0;
}

juce::String StoreLibraryPort::read (const juce::String& key)
{
    return impl->settings.read (key);
}

void StoreLibraryPort::write (const juce::String& key, const juce::String& value)
{
    impl->settings.write (key, value);
}

SarnikDatabase* StoreLibraryPort::reader()
{
    return impl->store.isOpen() ? &impl->store.reader() : nullptr;
}

bool StoreLibraryPort::enqueueUserData (WriteJob::Work work, WriteJob::Done done)
{
    // Without a queue the method returns before moving either callback, so done is not called and
    // false is the caller's only signal.
    auto* queue = impl->store.writeQueue();
    if (queue == nullptr)
        return false;
    // The final false marks the job as not relevant to statistics; enqueueUserDataJob lets the
    // caller decide.
    queue->enqueue (std::move (work), std::move (done), WriteJob::userData, false);
    return true;
}

bool StoreLibraryPort::enqueueUserDataJob (WriteJob::Work work, WriteJob::Done done, bool statisticsRelevant)
{
    auto* queue = impl->store.writeQueue();
    if (queue == nullptr)
        return false;
    queue->enqueue (std::move (work), std::move (done), WriteJob::userData, statisticsRelevant);
    return true;
}

juce::File StoreLibraryPort::databaseFile()
{
    return impl->store.databaseFile();
}

juce::StringArray StoreLibraryPort::sampleFolders()
{
    juce::StringArray paths;
    for (const auto& folder : impl->settings.sampleFolders())
        paths.add (folder.getFullPathName());
    return paths;
}

AppConfig& StoreLibraryPort::appConfig()
{
    // The same object that read and write use, valid only as long as this port.
    return impl->settings;
}

void StoreLibraryPort::setLastFolder (const juce::File& folder)
{
    impl->settings.setLastFolder (folder);
}
} // namespace sarnik
