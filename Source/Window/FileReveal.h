#pragma once

// Showing files to the user in the system's file browser: one file directly,
// several through a menu to pick one from. The browser and the menu are
// platform calls behind a small layer; tests put a recording one in its place.

#include "App/ProjectView/SystemOpener.h"
#include "App/Shell/PlatformShell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;
    /** Shows the file or folder selected in the file browser; the error text, empty on success. */
    virtual juce::String showInFileBrowser (const juce::File& file) = 0;
    /** Shows the menu; chosen gets the picked item's id, and is never called when the menu closes
        without a choice or the layer is gone by then. */
    virtual void showMenu (juce::PopupMenu menu, std::function<void (int)> chosen) = 0;
};

/** The platform shell's file browser and a pop-up menu at the mouse. */
class SystemFileRevealer : public FileRevealer
{
public:
    explicit SystemFileRevealer (PlatformShell& platformShell) : shell (platformShell) {}
    juce::String showInFileBrowser (const juce::File& file) override;
    void showMenu (juce::PopupMenu menu, std::function<void (int)> chosen) override;

private:
    PlatformShell& shell;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};

/** Opens written files through the platform shell, which starts the opener with an
    argument vector, never through a shell. */
class ShellSystemOpener final : public SystemOpener
{
public:
    explicit ShellSystemOpener (PlatformShell& platformShell) : shell (platformShell) {}
    bool openWithSystem (const juce::File& file) override
    {
        const auto error = shell.openWithDefaultApp (file);
        if (error.isNotEmpty())
            juce::Logger::writeToLog ("Open file | " + error);
        return error.isEmpty();
    }

private:
    PlatformShell& shell;
};

class RecordingFileRevealer : public FileRevealer
{
public:
    juce::String showInFileBrowser (const juce::File& file) override
    {
        shown.push_back (file);
        return failure;
    }

    void showMenu (juce::PopupMenu menu, std::function<void (int)> chosen) override
    {
        menus.push_back (std::move (menu));
        pick = std::move (chosen);
    }

    std::vector<juce::File> shown;
    std::vector<juce::PopupMenu> menus;
    /** The last menu's answer; call it with an item id to pick that item. */
    std::function<void (int)> pick;
    /** What showInFileBrowser returns. */
    juce::String failure;
};

/** One path is shown selected in the file browser (its folder when it no longer exists);
    several are offered in a menu numbered 1, 2, 3 in their order, and the picked one is
    shown that way. The revealer must outlive the menu. Failures are logged, and notShown,
    when set, gets the file the browser did not show. */
void revealFiles (const juce::StringArray& paths, FileRevealer& revealer,
                  std::function<void (const juce::File&)> notShown = {});
/** revealFiles; a file the browser did not show gets the notice over the anchor that says
    where it is, as revealOrSayWhere gives. */
void revealFilesOrSayWhere (const juce::StringArray& paths, FileRevealer& revealer, juce::Component* anchor);
/** Says that the system opened nothing for the click, with the place where the user finds it;
    an empty place says nothing. */
void showNotOpened (juce::Component* anchor, const juce::String& title, const juce::String& place);
/** Shows the file or folder in the file browser; when the system shows nothing, the notice over
    the anchor says so and where it is. */
void revealOrSayWhere (PlatformShell& shell, juce::Component* anchor, const juce::File& file);
/** Opens the file with the system's program for it; when none opens it, the notice titled as the
    command says so and where it is. */
void openOrSayWhere (PlatformShell& shell, juce::Component* anchor, const juce::File& file, const juce::String& title);

} // namespace sarnik
