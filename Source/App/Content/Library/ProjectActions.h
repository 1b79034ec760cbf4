#pragma once

// What the library tab's menus do to projects and folders: each change of the
// library database is one job of the user's data for the writer, and a job
// that succeeded has the project list read again. Project files on disk are
// never touched. Headless: the window shows the menus, asks for confirmation
// and hands the choices here.

#include "App/Content/Library/LibraryTabController.h"
#include "App/Content/Library/ProjectMenus.h"

#include <functional>
#include <memory>

namespace sarnik
{
/** The listed folders that exist and lie inside no other listed folder that exists, in list
    order; skipped counts the listed folders that do not exist. */
juce::StringArray existingRootFolders (const std::vector<ImportFolder>& folders, int& skipped);

/** What the detail view's back button says it returns to: "Filter studio", "Removed",
    the search, the folder's name or the section's name. */
juce::String returnPointLabel (const ReturnPoint& point);

/** What the project menu acts on, taken when it opens. */
struct ProjectMenuSelection
{
    juce::StringArray uids;
    /** The first project's file; none when its path is not known. */
    juce::File file;
    /** The first project is not among the present ones. */
    bool removed = false;
    /** The folder the projects were shown under; empty outside a folder. */
    juce::String folderPath;
};

class ProjectActions
{
public:
    ProjectActions (LibraryTabController& tab, LibraryPort& library);
    ~ProjectActions();

    /** A job changed the library: the main content marks it changed and reloads the list. */
    std::function<void()> onLibraryChanged;
    /** A rename could not be stored: the message for the user. */
    std::function<void (const juce::String&)> onRenameFailed;

    /** No library read running or waiting and no write pending. */
    bool canChangeLibrary() const;
    bool canReadAllAgain() const { return canChangeLibrary(); }

    /** The menu's state for a selection (its first uid decides present or removed). */
    ProjectMenuState menuStateFor (const juce::StringArray& uids, const juce::String& folderPath, bool isIdle) const;
    ProjectMenuSelection selectionOf (const juce::StringArray& uids, const juce::String& folderPath) const;
    bool isRemoved (const juce::String& uid) const;
    juce::File projectFileOf (const juce::String& uid) const;
    /** The name the rename box starts with: the project row's shown name, empty without a row. */
    juce::String currentNameOf (const juce::String& uid) const;

    // Each returns whether a job was queued.
    bool removeProjectsFromLibrary (const juce::StringArray& uids);
    bool restoreProjects (const juce::StringArray& uids);
    /** An empty or blank name goes back to the file name. */
    bool renameProject (const juce::String& uid, const juce::String& name);
    bool removeFolder (const juce::String& folderPath);
    bool deleteProjects (const juce::StringArray& uids);
    bool deleteAllRemoved();

    /** The name a single deletion's question shows; empty when the removed project is not found. */
    juce::String removedProjectName (const juce::String& uid) const;
    /** The removed projects, or -1 when they could not be read (logged). */
    int removedCount() const;

    /** Records the time the project was opened; the row and the recent section follow. */
    bool recordOpening (const juce::String& uid);

    void readProjectAgain (const juce::String& uid);
    /** Reads every import folder again; the number skipped, or -1 when refused. The runs
        started are added to `runs` when given. */
    int readAllAgain (std::vector<int>* runs = nullptr);

private:
    bool queue (WriteJob::Work work, bool statistics, juce::String failureLog,
                std::function<void (const juce::String&)> onFailure = {});

    LibraryTabController& tab;
    LibraryPort& library;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace sarnik
