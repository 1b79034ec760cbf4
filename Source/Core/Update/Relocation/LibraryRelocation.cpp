/*
 * Changes the stored paths of one project or a whole library folder to a place the user picks.
 * chooseNewLibraryLocation opens the chooser, relocateLibrary checks the answer against the disk
 * and queues a database write, and finishLibraryRelocation reloads the list, starts a scan and
 * reports. An empty uid means the whole folder, any other uid only that project. Each hook is
 * tested before it is called, so an unset one skips its step. Callbacks that use the object hold a
 * weak pointer to alive and do nothing once it has expired.
 */
#include "Core/Update/Relocation/LibraryRelocation.h"

#include "Core/Platform/PathRebase.h"
#include "Core/Platform/ReadableNumbers.h"
#include "Core/Readers/Common/PackageProbes.h"

namespace sarnik
{
namespace
{
/** The new path holds a stored project: a package folder for Logic Pro and GarageBand, else a file. */
bool projectExistsAt (const juce::String& path)
{
    // A rebased foreign path ("\Volumes\...") is no file of this system.
    if (!juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    // These two are folders on disk, for which existsAsFile would give false.
    if (file.hasFileExtension (".logicx;.band"))
        return isProjectPackage (file);
    return file.existsAsFile();
}
} // namespace

LibraryRelocation::LibraryRelocation (Hooks hooksToUse) : hooks (std::move (hooksToUse)) {}

// Destroying the object releases alive, which is how callbacks still held elsewhere learn that it
// is gone. expired() locks nothing, so those callbacks must run on the thread that destroys the
// object.
LibraryRelocation::~LibraryRelocation() = default;

// None for a path that is not absolute on this system, such as one stored on another platform;
// callers then act as if no file were known.
std::optional<juce::File> LibraryRelocation::fileOf (const juce::String& storedPath)
{
    if (!juce::File::isAbsolutePath (storedPath))
        return std::nullopt;
    return juce::File (storedPath);
}

// True only with no library read running or queued and no write pending; an unset hook counts as
// idle. The relocation methods below do not ask this themselves.
bool LibraryRelocation::canChangeLibrary() const
{
    if (hooks.libraryReadRunning && hooks.libraryReadRunning())
        return false;
    if (hooks.queuedLibraryReads && hooks.queuedLibraryReads() > 0)
        return false;
    return !(hooks.pendingWrites && hooks.pendingWrites() > 0);
}

// Climbs until a folder exists: for "/a/b/c" with only "/a" on disk it gives "/a". The root is its
// own parent, which ends the loop, and the fallback is for a climb that finds no folder.
juce::File LibraryRelocation::nearestExistingFolder (const juce::File& file, const juce::File& fallback)
{
    auto folder = file;
    while (folder != juce::File() && !folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder.isDirectory() ? folder : fallback;
}

void LibraryRelocation::chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath)
{
    std::optional<juce::File> file;
    // A uid without a stored path leaves the file unset, and the method returns without opening a
    // chooser.
    if (uid.isNotEmpty())
    {
        if (const auto entry = projectPathByUid.find (uid); entry != projectPathByUid.end())
            file = fileOf (entry->second);
    }
    else
    {
        file = fileOf (folderPath);
    }
    if (!file || !hooks.chooseFolder)
        return;

    // A project starts beside the folder that holds it, a library folder beside itself.
    const auto start = uid.isNotEmpty() ? file->getParentDirectory().getParentDirectory() : file->getParentDirectory();

    // The chooser held before is replaced; an answer it still gives does not count.
    const int generation = ++chooserGeneration;
    std::weak_ptr<int> living = alive;
    hooks.chooseFolder (TRANS ("Choose the new location"), nearestExistingFolder (start),
                        [this, living, generation, uid, folderPath] (const juce::File& chosen)
                        {
                            // The expiry test must come first, because reading chooserGeneration
                            // goes through this.
                            if (living.expired() || generation != chooserGeneration)
                                return;
                            // An empty file is an answer without a choice and changes nothing.
                            if (chosen != juce::File() && chosen.isDirectory())
                                relocateLibrary (uid, folderPath, chosen.getFullPathName());
                        });
}

void LibraryRelocation::relocateLibrary (const juce::String& uid, const juce::String& folderPath,
                                         const juce::String& chosenPath)
{
    std::optional<juce::File> projectFile;
    if (uid.isNotEmpty())
        if (const auto entry = projectPathByUid.find (uid); entry != projectPathByUid.end())
            projectFile = fileOf (entry->second);

    // For one project the old root is the folder that holds it, so the chosen folder must hold the
    // project directly: "/Old/Tune/tune.x" with "/New/Tune" chosen is looked for at
    // "/New/Tune/tune.x".
    juce::String oldRoot = folderPath;
    if (uid.isNotEmpty())
        oldRoot = projectFile ? projectFile->getParentDirectory().getFullPathName() : juce::String();
    const auto& newRoot = chosenPath;

    // Without an old root there is nothing to move from, and with equal roots nothing would
    // change.
    if (oldRoot.isEmpty() || oldRoot == newRoot)
    {
        showNotFound (uid, folderPath, chosenPath, projectFile.value_or (juce::File()));
        return;
    }

    // Candidates are the projects whose paths would move, found are those that exist at their new
    // path. With 5 candidates and 3 found the change goes ahead and the report says 3 of 5.
    int candidates = 0;
    int found = 0;
    for (const auto& [entryUid, storedPath] : projectPathByUid)
    {
        if (uid.isNotEmpty() && entryUid != uid)
            continue;
        // Removed projects are not looked for; the job still moves their paths with the rest.
        if (projectIdByUid.count (entryUid) == 0)
            continue;
        const auto moved = platform::rebasePath (storedPath, oldRoot, newRoot);
        if (!moved)
            continue;
        ++candidates;
        if (projectExistsAt (*moved))
            ++found;
    }

    // One project found is enough to go on; with none the database is not touched.
    if (found == 0)
    {
        showNotFound (uid, folderPath, chosenPath, projectFile.value_or (juce::File()));
        return;
    }

    if (!hooks.enqueueWrite)
        return;

    // Everything the report needs is copied now, since the write ends later. The result is shared:
    // the job fills it and finishLibraryRelocation reads it.
    Finish finish;
    finish.oldRoot = oldRoot;
    finish.newRoot = newRoot;
    finish.uid = uid;
    // Stays empty for a whole folder; the job gets it as onlyPath.
    finish.projectFilePath = projectFile ? projectFile->getFullPathName() : juce::String();
    finish.result = std::make_shared<ProjectRelocate::Result>();
    finish.found = found;
    finish.candidates = candidates;

    std::weak_ptr<int> living = alive;
    // The job captures values and not this, so it can run after the object is gone; only the
    // completion, which needs the object, tests for that.
    hooks.enqueueWrite (
        [oldRoot, newRoot, onlyPath = finish.projectFilePath, result = finish.result] (SarnikDatabase& db)
        { return applyLibraryRelocation (db, oldRoot, newRoot, onlyPath, *result); },
        [this, living, finish] (bool ok, const juce::String& error)
        {
            if (!living.expired())
                finishLibraryRelocation (ok, error, finish);
        },
        WriteJob::userData, false);
}

// Reached when the roots give nothing to move or no project is found. The dialog's action opens
// the chooser again with the same uid and folder, so the user can go round until a choice fits.
void LibraryRelocation::showNotFound (const juce::String& uid, const juce::String& folderPath,
                                      const juce::String& chosenPath, const juce::File& projectFile)
{
    if (!hooks.showDialog)
        return;
    Dialog dialog;
    if (uid.isNotEmpty())
    {
        dialog.title = TRANS ("Project not found there");
        // The name is put in after the translation, so the lookup uses the fixed text.
        dialog.text = TRANS ("Sarnik did not find \"NAME\" in the chosen folder. Nothing was changed.")
                          .replace ("NAME", projectFile.getFileName());
    }
    else
    {
        dialog.title = TRANS ("Projects not found there");
        dialog.text =
            TRANS ("Sarnik did not find any project of this folder in the chosen folder. Nothing was changed.");
    }
    dialog.text << "\n\n" << TRANS ("Chosen: PATH").replace ("PATH", chosenPath);
    dialog.buttons = {TRANS ("Choose another folder..."), TRANS ("Cancel")};

    std::weak_ptr<int> living = alive;
    hooks.showDialog (dialog,
                      [this, living, uid, folderPath]
                      {
                          if (!living.expired())
                              chooseNewLibraryLocation (uid, folderPath);
                      });
}

void LibraryRelocation::showReport (const juce::String& title, const juce::String& text, const Finish& finish)
{
    if (!hooks.showDialog)
        return;
    Dialog dialog;
    dialog.title = title;
    dialog.text = text + "\n\n" + TRANS ("Old: PATH").replace ("PATH", finish.oldRoot) + "\n" +
                  TRANS ("New: PATH").replace ("PATH", finish.newRoot);
    dialog.buttons = {TRANS ("OK")};
    // No action is passed, as nothing follows a report.
    hooks.showDialog (dialog, nullptr);
}

// The outcomes are tested in order: a failed write, nested folders, conflicts, then success. The
// first three return before the library is reloaded. A nested or conflicting move arrives with ok
// true, so ok alone does not mean that the paths changed.
void LibraryRelocation::finishLibraryRelocation (bool ok, const juce::String& error, const Finish& finish)
{
    const auto& result = *finish.result;
    if (!ok)
    {
        juce::Logger::writeToLog ("Location | could not be changed | " + error);
        showReport (TRANS ("Location not changed"), TRANS ("The database could not be written. Nothing was changed."),
                    finish);
        return;
    }
    if (result.nested)
    {
        showReport (TRANS ("Location not changed"),
                    TRANS ("The new folder lies inside the old one, or the other way round. Nothing was changed."),
                    finish);
        return;
    }
    if (result.conflicts > 0)
    {
        showReport (TRANS ("Location not changed"),
                    result.conflicts == 1
                        ? TRANS ("1 project or folder is already in the library at the new location. Nothing was changed.")
                        : TRANS ("COUNT projects or folders are already in the library at the new location. Nothing was "
                                 "changed.")
                              .replace ("COUNT", readableCount (result.conflicts)),
                    finish);
        return;
    }

    if (hooks.markLibraryChanged)
        hooks.markLibraryChanged();
    if (hooks.loadProjectList)
        hooks.loadProjectList();
    if (hooks.startFolderScan)
    {
        const juce::File newRoot (finish.newRoot);
        // For one project only its own file at the new place is read, not its neighbours:
        // "/Old/tune.x" moved to "/New" gives "/New/tune.x".
        const auto readRoot =
            finish.uid.isEmpty() ? newRoot : newRoot.getChildFile (juce::File (finish.projectFilePath).getFileName());
        hooks.startFolderScan (readRoot, true, false);
    }
    // The wording follows the candidates, not the projects found. With one candidate the text has
    // no TOTAL, so the second replacement changes nothing, and FOUND is 1 because relocateLibrary
    // stops at 0.
    const bool one = finish.candidates == 1;
    showReport (TRANS ("Location changed"),
                (one ? TRANS ("FOUND of 1 project found at the new location.")
                     : TRANS ("FOUND of TOTAL projects found at the new location."))
                        .replace ("FOUND", readableCount (finish.found))
                        .replace ("TOTAL", readableCount (finish.candidates)) +
                    "\n"
                    + (one ? TRANS ("The project is being read again from the new location.")
                           : TRANS ("The projects are being read again from the new location.")),
                finish);
}

} // namespace sarnik
