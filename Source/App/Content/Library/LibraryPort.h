#pragma once

// The library as the main content sees it: whether it opened and why not, its
// settings, the writer's state and the counts the first screen needs. The
// program's implementation stands over the library holder; tests give their own.

#include "App/Shell/FirstScreen.h"
#include "App/Shell/UiStateSettings.h"
#include "Core/Database/WriteQueue.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sarnik
{
class AppConfig;
class LibraryStore;

class LibraryPort : public SettingsStore
{
public:
    virtual LibraryOutcome outcome() = 0;
    bool isOpen() { return outcome().open; }
    /** Projects stored; -1 when the count could not be read. */
    virtual int projectCount() = 0;
    /** The writer has queued jobs that have not started. */
    virtual int pendingWrites() = 0;

    /** The message thread's read-only connection; null while the library is closed. */
    virtual SarnikDatabase* reader() { return nullptr; }
    /** Queues a job of the user's own data; false when there is no writer to take it. */
    virtual bool enqueueUserData (WriteJob::Work work, WriteJob::Done done)
    {
        juce::ignoreUnused (work, done);
        return false;
    }
    /** As enqueueUserData; with statisticsRelevant a success makes the statistics due. */
    virtual bool enqueueUserDataJob (WriteJob::Work work, WriteJob::Done done, bool statisticsRelevant)
    {
        juce::ignoreUnused (statisticsRelevant);
        return enqueueUserData (std::move (work), std::move (done));
    }
    virtual juce::File databaseFile() { return {}; }
    /** The folders searched for missing samples ("sample_folders"). */
    virtual juce::StringArray sampleFolders() { return {}; }
    /** The folder the folder chooser starts in. */
    virtual void setLastFolder (const juce::File& folder) { juce::ignoreUnused (folder); }
};
/** The port over the program's library holder: settings through AppConfig, the count on
    the reader connection. */
class StoreLibraryPort : public LibraryPort
{
public:
    explicit StoreLibraryPort (LibraryStore& store);
    ~StoreLibraryPort() override;

    LibraryOutcome outcome() override;
    int projectCount() override;
    int pendingWrites() override;
    juce::String read (const juce::String& key) override;
    void write (const juce::String& key, const juce::String& value) override;
    SarnikDatabase* reader() override;
    bool enqueueUserData (WriteJob::Work work, WriteJob::Done done) override;
    bool enqueueUserDataJob (WriteJob::Work work, WriteJob::Done done, bool statisticsRelevant) override;
    juce::File databaseFile() override;
    juce::StringArray sampleFolders() override;
    void setLastFolder (const juce::File& folder) override;
    /** The one settings accessor, whose sample folder list the settings window changes. */
    AppConfig& appConfig();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace sarnik
