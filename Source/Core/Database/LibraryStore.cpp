// The library holder: the data folder, the two connections of the running
// program and the writer thread, and where the data folder lies.

#include "Core/Database/LibraryStore.h"

#include "Core/Platform/OwnerOnlyFiles.h"

#include <algorithm>

namespace sarnik
{

namespace
{
// Enough for every statement of a store and of the other library jobs.
constexpr int keptWriterStatements = 256;
// 64 MiB of WAL, in frames of the file's own page size: each time the writer copies
// what the background checkpoint has not, the last commit of a long read (see
// BackgroundCheckpoint).
constexpr int walAutoCheckpointBytes = 64 * 1024 * 1024;
// 64 MiB: the indexes a store touches stay in memory instead of being read again.
constexpr const char* writerCacheSql = "PRAGMA cache_size=-65536";

juce::String withoutTrailingSeparators (const juce::String& path, const char* separators)
{
    return path.trimCharactersAtEnd (separators);
}

/** Moves the database with its write-ahead log and shared memory, where they
    exist, to a free name beside it; the new name of the database, or none when
    a move failed (what moved stays moved, nothing is deleted). */
std::optional<juce::File> moveLibraryAside (const juce::File& database, const juce::String& stem, juce::int64 nowMillis)
{
    const auto aside = database.getParentDirectory().getNonexistentChildFile (
        stem + juce::Time (nowMillis).formatted ("%Y-%m-%d-%H%M%S"), ".db", false);
    for (const auto* suffix : { "-wal", "-shm", "" })
    {
        const juce::File from (database.getFullPathName() + suffix);
        if (from.existsAsFile() && ! from.moveFileTo (juce::File (aside.getFullPathName() + suffix)))
            return std::nullopt;
    }
    return aside;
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
    emptyFileAside = juce::File();

    if (const auto created = createOwnerOnlyFolder (folder); created.failed())
        openErrorText = created.getErrorMessage();
    if (openErrorText.isEmpty() && ! folder.hasWriteAccess())
        openErrorText = "No write access";

    if (openErrorText.isNotEmpty())
        return "Datenordner nicht nutzbar: " + folder.getFullPathName() + " | " + openErrorText;

    // SQLite takes a file of no bytes for a new library: the user would meet an
    // empty library and the first-run tour without a word. The file is kept aside
    // and the start says so; the next start begins a new library.
    if (dbFile.existsAsFile() && dbFile.getSize() == 0)
    {
        const auto aside = moveLibraryAside (dbFile, "sarnik-leer-", juce::Time::currentTimeMillis());
        if (! aside)
            return "Bibliotheksdatei ist leer und laesst sich nicht beiseitelegen: " + dbFile.getFullPathName();
        emptyFileAside = *aside;
        return "Bibliotheksdatei war leer: " + dbFile.getFullPathName() + " | beiseitegelegt als "
               + aside->getFullPathName();
    }

    if (! writerConnection->open (dbFile, SarnikDatabase::writerConnection))
        return writerConnection->lastError();

    if (! readerConnection->open (dbFile, SarnikDatabase::readerConnection))
    {
        const auto error = readerConnection->lastError();
        writerConnection->close();
        return error;
    }

    // The writer runs the same statements for every project a read stores, and
    // checkpoints a long WAL less often than SQLite would while jobs follow each
    // other (the queue checkpoints once it has run dry).
    writerConnection->keepStatements (keptWriterStatements);
    // SQLite's smallest page where the size cannot be read.
    const int pageSize = std::max (512, writerConnection->pageSize());
    writerConnection->exec (
        ("PRAGMA wal_autocheckpoint=" + juce::String (walAutoCheckpointBytes / pageSize)).toRawUTF8());
    writerConnection->exec (writerCacheSql);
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
