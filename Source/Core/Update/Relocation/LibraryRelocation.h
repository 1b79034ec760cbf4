#pragma once

// "Change location..." for a library folder or one project that the user moved
// on disk: the test that enables the command, the choice of the new folder,
// the matching of the stored projects under it, the relocation job handed to
// the writer thread and the report afterwards, which also starts a read of the
// projects from their new place. Nothing on disk is moved or changed.
//
// Everything here runs on the message thread except the job's work. What the
// window shows or asks (the folder chooser, the dialogs) and what the main
// content does afterwards come in as hooks, so the logic runs headless.

#include "Core/Database/WriteQueue.h"
#include "Core/Update/Relocation/RelocationUpdates.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace sarnik
{

class LibraryRelocation
{
public:
    /** A dialog to show: title, text and the button captions, the confirming one first. */
    struct Dialog
    {
        juce::String title;
        juce::String text;
        juce::StringArray buttons;
    };

    struct Hooks
    {
        /** Opens a folder chooser (title, start folder) that answers later with the chosen
            folder, or with a non-existing file when the user cancelled. */
        std::function<void (const juce::String& title, const juce::File& startFolder,
                            std::function<void (const juce::File& chosen)> answer)>
            chooseFolder;
        /** Shows a dialog; onConfirm (null for a dialog with only "OK") runs when the
            first button is pressed. */
        std::function<void (const Dialog& dialog, std::function<void()> onConfirm)> showDialog;
        /** Queues a writer job, as WriteQueue::enqueue does. */
        std::function<void (WriteJob::Work work, WriteJob::Done done, int kind, bool statisticsRelevant)> enqueueWrite;
        /** Writer jobs queued and not yet started (WriteQueue::pendingCount). */
        std::function<int()> pendingWrites;
        /** A library read runs. */
        std::function<bool()> libraryReadRunning;
        /** Library reads waiting in the queue of read requests. */
        std::function<int()> queuedLibraryReads;
        std::function<void()> markLibraryChanged;
        std::function<void()> loadProjectList;
        /** Starts a library read of a folder or one project file. */
        std::function<void (const juce::File& root, bool forceRead, bool includeRemoved)> startFolderScan;
    };

    explicit LibraryRelocation (Hooks hooks);
    ~LibraryRelocation();

    /** Project uid to stored path for every project of the library, removed ones
        included; filled by each load of the project list. */
    std::map<juce::String, juce::String> projectPathByUid;
    /** Project uid to id for the projects that are not removed. */
    std::map<juce::String, juce::int64> projectIdByUid;

    /** False while a library read runs or waits, or while writer jobs wait to start. */
    bool canChangeLibrary() const;

    /** Opens the folder chooser for a project (uid) or a library folder (folderPath);
        a chooser opened before is replaced and its answer no longer counts. */
    void chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath);

    /** Matches the stored projects under the chosen folder and queues the relocation
        job, or explains in a dialog why nothing was done. */
    void relocateLibrary (const juce::String& uid, const juce::String& folderPath, const juce::String& chosenPath);

    /** The file itself when it is an existing folder, else its nearest existing
        ancestor; the fallback (the user's Music folder) when there is none. */
    static juce::File nearestExistingFolder (
        const juce::File& file,
        const juce::File& fallback = juce::File::getSpecialLocation (juce::File::userMusicDirectory));

private:
    /** What the job's completion needs to report. */
    struct Finish
    {
        juce::String oldRoot;
        juce::String newRoot;
        juce::String uid;
        juce::String projectFilePath;
        std::shared_ptr<ProjectRelocate::Result> result;
        int found = 0;
        int candidates = 0;
    };

    void finishLibraryRelocation (bool ok, const juce::String& error, const Finish& finish);
    void showNotFound (const juce::String& uid, const juce::String& folderPath, const juce::String& chosenPath,
                       const juce::File& projectFile);
    void showReport (const juce::String& title, const juce::String& text, const Finish& finish);
    /** The stored path as a file, when it is a path of this system. */
    static std::optional<juce::File> fileOf (const juce::String& storedPath);

    Hooks hooks;
    int chooserGeneration = 0;
    // Expires with the object; answers and completions that arrive later do nothing.
    std::shared_ptr<int> alive = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (LibraryRelocation)
};

} // namespace sarnik
