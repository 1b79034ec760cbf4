/*
 * Declares choosers that return at once and answer through a callback, all of them sharing one
 * launch method and one held dialog.
 */
#pragma once

// The system's own file and folder dialogs behind the platform shell's choosers.

#include "App/Shell/PlatformShell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sarnik
{
class JuceNativeChoosers : public NativeChoosers
{
public:
    void chooseFolders (const juce::String& title, ChooserResult done) override;
    void chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override;
    void chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done) override;
    void chooseFileToOpenIn (const juce::String& title, const juce::String& patterns, const juce::File& startFolder,
                             ChooserResult done) override;
    void chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done) override;
    void chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override;

private:
    // Takes ownership of the chooser; flags are those of juce::FileBrowserComponent.
    void launch (std::unique_ptr<juce::FileChooser> chooser, int flags, ChooserResult done);
    // Set while a dialog is open and emptied shortly after its result was delivered, so the object
    // must outlive the call that opened it.
    std::unique_ptr<juce::FileChooser> open;
};
} // namespace sarnik
