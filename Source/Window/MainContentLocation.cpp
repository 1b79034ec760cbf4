// "Change location..." of the folder and project menus: the relocation command
// over the library tab, with its questions and reports shown as dialogs of
// the window.

#include "Window/MainContent.h"

#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
void MainContent::wireLibraryRelocation()
{
    location = std::make_unique<LocationCommand> (libraryTab(), port, controller.shell);
    location->onLibraryChanged = [this] { loadProjectList(); };
    location->onDialog = [this] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm)
    {
        DialogSpec description;
        description.title = dialog.title;
        description.message = dialog.text;
        description.confirmText = dialog.buttons[0];
        description.cancelText = dialog.buttons[1];
        description.escapeCancels = true;
        SarnikDialog::show (this, std::move (description),
                            [onConfirm] (int result)
                            {
                                if (result == 1 && onConfirm)
                                    onConfirm();
                            });
    };
}

void MainContent::chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath)
{
    location->chooseNewLibraryLocation (uid, folderPath);
}

void MainContent::relocateLibrary (const juce::String& uid, const juce::String& folderPath,
                                   const juce::String& chosenPath)
{
    location->relocateLibrary (uid, folderPath, chosenPath);
}
} // namespace sarnik
