/*
 * Points the user to files through the system's file browser or default program, and falls back to
 * a dialog naming the place when the platform reports an error. Lists of paths go through a
 * FileRevealer, with a menu in between when there are several, while single files go straight to
 * the PlatformShell. Both routes take an empty error text as success and log any other before the
 * dialog or the caller's callback gets its turn.
 */
#include "Window/FileReveal.h"

#include "Core/Platform/FileBrowserLabel.h"
#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
void revealOne (const juce::String& path, FileRevealer& revealer, const std::function<void (const juce::File&)>& notShown)
{
    // A relative text names no place; the framework would take it from wherever the process runs.
    if (! juce::File::isAbsolutePath (path))
    {
        juce::Logger::writeToLog ("File | could not be shown | not a full path: " + path);
        return;
    }
    const juce::File file (path);
    // A file that is gone is replaced by its parent folder, so a deleted /a/b.mid shows /a. Only
    // that one level is tried, and notShown still gets the original path.
    const auto error = revealer.showInFileBrowser (file.exists() ? file : file.getParentDirectory());
    if (error.isEmpty())
        return;
    juce::Logger::writeToLog ("File | could not be shown | " + error);
    if (notShown)
        notShown (file);
}
} // namespace

juce::String SystemFileRevealer::showInFileBrowser (const juce::File& file)
{
    return shell.revealInFileBrowser (file);
}

void SystemFileRevealer::showMenu (juce::PopupMenu menu, std::function<void (int)> chosen)
{
    // The call returns before the user picks. JUCE reports 0 for a dismissed menu, and the weak
    // pointer expires with this revealer, so a late result is dropped instead of reaching chosen.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [guard = std::weak_ptr<int> (alive), chosen = std::move (chosen)] (int result)
                        {
                            if (result != 0 && ! guard.expired() && chosen)
                                chosen (result);
                        });
}

void revealFiles (const juce::StringArray& paths, FileRevealer& revealer, std::function<void (const juce::File&)> notShown)
{
    if (paths.size() == 1)
    {
        revealOne (paths[0], revealer, notShown);
        return;
    }
    // No files, nothing to pick from.
    if (paths.isEmpty())
        return;
    juce::PopupMenu menu;
    // Ids start at 1 because 0 means no choice; id 2 therefore stands for paths[1] in the callback
    // below.
    for (int i = 0; i < paths.size(); ++i)
        menu.addItem (i + 1, paths[i], true);
    // The callback outlives this call, so it holds its own copy of the paths but only a reference
    // to the revealer.
    revealer.showMenu (menu, [paths, &revealer, notShown = std::move (notShown)] (int id)
    {
        if (id >= 1 && id <= paths.size())
            revealOne (paths[id - 1], revealer, notShown);
    });
}

void revealFilesOrSayWhere (const juce::StringArray& paths, FileRevealer& revealer, juce::Component* anchor)
{
    // The menu's pick comes later: the anchor may be gone by then.
    revealFiles (paths, revealer,
                 [safe = juce::Component::SafePointer<juce::Component> (anchor)] (const juce::File& file)
                 { showNotOpened (safe.getComponent(), revealInFileBrowserLabel(), file.getFullPathName()); });
}
void showNotOpened (juce::Component* anchor, const juce::String& title, const juce::String& place)
{
    // A null anchor is expected here: the SafePointer in revealFilesOrSayWhere yields one when the
    // component was deleted while the menu was open.
    if (anchor == nullptr || place.isEmpty())
        return;
    DialogSetup notice;
    notice.title = title;
    notice.message = notOpenedText (place);
    notice.confirmText = TRANS ("Close");
    notice.escapeCancels = true;
    SarnikDialog::show (anchor, std::move (notice), [] (int) {});
}

void revealOrSayWhere (PlatformShell& shell, juce::Component* anchor, const juce::File& file)
{
    // The file is passed on as it is, without the step to the parent folder that revealOne takes.
    const auto error = shell.revealInFileBrowser (file);
    if (error.isEmpty())
        return;
    juce::Logger::writeToLog ("File | could not be shown | " + error);
    showNotOpened (anchor, revealInFileBrowserLabel(), file.getFullPathName());
}

void openOrSayWhere (PlatformShell& shell, juce::Component* anchor, const juce::File& file, const juce::String& title)
{
    // Without a program for the file the click would change nothing on screen.
    const auto error = shell.openWithDefaultApp (file);
    if (error.isEmpty())
        return;
    juce::Logger::writeToLog ("File | not opened | " + error);
    showNotOpened (anchor, title, file.getFullPathName());
}
} // namespace sarnik
