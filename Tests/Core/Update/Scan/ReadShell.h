#pragma once

// A stand-in for the shell that owns the library reads, for the library update
// and folder retry tests: it queues read requests as import runs, runs them one
// at a time as real FolderScans on a real library, polls them as the shell's
// timer would, hands every snapshot and every finished read to the update and
// the retry, and records what the box, the chip and the settings were told.

#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderRetry.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Scan/LibraryUpdate.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace sarnik::test
{
class ReadShell : public LibraryUpdate::Host, public FolderRetry::Host
{
public:
    struct BoxCall
    {
        LibraryUpdateBoxState state;
        LibraryUpdateBoxContent content;
    };

    struct ChipCall
    {
        LibraryUpdateChipState state;
        int done;
        int total;
    };

    ReadShell (LibraryStore& libraryStore, platform::QueuedMessageDispatcher& queue)
        : store (libraryStore), dispatcher (queue), config (libraryStore)
    {
    }

    ~ReadShell() override
    {
        if (scan != nullptr)
            scan->cancel();
        scan.reset();
        dispatcher.drain();
    }

    // LibraryUpdate::Host and FolderRetry::Host
    bool isLibraryOpen() override { return store.isOpen(); }
    SarnikDatabase& reader() override { return store.reader(); }
    juce::String readSetting (const juce::String& key) override { return config.read (key); }
    void writeSetting (const juce::String& key, const juce::String& value) override
    {
        settingWrites.add (key + "=" + value);
        config.write (key, value);
    }
    int startFolderScan (const juce::StringArray& paths, const juce::String& label) override
    {
        return queueRead ({}, paths, label);
    }
    int startFolderScan (const juce::File& folder) override { return queueRead (folder, {}, folder.getFileName()); }
    int currentRunIndex() override { return current; }
    bool isReadRunning() override { return scan != nullptr || otherReadRunning; }
    FolderScan::Progress cancelRunningRead() override
    {
        scan->cancel();
        return scan->progress();
    }
    void dropQueuedRun (int runIndex) override
    {
        for (auto it = requests.begin(); it != requests.end(); ++it)
            if (it->runIndex == runIndex)
            {
                requests.erase (it);
                break;
            }
        runStates.set (runIndex, 3);
    }
    void showBox (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) override
    {
        boxes.push_back ({state, content});
    }
    void setChipShowsUpdate (bool showsUpdate) override { chipShowsUpdate = showsUpdate; }
    void setChipUpdateState (LibraryUpdateChipState state, int done, int total) override
    {
        chips.push_back ({state, done, total});
    }
    void setPluginScanning (bool scanning) override { pluginScanning = scanning; }
    void showLibraryUpdateProgress (bool finished) override { progressShown.add (finished ? 1 : 0); }
    bool canShowResultBox() override { return true; }

    /** A read of a whole folder, as the user's own import. */
    int readFolder (const juce::File& folder) { return queueRead (folder, {}, folder.getFileName()); }

    /** Polls the running read until no read is left, handling every snapshot. */
    void runReads()
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 60000;
        while (scan != nullptr && juce::Time::getMillisecondCounterHiRes() < end)
        {
            dispatcher.drain();
            const auto progress = scan->progress();
            if (!progress.finished)
            {
                if (!progress.readFailed)
                    update.onProgress (progress);
                juce::Thread::sleep (2);
                continue;
            }
            finished.push_back (progress);
            runStates.set (current, progress.readFailed ? 4 : progress.cancelled ? 3 : 2);
            update.finish (progress);
            retry.finish (current, progress);
            scan.reset();
            if (!requests.empty() && !otherReadRunning)
                launch();
        }
        EXPECT_EQ (scan, nullptr) << "a read did not end";
        settleWrites();
    }

    /** Waits until every queued write (settings included) has committed. */
    void settleWrites()
    {
        EXPECT_TRUE (dispatcher.drainUntil ([&] { return !store.writeQueue()->isBusy(); }));
        dispatcher.drain();
    }

    /** Runs one job on the writer and waits for it. */
    void write (const juce::String& sql)
    {
        bool done = false;
        store.writeQueue()->enqueue ([sql] (SarnikDatabase& db)
                                     { return db.exec (sql.toRawUTF8()) ? juce::String() : db.lastError(); },
                                     [&] (bool ok, const juce::String& error)
                                     {
                                         EXPECT_TRUE (ok) << error;
                                         done = true;
                                     },
                                     1, false);
        EXPECT_TRUE (dispatcher.drainUntil ([&] { return done; }));
    }

    juce::StringArray settingWritesOf (const juce::String& key) const
    {
        juce::StringArray values;
        for (const auto& write : settingWrites)
            if (write.startsWith (key + "="))
                values.add (write.fromFirstOccurrenceOf ("=", false, false));
        return values;
    }

    LibraryStore& store;
    platform::QueuedMessageDispatcher& dispatcher;
    AppConfig config;
    LibraryUpdate update{*this, "1.4.2"};
    FolderRetry retry{*this, "1.4.2"};

    /** While set, requests wait in the queue as behind another read. */
    bool otherReadRunning = false;
    /** Set for the next read: the scan gets a database file it cannot open. */
    bool nextReadBroken = false;
    std::unique_ptr<FolderScan> scan;
    int current = -1;
    juce::StringArray runLabels;
    juce::Array<int> runStates;
    std::vector<FolderScan::Progress> finished;

    std::vector<BoxCall> boxes;
    std::vector<ChipCall> chips;
    juce::StringArray settingWrites;
    juce::Array<int> progressShown;
    bool chipShowsUpdate = false;
    bool pluginScanning = false;

private:
    struct Request
    {
        juce::File folder;
        juce::StringArray paths;
        int runIndex = -1;
    };

    int queueRead (const juce::File& folder, const juce::StringArray& paths, const juce::String& label)
    {
        if (scan == nullptr && requests.empty() && !otherReadRunning)
        {
            runLabels.clear();
            runStates.clear();
            current = -1;
        }
        const int index = runLabels.size();
        runLabels.add (label);
        runStates.add (0);
        requests.push_back ({folder, paths, index});
        if (scan == nullptr && !otherReadRunning)
            launch();
        return index;
    }

    void launch()
    {
        const auto request = requests.front();
        requests.pop_front();
        current = request.runIndex;
        const auto databaseFile =
            nextReadBroken ? store.dataFolder().getChildFile ("gone/library.db") : store.databaseFile();
        nextReadBroken = false;
        scan = std::make_unique<FolderScan> (request.folder, databaseFile, store.writeQueue(), false, false,
                                             juce::StringArray(), request.paths, std::vector<SampleChoice>());
        EXPECT_TRUE (scan->start());
    }

    std::deque<Request> requests;
};
} // namespace sarnik::test
