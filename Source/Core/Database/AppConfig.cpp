// The settings accessor, its two own settings and the work of a settings job.

#include "Core/Database/AppConfig.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

namespace
{
const char* const lastFolderKey = "last_folder";
const char* const sampleFoldersKey = "sample_folders";

void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// SQLite's message describes the latest call on the connection, so it has to be fetched before
// another call is made there.
juce::String connectionMessage (SarnikDatabase& db)
{
    return juce::String::fromUTF8 (sqlite3_errmsg (db.connection));
}
} // namespace

AppConfig::AppConfig (LibraryStore& libraryStore) : store (&libraryStore) {}

// Looks at the queued writes first and then at the reader connection, so a value just passed to
// write is seen before its job has run. A closed store, a missing key and a failed query all give
// an empty string.
juce::String AppConfig::read (const juce::String& key)
{
    if (! store->isOpen())
        return {};

    if (const auto& pending = store->pendingSettingWrites(); pending != nullptr)
        if (const auto entry = pending->entries.find (key); entry != pending->entries.end())
            return entry->second.value;

    auto& reader = store->reader();
    SarnikDatabase::Statement statement (reader, "SELECT value FROM app_config WHERE key=?1");
    if (statement.stmt == nullptr)
    {
        log ("Setting | " + key + " not readable | " + reader.lastError());
        return {};
    }

    // The length -1 lets SQLite read up to the terminating zero, and SQLITE_TRANSIENT has it take
    // its own copy of the text.
    if (sqlite3_bind_text (statement.stmt, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
    {
        log ("Setting | " + key + " not readable | " + connectionMessage (reader));
        return {};
    }

    const int rc = sqlite3_step (statement.stmt);
    if (rc == SQLITE_ROW)
        return columnText (statement.stmt, 0);
    // A key without a row ends with SQLITE_DONE and is not logged; other codes are failures.
    if (rc != SQLITE_DONE)
        log ("Setting | " + key + " not readable | " + connectionMessage (reader));
    return {};
}

// Reads one setting straight from a database file over a connection of its own, without a
// LibraryStore. Writes still waiting in a queue are therefore not seen, and failures give an empty
// string without a log line.
juce::String readSettingOf (const juce::File& databaseFile, const juce::String& key)
{
    if (! databaseFile.existsAsFile())
        return {};
    SarnikDatabase reader;
    if (! reader.open (databaseFile, SarnikDatabase::readerConnection))
        return {};
    SarnikDatabase::Statement statement (reader, "SELECT value FROM app_config WHERE key=?1");
    if (statement.stmt == nullptr
        || sqlite3_bind_text (statement.stmt, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
        return {};
    return sqlite3_step (statement.stmt) == SQLITE_ROW ? columnText (statement.stmt, 0) : juce::String();
}

void AppConfig::write (const juce::String& key, const juce::String& value)
{
    auto* queue = store->writeQueue();
    if (! store->isOpen() || queue == nullptr)
    {
        log ("Setting | " + key + " not written | database not open");
        return;
    }

    auto& pending = store->pendingSettingWrites();
    if (pending == nullptr)
        pending = std::make_shared<PendingSettingWrites>();
    // The entry is recorded before the job is queued, so read finds the new value at once. If
    // writes 5 and 6 concern the same key, the outcome of 5 finds number 6 and leaves the entry;
    // the outcome of 6 removes it.
    const auto number = ++pending->lastNumber;
    pending->entries[key] = { value, number };

    // The outcome forgets the entry only when no later write of the key followed it.
    queue->enqueue ([key, value] (SarnikDatabase& writer) { return upsertAppConfig (key, value, writer); },
                    [key, number, writes = pending] (bool ok, const juce::String& error)
                    {
                        // The entry goes after a failure too, so read then returns what the
                        // database holds. The captured shared pointer keeps the list alive until
                        // this has run.
                        if (const auto entry = writes->entries.find (key);
                            entry != writes->entries.end() && entry->second.number == number)
                            writes->entries.erase (entry);
                        if (! ok)
                            log ("Setting | " + key + " not written | " + error);
                    },
                    1, false);
}

juce::File AppConfig::lastFolder()
{
    const auto text = read (lastFolderKey);
    if (text.isEmpty())
        return {};

    // A stored path the platform does not take as absolute cannot name a folder here.
    const juce::File folder = sarnik::platform::isAbsolutePath (text, sarnik::platform::currentPathStyle())
                                  ? juce::File (text)
                                  : juce::File();
    if (folder != juce::File() && folder.isDirectory())
        return folder;

    // The log shows the stored text itself when it was not an absolute path, as no folder was made
    // from it.
    log ("Setting | last_folder is no longer a folder | " + (folder != juce::File() ? folder.getFullPathName() : text));
    return {};
}

void AppConfig::setLastFolder (const juce::File& folder)
{
    write (lastFolderKey, folder.getFullPathName());
}

// Takes one path per line and drops lines that are not absolute in the given style. Order and
// duplicates are kept, and whether the folders exist is not checked.
juce::StringArray AppConfig::sampleFolderPaths (const juce::String& storedText, sarnik::platform::PathStyle style)
{
    juce::StringArray lines;
    lines.addLines (storedText); // "\n", "\r\n" and a lone "\r"

    juce::StringArray paths;
    for (const auto& line : lines)
        if (sarnik::platform::isAbsolutePath (line, style))
            paths.add (line);
    return paths;
}

juce::Array<juce::File> AppConfig::sampleFolders()
{
    // Once setSampleFolders has been called, its list answers without a database read. Until then
    // each call reads the setting anew, as the result below is not cached.
    if (sampleFoldersCached)
        return cachedSampleFolders;

    juce::Array<juce::File> folders;
    for (const auto& path : sampleFolderPaths (read (sampleFoldersKey), sarnik::platform::currentPathStyle()))
        folders.add (juce::File (path));
    return folders;
}

void AppConfig::setSampleFolders (const juce::Array<juce::File>& folders)
{
    cachedSampleFolders = folders;
    sampleFoldersCached = true;

    juce::StringArray paths;
    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());
    // One path per line, the form that sampleFolderPaths splits again.
    write (sampleFoldersKey, paths.joinIntoString ("\n"));
}

// Inserts the key or overwrites its value in a single statement, so no lookup is needed
// beforehand. An empty result means success; write hands this to the queue, whose outcome logs the
// error.
juce::String upsertAppConfig (const juce::String& key, const juce::String& value, SarnikDatabase& writer)
{
    SarnikDatabase::Statement statement (writer, "INSERT INTO app_config (key, value) VALUES (?1, ?2) "
                                                 "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
    if (statement.stmt == nullptr)
        return writer.lastError();

    if (sqlite3_bind_text (statement.stmt, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT) != SQLITE_OK
        || sqlite3_bind_text (statement.stmt, 2, value.toRawUTF8(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
        return key + " konnte nicht gebunden werden";

    if (sqlite3_step (statement.stmt) == SQLITE_DONE)
        return {};
    return connectionMessage (writer);
}

} // namespace sarnik
