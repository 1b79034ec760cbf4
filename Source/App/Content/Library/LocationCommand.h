#pragma once

// "Change location..." of the library tab's menus, headless: the relocation
// command of the library update given the library tab's projects, its reads,
// the writer and the folder chooser. The window shows the dialogs it asks for.
// The projects are taken from the tab's last list load whenever the command
// starts or a chooser or dialog answers, so a list read meanwhile counts.

#include "App/Content/Library/LibraryTabController.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Update/Relocation/LibraryRelocation.h"

#include <functional>
#include <memory>

namespace sarnik
{
class LocationCommand
{
public:
    LocationCommand (LibraryTabController& tab, LibraryPort& library, NativeChoosers& choosers);
    ~LocationCommand();

    /** Shows a dialog; onConfirm (null for one with only "OK") runs on its first button. */
    std::function<void (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm)> onDialog;
    /** The paths were changed: the main content reloads the project list. */
    std::function<void()> onLibraryChanged;

    /** Opens the folder chooser for a project (uid) or a library folder (folderPath). */
    void chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath);
    /** Matches the projects under the chosen folder and queues the job, or says why not. */
    void relocateLibrary (const juce::String& uid, const juce::String& folderPath, const juce::String& chosenPath);

    LibraryRelocation& relocation() { return *command; }

private:
    /** The relocation's project maps from the tab's last list load. */
    void takeProjects();

    LibraryTabController& tab;
    LibraryPort& library;
    NativeChoosers& choosers;
    std::unique_ptr<LibraryRelocation> command;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace sarnik
