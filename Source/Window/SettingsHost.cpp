/*
 * Makes the settings window on demand, connects its pages to the content, the players and the
 * library, and deletes it once it is closed. At most one window exists, and a null settings
 * pointer means that none is open. Closing, by the window itself or by the start of the tour, goes
 * through a posted message to closeWindow. While the window is open, changes of the clip player
 * and of the sample folders refresh what it shows; the same refreshes do nothing without a window.
 */
#include "Window/SettingsHost.h"

#include "App/Content/MainContentController.h"
#include "App/Update/UpdateAddresses.h"
#include "Audio/AudioSetup.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsOwner.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// The choice is stored as "1" or "0", and any value but "1" reads as off. Another key text here
// would leave choices already stored unread.
const char* const sampleNamesKey = "dna_summary.sample_names";
} // namespace

SettingsHost::SettingsHost (SettingsOwner& owner) : content (owner) {}

SettingsHost::~SettingsHost()
{
    // The players outlive this host and stop later.
    if (auto* playback = content.playbackIfMade())
        playback->onClipPlayerChanged = nullptr;
    settings.reset();
}

void SettingsHost::showSettingsWindow()
{
    // A window already open keeps its handlers and is only brought up to date: its pages are
    // refreshed and the projects counted again, as both may have changed since it was opened.
    if (settings != nullptr)
    {
        settings->refreshPages();
        settings->toFront (true);
        refreshProjectsToReadAgain();
        return;
    }

    auto& appConfig = content.libraryPort().appConfig();
    auto& players = content.playback().players();
    const auto addresses = composeServiceAddresses (appConfig.read (downloadFolderAddressKey),
                                                    appConfig.read (productPageAddressKey),
                                                    appConfig.read (privacyPageAddressKey));
    settings = std::make_unique<SettingsWindow> (SettingsServices {appConfig, content.logic().shell, players.setup,
                                                                   players.target, players.clips,
                                                                   content.libraryStore().dataFolder(),
                                                                   builtInSynthAvailable(), addresses.privacyPage});
    content.connectSettingsCommands (*settings);
    connectPages();
    settings->onSearchSampleFoldersNow = [this] { searchSampleFoldersAgain(); };
    settings->onSampleFoldersChanged = [this]
    {
        refreshProjectsToReadAgain();
        content.projectDetailView().setHeadOption (!content.libraryPort().sampleFolders().isEmpty());
    };
    // Never deleted inside its own close handler: the next message does it.
    settings->onClose = [this] { closeLater(); };
    // Has to follow the creation of the window, because it returns at once while settings is null.
    refreshProjectsToReadAgain();
    settings->setTooltipsShown (content.hasTooltipWindow());
    settings->setVisible (true);
    settings->toFront (true);
    log ("Settings | window opened");
}

void SettingsHost::connectPages()
{
    auto& window = *settings;
    window.onTooltipsChanged = [this] (bool on) { content.setTooltipsEnabled (on); };
    window.onSearchWhileTypingChanged = [this] (bool on) { content.setSearchWhileTyping (on); };
    window.onMotionChanged = [this] (bool waves, bool notes) { content.setMotion (waves, notes); };
    window.onPlaybackSettingsChanged = [this]
    {
        // The clip player's error is cleared first, so that the refreshed pages are drawn after it
        // is gone.
        content.playback().players().clips.clearError();
        refreshPlaybackPages();
    };
    // This handler sits on the playback, not on the window, and stays there after the window
    // closes; refreshPlaybackPages therefore tests for a window. The destructor takes it off.
    content.playback().onClipPlayerChanged = [this] { refreshPlaybackPages(); };
    window.onVolumeChanged = [this] { content.showSynthVolume(); };
    window.onStartTour = [this]
    {
        // Hidden at once, since the deletion waits for a later message and the window would
        // otherwise still stand there as the tour starts.
        settings->setVisible (false);
        closeLater();
        content.startTour();
    };
    window.onFactoryResetRequested = []
    {
        // The reset does not happen here: the app is asked to quit, and a pending reset is run
        // early in the next start, before the library is opened.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    window.setSampleNamesForDna (content.libraryPort().read (sampleNamesKey) == "1");
    window.onSampleNamesChanged = [this] (bool on)
    {
        content.libraryPort().write (sampleNamesKey, on ? "1" : "0");
        if (settings != nullptr)
            settings->setSampleNamesForDna (on);
    };
    window.setTourEnabled (!content.libraryTab().readingActive());
    content.usageReport().connectUsageSettings (window);
}

void SettingsHost::refreshPlaybackPages()
{
    if (settings != nullptr)
        settings->refreshPages();
}

void SettingsHost::closeLater()
{
    // The content may be gone by the time the message runs, so the weak pointer to its component
    // is tested before this is touched. Two closes in a row do no harm: the second finds settings
    // already null, and resetting it again changes nothing.
    platform::postToMessageThread (
        [this, safe = juce::Component::SafePointer<juce::Component> (&content.contentComponent())]
        {
            if (safe != nullptr)
                closeWindow();
        });
}

void SettingsHost::closeWindow()
{
    settings.reset();
    // Without a window manager nothing repaints what the window covered.
    content.contentComponent().repaint();
    content.takeBackFocus();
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
    // Left empty when the database is not open or the query returns an error text, which keeps
    // "not known" apart from a count of 0, the answer when the query succeeds and finds no
    // project.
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
    // The query fills paths and returns an error text, empty on success. It runs anew on each
    // search instead of using the count shown in the window, which may be out of date.
    if (const auto error =
            queryAvailableProjectPaths (*reader, !content.libraryPort().sampleFolders().isEmpty(), paths);
        error.isNotEmpty())
    {
        log ("Sample folders | projects to search again not readable | " + error);
        return;
    }
    log ("Sample folders | search now | " + juce::String (paths.size()) + " projects");
    // With no project found nothing is started, though the line above still logs the search with 0
    // projects.
    if (!paths.isEmpty())
        content.libraryTab().startFolderScan ({}, true, false, paths, {});
}
} // namespace sarnik
