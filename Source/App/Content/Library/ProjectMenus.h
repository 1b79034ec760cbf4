#pragma once

// The context menus of the library tab as lists of items (id, text, enabled),
// built from the selection and the guards of the moment; the window shows
// them and dispatches the chosen id. Also which projects a folder removal
// takes with it.

#include "Core/Database/ImportFolders.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

struct MenuItem
{
    /** 0 for a separator. */
    int id = 0;
    juce::String text;
    bool enabled = true;

    bool isSeparator() const { return id == 0; }
    bool operator== (const MenuItem&) const = default;
};

struct ProjectMenuState
{
    int selectedCount = 1;
    /** The first selected project is not among the present ones. */
    bool removed = false;
    bool favourite = false;
    bool fileExists = true;
    /** The projects were shown under a folder. */
    bool inFolder = false;
    bool hasChosenMaster = false;
    bool canChangeLibrary = true;
    bool isIdle = true;
};

std::vector<MenuItem> projectMenuItems (const ProjectMenuState& state);

/** The folder items from the base id on; "Remove folder from library" always, last. */
std::vector<MenuItem> folderMenuItems (int baseId, bool withFolderItems, bool canChangeLibrary, bool isIdle);

std::vector<MenuItem> libraryMenuItems (bool canReadAllAgain, bool isIdle, int rowsShown);

struct FolderProject
{
    juce::String uid;
    juce::String path;
};

/** The projects whose own import folder is the folder: all present projects
    are asked, not only those a search shows, and a project package that is
    an import folder itself belongs to itself. */
juce::StringArray projectsOwnedByFolder (const std::vector<FolderProject>& presentProjects,
                                         const std::vector<ImportFolder>& folders, const juce::String& folderPath);

} // namespace sarnik
