#pragma once

// The main content in this process over a library of its own, as the program makes them,
// for the tests that drive it without a window: the test's message dispatcher stands in
// while the rig lives, and its end frees the content before the library, then runs what
// they posted last. Beside it, plugin folders of the test's own for its plugins tab.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/PluginFolders.h"
#include "Support/TestSupport.h"
#include "Support/WindowPump.h"
#include "Window/MainContent.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test
{
/** A rig made on it puts its files in place, then calls openContent(). One that holds more than this
    (folders, a system opener, a plugin folder list) calls close() first in its own end, so the
    content never outlives what it was handed. */
class ContentRig
{
public:
    ContentRig() { previous = platform::setMessageDispatcher (dispatcher); }

    ~ContentRig()
    {
        close();
        platform::setMessageDispatcher (previous);
    }

    ContentRig (const ContentRig&) = delete;
    ContentRig& operator= (const ContentRig&) = delete;

    /** Opens the library and makes the content at the size; false when the library does not open. */
    bool openContent (int width = 1100, int height = 700)
    {
        const auto error = store.open();
        EXPECT_EQ (error, "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (width, height);
        return error.isEmpty();
    }

    /** The content freed, then the library closed, then what they posted last run. */
    void close()
    {
        content.reset();
        store.close();
        dispatcher->drain();
    }

    /** Runs the posted calls, the framework's queue, the folder reads and alsoPolled until done
        holds; false when the time runs out. */
    bool until (const std::function<bool()>& done, int timeoutMs = 60000)
    {
        const auto poll = [this]
        {
            if (content == nullptr)
                return;
            content->libraryTab().pollFolderScan();
            if (alsoPolled)
                alsoPolled();
        };
        return pumpUntil (*dispatcher, poll, done, timeoutMs);
    }

    /** Adds the folders as the user does; false when their reading does not end in time. */
    bool readFolders (const juce::Array<juce::File>& folders)
    {
        content->addImportFolders (folders);
        return until ([this] { return ! content->logic().readingActive(); });
    }

    /** Reads the music folder and opens the one project it holds; false when the read does not
        end with that one row or the project does not load. */
    bool readAndOpenTheProject()
    {
        if (! readFolders ({music.folder}) || rowCount() != 1)
            return false;
        content->project().showProject (content->libraryView().projectTable().rows()[0].key);
        return until ([this] { return content->project().isProjectLoaded(); });
    }

    /** How many rows the project table shows. */
    std::size_t rowCount() const { return content->libraryView().projectTable().rows().size(); }

    TempFolder data, music;
    LogCapture log;
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    LibraryStore store {data.folder};
    RecordingPlatformShell shell {data.folder};
    std::unique_ptr<MainContent> content;
    /** What a wait polls beside the folder reads, while there is a content. */
    std::function<void()> alsoPolled;
};

/** The plugin folders of a test: those listed and no others, on no system's registry or
    environment. */
struct ListedPluginFolders : platform::PluginFolderSystem
{
    std::vector<std::string> folders;
    void readRegistryPluginFolders (platform::RegistryRoot, const std::string&, std::vector<std::string>&) const override {}
    std::optional<std::string> environment (const std::string&) const override { return std::nullopt; }
    bool usesWindowsFolders() const override { return false; }
    std::vector<std::string> otherSystemFolders() const override { return folders; }
};
} // namespace sarnik::test
