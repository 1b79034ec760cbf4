#pragma once

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/PathRules.h"

#include <juce_core/juce_core.h>

#include <map>

namespace sarnik
{

/** The settings of the program: key and value rows of the table app_config.

    Reads run at once on the holder's read-only connection and never fail towards
    the caller (a failure reads as the empty text and logs one line); writes are
    user-data jobs of the writer thread. Until a write's job has ended, reads of its
    key answer the written value (the last one of several), so a page that refreshes
    right after a change shows the change; a job that failed leaves the stored value
    to be read again. Used on the message thread. */
class AppConfig
{
public:
    /** The holder must outlive the accessor. */
    explicit AppConfig (LibraryStore& store);

    /** The value, or the empty text when the key is absent, NULL, the library is not
        open or the read fails. */
    juce::String read (const juce::String& key);

    /** Queues the write and returns at once; a failure is only logged. */
    void write (const juce::String& key, const juce::String& value);

    /** The folder of "last_folder", or the empty file when it names no folder (any more). */
    juce::File lastFolder();
    void setLastFolder (const juce::File& folder);

    /** The folders of "sample_folders"; once setSampleFolders ran, the list it was given. */
    juce::Array<juce::File> sampleFolders();
    /** Caches the list and writes it as "sample_folders", one path per line. */
    void setSampleFolders (const juce::Array<juce::File>& folders);

    /** The lines of a stored "sample_folders" text that are absolute paths by the style,
        in order; other lines, empty ones included, are dropped. */
    static juce::StringArray sampleFolderPaths (const juce::String& storedText, sarnik::platform::PathStyle style);

private:
    LibraryStore* store;
    juce::Array<juce::File> cachedSampleFolders;
    bool sampleFoldersCached = false;
};

/** One setting read on a read-only connection of its own to the library file, for a process
    that holds no library (a second start); the empty text when the file is missing, cannot be
    opened or holds no such value. */
juce::String readSettingOf (const juce::File& databaseFile, const juce::String& key);

/** The settings writes of one holder whose jobs have not ended: per key the last value
    written and the number of its write. Message thread only. */
struct PendingSettingWrites
{
    struct Entry
    {
        juce::String value;
        juce::uint64 number = 0;
    };
    std::map<juce::String, Entry> entries;
    juce::uint64 lastNumber = 0;
};

/** The work of a settings job: inserts or replaces the key's value on the writer. */
juce::String upsertAppConfig (const juce::String& key, const juce::String& value, SarnikDatabase& writer);

} // namespace sarnik
