/*
 * Connects the relocation command to the library tab, the writer and the folder chooser by filling
 * its hooks once, in the constructor. The two entry points load the command's project maps and
 * then pass the call on; the command works back through the hooks to ask for a folder, show a
 * dialog, queue a write or start a scan. Answers from a chooser or dialog come later, so they
 * check that this object still exists before they touch it.
 */
#include "App/Content/Library/LocationCommand.h"

namespace sarnik
{
LocationCommand::LocationCommand (LibraryTabController& t, LibraryPort& l, NativeChoosers& c)
    : tab (t), library (l), choosers (c)
{
    std::weak_ptr<bool> weak = alive;
    LibraryRelocation::Hooks hooks;
    hooks.chooseFolder = [this, weak] (const juce::String& title, const juce::File& start,
                                       std::function<void (const juce::File&)> answer)
    {
        choosers.chooseFolderIn (title, start,
                                 [this, weak, answer] (const juce::Array<juce::File>& chosen)
                                 {
                                     // The chooser may answer after this object is gone; the check
                                     // has to come before takeProjects, which uses members.
                                     if (weak.expired())
                                         return;
                                     takeProjects();
                                     // An empty selection is passed on as an empty File, so the
                                     // command gets an answer either way.
                                     answer (chosen.isEmpty() ? juce::File() : chosen.getFirst());
                                 });
    };
    hooks.showDialog = [this, weak] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm)
    {
        if (!onDialog)
            return;
        std::function<void()> confirmed;
        // Wrapped only when set: a lambda around an empty function would itself be non-empty, and
        // the window could no longer tell a plain message from a question.
        if (onConfirm)
            confirmed = [this, weak, onConfirm]
            {
                if (weak.expired())
                    return;
                takeProjects();
                onConfirm();
            };
        onDialog (dialog, std::move (confirmed));
    };
    hooks.enqueueWrite = [this] (WriteJob::Work work, WriteJob::Done done, int, bool statistics)
    {
        // Without a writer the change is reported as not made, never left unanswered.
        if (!library.enqueueUserDataJob (std::move (work), done, statistics) && done)
            done (false, "no writer for the library");
    };
    hooks.pendingWrites = [this] { return library.pendingWrites(); };
    hooks.libraryReadRunning = [this] { return tab.isScanning(); };
    hooks.queuedLibraryReads = [this] { return tab.waitingRequests(); };
    hooks.loadProjectList = [this]
    {
        if (onLibraryChanged)
            onLibraryChanged();
    };
    hooks.startFolderScan = [this] (const juce::File& root, bool readUnchanged, bool readRemoved)
    { tab.startFolderScan (root, readUnchanged, readRemoved, {}, {}); };
    command = std::make_unique<LibraryRelocation> (std::move (hooks));
}

// Members are destroyed in reverse order, so alive goes first and the weak pointers expire before
// command is destroyed.
LocationCommand::~LocationCommand() = default;

void LocationCommand::takeProjects()
{
    auto& paths = command->projectPathByUid;
    auto& ids = command->projectIdByUid;
    // Cleared first, because emplace does not overwrite: an old path would otherwise survive a
    // newer list load.
    paths.clear();
    ids.clear();
    for (const auto& [uid, path] : tab.uidToPath())
        paths.emplace (uid, path);
    for (const auto& [uid, id] : tab.uidToId())
        ids.emplace (uid, id);
}

void LocationCommand::chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath)
{
    takeProjects();
    command->chooseNewLibraryLocation (uid, folderPath);
}

void LocationCommand::relocateLibrary (const juce::String& uid, const juce::String& folderPath,
                                       const juce::String& chosenPath)
{
    takeProjects();
    command->relocateLibrary (uid, folderPath, chosenPath);
}
} // namespace sarnik
