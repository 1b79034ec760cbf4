// The main content's settings window: at most one, opened by the gear and by the
// project head's sample folders link, deleted after its close has been handled;
// and what its Samples page asks of the library: the count of projects a change
// of the sample folders concerns, and reading exactly those again.

#include "Window/MainContent.h"

#include "Core/Database/AppConfig.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/ImportErrorTexts.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

void MainContent::showSettingsWindow()
{
    if (settings != nullptr)
    {
        settings->refreshPages();
        settings->toFront (true);
        refreshProjectsToReadAgain();
        return;
    }

    settings = std::make_unique<SettingsWindow> (port.appConfig(), controller.shell);
    settings->onSearchSampleFoldersNow = [this] { searchSampleFoldersAgain(); };
    settings->onSampleFoldersChanged = [this]
    {
        refreshProjectsToReadAgain();
        detailView->setHeadOption (!port.sampleFolders().isEmpty());
    };
    // Never deleted inside its own close handler: the next message does it.
    settings->onClose = [safe = juce::Component::SafePointer<MainContent> (this)]
    {
        platform::postToMessageThread (
            [safe]
            {
                if (safe == nullptr)
                    return;
                safe->settings.reset();
                // Without a window manager nothing repaints what the window covered.
                safe->repaint();
            });
    };
    refreshProjectsToReadAgain();
    settings->setVisible (true);
    settings->toFront (true);
    log ("Settings | window opened");
}

void MainContent::showSampleFolderSettings()
{
    showSettingsWindow();
    if (settings != nullptr)
        settings->showSamplesPage();
}

void MainContent::refreshProjectsToReadAgain()
{
    if (settings == nullptr)
        return;
    std::optional<int> count;
    if (auto* reader = port.reader())
    {
        juce::StringArray paths;
        if (queryAvailableProjectPaths (*reader, !port.sampleFolders().isEmpty(), paths).isEmpty())
            count = paths.size();
    }
    settings->setProjectsToReadAgain (count, !libraryTab().readingActive());
}

void MainContent::searchSampleFoldersAgain()
{
    auto* reader = port.reader();
    if (reader == nullptr)
    {
        log ("Sample folders | projects to search again not readable | database not open");
        return;
    }
    juce::StringArray paths;
    if (const auto error = queryAvailableProjectPaths (*reader, !port.sampleFolders().isEmpty(), paths);
        error.isNotEmpty())
    {
        log ("Sample folders | projects to search again not readable | " + error);
        return;
    }
    log ("Sample folders | search now | " + juce::String (paths.size()) + " projects");
    if (!paths.isEmpty())
        libraryTab().startFolderScan ({}, true, false, paths, {});
}
} // namespace sarnik
