/*
 * Every choose method builds a FileChooser with its own flags and hands it to launch, which opens
 * it without blocking. The chosen files come back later through the caller's callback, as an empty
 * array when the user cancels. One member holds the chooser, so one dialog is kept at a time.
 */
#include "Window/JuceNativeChoosers.h"

namespace sarnik
{
void JuceNativeChoosers::launch (std::unique_ptr<juce::FileChooser> chooser, int flags, ChooserResult done)
{
    // The member keeps the chooser alive after this method returns; a local one would be destroyed
    // while its dialog is still open. A chooser held from before is destroyed here.
    open = std::move (chooser);
    open->launchAsync (flags,
                       [this, done] (const juce::FileChooser& finished)
                       {
                           const auto results = finished.getResults();
                           if (done)
                               done (results);
                           // The reset waits for a later message because this code runs inside the
                           // chooser's own callback, and destroying it here would pull the object
                           // away under its caller.
                           juce::MessageManager::callAsync ([this] { open.reset(); });
                       });
}

void JuceNativeChoosers::chooseFolders (const juce::String& title, ChooserResult done)
{
    // The empty file names no start folder, and the final true asks for the system's own dialog.
    // Several folders can come back in one result.
    launch (std::make_unique<juce::FileChooser> (title, juce::File(), juce::String(), true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories |
                juce::FileBrowserComponent::canSelectMultipleItems,
            std::move (done));
}

void JuceNativeChoosers::chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
{
    launch (std::make_unique<juce::FileChooser> (title, startFolder, juce::String(), true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories |
                juce::FileBrowserComponent::canSelectMultipleItems,
            std::move (done));
}

void JuceNativeChoosers::chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done)
{
    launch (std::make_unique<juce::FileChooser> (title, juce::File(), patterns, true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (done));
}

void JuceNativeChoosers::chooseFileToOpenIn (const juce::String& title, const juce::String& patterns,
                                             const juce::File& startFolder, ChooserResult done)
{
    launch (std::make_unique<juce::FileChooser> (title, startFolder, patterns, true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (done));
}

void JuceNativeChoosers::chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done)
{
    // The proposal supplies both the folder and the suggested file name. The overwrite flag makes
    // the dialog ask before it returns an existing file.
    launch (std::make_unique<juce::FileChooser> (title, proposal, juce::String(), true),
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (done));
}

// Without the multiple selection flag the result holds one folder at most.
void JuceNativeChoosers::chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
{
    launch (std::make_unique<juce::FileChooser> (title, startFolder, juce::String(), true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, std::move (done));
}
} // namespace sarnik
