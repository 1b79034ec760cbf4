// The library holder: the data folder, the two connections of the running
// program and the writer thread, and where the data folder lies.

#include "Core/Database/LibraryStore.h"

namespace sarnik
{

namespace
{
juce::String withoutTrailingSeparators (const juce::String& path, const char* separators)
{
    return path.trimCharactersAtEnd (separators);
}
} // namespace

juce::String dataFolderPathFor (const std::function<juce::String (const juce::String&)>& environment,
                                const juce::String& homeFolder, DataFolderPlatform platform)
{
    const auto lookup = [&environment] (const char* name)
    { return environment ? environment (name) : juce::String(); };

    const auto chosen = lookup ("SARNIK_DATA_DIR");
    if (chosen.isNotEmpty())
        return chosen;

    if (platform == DataFolderPlatform::windows)
    {
        auto roaming = lookup ("APPDATA");
        if (roaming.isEmpty())
            roaming = withoutTrailingSeparators (homeFolder, "\\/") + "\\AppData\\Roaming";
        return withoutTrailingSeparators (roaming, "\\/") + "\\Sarnik";
    }

    // The XDG rules ignore a relative path in the variable.
    auto dataHome = lookup ("XDG_DATA_HOME");
    if (! dataHome.startsWithChar ('/'))
        dataHome = withoutTrailingSeparators (homeFolder, "/") + "/.local/share";
    return withoutTrailingSeparators (dataHome, "/") + "/Sarnik";
}

juce::File dataFolderPath()
{
    const auto environment = [] (const juce::String& name)
    {
#if JUCE_WINDOWS
        // The shell's roaming application-data folder (CSIDL_APPDATA), not the variable.
        if (name == "APPDATA")
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
#endif
        return juce::SystemStats::getEnvironmentVariable (name, {});
    };

#if JUCE_WINDOWS
    const auto platform = DataFolderPlatform::windows;
#else
    const auto platform = DataFolderPlatform::xdg;
#endif

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    return juce::File::getCurrentWorkingDirectory().getChildFile (dataFolderPathFor (environment, home, platform));
}

LibraryStore::LibraryStore (const juce::File& dataFolder) : folder (dataFolder) {}

LibraryStore::~LibraryStore()
{
    close();

    // A thread that outlived the stop is given the queue's short last wait, never
    // killed; if it still runs it keeps the writer connection, and the last owner
    // closes it.
    strandedQueue.reset();
}

juce::String LibraryStore::open()
{
    if (queue != nullptr)
        return {};

    settleStrandedQueue();
    if (strandedQueue != nullptr)
        return "Der Schreiber der letzten Sitzung laeuft noch";

    dbFile = folder.getChildFile ("sarnik.db");
    openErrorText = {};

    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();
        if (created.failed())
            openErrorText = created.getErrorMessage();
    }
    if (openErrorText.isEmpty() && ! folder.hasWriteAccess())
        openErrorText = "No write access";

    if (openErrorText.isNotEmpty())
        return "Datenordner nicht nutzbar: " + folder.getFullPathName() + " | " + openErrorText;

    if (! writerConnection->open (dbFile, SarnikDatabase::writerConnection))
        return writerConnection->lastError();

    if (! readerConnection->open (dbFile, SarnikDatabase::readerConnection))
    {
        const auto error = readerConnection->lastError();
        writerConnection->close();
        return error;
    }

    queue = std::make_unique<WriteQueue> (writerConnection,
                                          [reader = readerConnection] { return reader->openStatements.load(); });
    queue->start();
    return {};
}

void LibraryStore::close()
{
    settleStrandedQueue();

    if (queue != nullptr)
    {
        queue->stop();
        if (queue->isThreadRunning())
            strandedQueue = std::move (queue);
        queue.reset();
    }

    readerConnection->close();

    // The writer stays open while a thread that did not stop in time still uses it.
    if (strandedQueue == nullptr)
        writerConnection->close();
}

bool LibraryStore::isOpen() const
{
    return queue != nullptr && writerConnection->connection != nullptr && readerConnection->connection != nullptr;
}

void LibraryStore::settleStrandedQueue()
{
    if (strandedQueue == nullptr || strandedQueue->isThreadRunning())
        return;
    strandedQueue.reset();
    writerConnection->close();
}

} // namespace sarnik
