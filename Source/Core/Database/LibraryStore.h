#pragma once

#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/WriteQueue.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

/** The systems whose rules place the data folder. */
enum class DataFolderPlatform
{
    windows,
    xdg
};

/** The data folder's path by the platform's rule, from an environment lookup (name to
    value, empty when unset) and the user's home folder:
    - SARNIK_DATA_DIR, when set and not empty, wins everywhere (tests and benchmarks);
    - Windows: the roaming application-data folder (APPDATA, else home + "\AppData\Roaming")
      + "\Sarnik";
    - Linux: $XDG_DATA_HOME + "/Sarnik" when that is an absolute path, else
      home + "/.local/share/Sarnik". */
juce::String dataFolderPathFor (const std::function<juce::String (const juce::String&)>& environment,
                                const juce::String& homeFolder, DataFolderPlatform platform);

/** The data folder of this machine and user: the folder of the database, the log and the
    program's other files. A relative SARNIK_DATA_DIR counts from the working folder. */
juce::File dataFolderPath();

/** Everything the running program needs to reach the library database: the database
    file in the data folder, the writer connection (which only the writer thread uses
    once the library is open), the read-only connection of the message thread and the
    writer thread.

    open() runs on the library start thread before any other thread uses the holder;
    close() and the destructor run on the message thread. The holder has no lock. */
struct PendingSettingWrites;

class LibraryStore
{
public:
    /** The folder must outlive the holder. */
    explicit LibraryStore (const juce::File& dataFolder);

    /** Closes. A writer thread that did not stop in time is waited for no longer than the
        queue's own bound (WriteQueue): it keeps the writer connection, closes it when its
        job ends, or ends with the process. */
    ~LibraryStore();

    /** Creates the data folder if needed, opens the writer (which creates or upgrades the
        file), then the reader, then starts the writer thread. Returns the empty text on
        success (also when already open), else the reason; nothing stays open after a
        failure. A library file of no bytes is not opened: it is moved aside (see
        emptyLibraryKeptAs) and the open fails with "Bibliotheksdatei war leer: ", the
        file and " | beiseitegelegt als " and where it went. */
    juce::String open();

    /** Stops the writer thread (queued user data is still written), then closes the
        reader and the writer. When the thread did not stop in time, the writer stays
        open for it and is closed once the thread has ended. */
    void close();

    bool isOpen() const;

    /** The read-only connection of the message thread; closed while the library is not open. */
    SarnikDatabase& reader() { return *readerConnection; }

    /** The writer thread, or null while the library is not open. */
    WriteQueue* writeQueue() const { return queue.get(); }

    /** The empty file before the first open. */
    juce::File databaseFile() const { return dbFile; }
    juce::File dataFolder() const { return folder; }

    /** Why the data folder is unusable ("No write access" or the framework's message); empty otherwise. */
    juce::String openError() const { return openErrorText; }

    /** Where the last open put a library file of no bytes (with its "-wal" and "-shm"
        beside it, when they existed) instead of opening it; none when it met no such file. */
    juce::File emptyLibraryKeptAs() const { return emptyFileAside; }

    /** The writer connection, for reading what a failed open left (upgradeSpaceNeeded). */
    const SarnikDatabase& writer() const { return *writerConnection; }

    /** The settings writes queued and not yet committed, shared by every settings accessor
        of this holder (AppConfig makes it on its first write). */
    std::shared_ptr<PendingSettingWrites>& pendingSettingWrites() { return settingWrites; }

private:
    /** Forgets a queue whose thread outlived a stop once that thread has ended. */
    void settleStrandedQueue();

    const juce::File& folder;
    juce::File dbFile;
    juce::String openErrorText;
    juce::File emptyFileAside;
    // Shared with the writer thread, which may outlive the holder (see the destructor).
    const std::shared_ptr<SarnikDatabase> writerConnection = std::make_shared<SarnikDatabase>();
    const std::shared_ptr<SarnikDatabase> readerConnection = std::make_shared<SarnikDatabase>();
    std::unique_ptr<WriteQueue> queue;
    // A queue whose thread did not stop in time; it still owns the writer connection.
    std::unique_ptr<WriteQueue> strandedQueue;
    std::shared_ptr<PendingSettingWrites> settingWrites;

    JUCE_DECLARE_NON_COPYABLE (LibraryStore)
};

} // namespace sarnik
