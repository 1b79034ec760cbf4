#pragma once

// The main content's settings window: at most one, opened by the gear and by the
// project head's sample folders link, deleted after its close has been handled;
// and what its Samples page asks of the library: the count of projects a change
// of the sample folders concerns, and reading exactly those again.

#include "UI/Views/Settings/SettingsWindow.h"

#include <memory>

namespace sarnik
{
class SettingsOwner;

class SettingsHost
{
public:
    explicit SettingsHost (SettingsOwner& content);
    ~SettingsHost();

    /** Opens the settings window, or brings the open one to the front. */
    void showSettingsWindow();
    /** The settings window at its Samples page. */
    void showSampleFolderSettings();
    /** Gives the open settings window the count of projects a sample folder search reads. */
    void refreshProjectsToReadAgain();
    /** Reads again the projects a change of the sample folders concerns. */
    void searchSampleFoldersAgain();
    /** The pages that show the players' state again, after a play started or stopped. */
    void refreshPlaybackPages();
    /** The open settings window; null when none. */
    SettingsWindow* settingsWindow() const { return settings.get(); }

private:
    void connectPages();
    void closeWindow();
    void closeLater();

    SettingsOwner& content;
    std::unique_ptr<SettingsWindow> settings;
};
} // namespace sarnik
