#include "Window/SettingsHost.h"

#include "Core/Database/AppConfig.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Window/MainContent.h"
#include "Window/MainContentCommands.h"
#include "Window/ProjectHost.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

SettingsHost::SettingsHost (MainContent& owner) : content (owner) {}

SettingsHost::~SettingsHost() = default;

void SettingsHost::showSettingsWindow()
{
    if (settings != nullptr)
    {
        settings->refreshPages();
        settings->toFront (true);
        refreshProjectsToReadAgain();
        return;
    }

    settings = std::make_unique<SettingsWindow> (content.libraryPort().appConfig(), content.logic().shell);
    if (auto* commands = content.commands())
        commands->connectSettingsWindow (*settings);
    settings->onSearchSampleFoldersNow = [this] { searchSampleFoldersAgain(); };
    settings->onSampleFoldersChanged = [this]
    {
        refreshProjectsToReadAgain();
        content.projectDetailView().setHeadOption (!content.libraryPort().sampleFolders().isEmpty());
    };
    // Never deleted inside its own close handler: the next message does it.
    settings->onClose = [safe = juce::Component::SafePointer<MainContent> (&content)]
    {
        platform::postToMessageThread (
            [safe]
            {
                if (safe != nullptr)
                    safe->settings().closeWindow();
            });
    };
    refreshProjectsToReadAgain();
    settings->setVisible (true);
    settings->toFront (true);
    log ("Settings | window opened");
}

void SettingsHost::closeWindow()
{
    settings.reset();
    // Without a window manager nothing repaints what the window covered.
    content.repaint();
}

void SettingsHost::showSampleFolderSettings()
{
    showSettingsWindow();
    if (settings != nullptr)
        settings->showSamplesPage();
}

void SettingsHost::refreshProjectsToReadAgain()
{
    if (settings == nullptr)
        return;
    std::optional<int> count;
    if (auto* reader = content.libraryPort().reader())
    {
        juce::StringArray paths;
        if (queryAvailableProjectPaths (*reader, !content.libraryPort().sampleFolders().isEmpty(), paths).isEmpty())
            count = paths.size();
    }
    settings->setProjectsToReadAgain (count, !content.libraryTab().readingActive());
}

void SettingsHost::searchSampleFoldersAgain()
{
    auto* reader = content.libraryPort().reader();
    if (reader == nullptr)
    {
        log ("Sample folders | projects to search again not readable | database not open");
        return;
    }
    juce::StringArray paths;
    if (const auto error =
            queryAvailableProjectPaths (*reader, !content.libraryPort().sampleFolders().isEmpty(), paths);
        error.isNotEmpty())
    {
        log ("Sample folders | projects to search again not readable | " + error);
        return;
    }
    log ("Sample folders | search now | " + juce::String (paths.size()) + " projects");
    if (!paths.isEmpty())
        content.libraryTab().startFolderScan ({}, true, false, paths, {});
}
} // namespace sarnik
