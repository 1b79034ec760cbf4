#pragma once

// What the library tab's wiring reaches beyond the library: the open project, its
// players, the menus, the settings, the reading chip, the busy timer and the export.

#include "Window/MainContentShared.h"

namespace sarnik
{
class LibraryMenus;
class ProjectHost;
class ProjectPlayback;
class ReadingProgressChip;
class SettingsHost;

class LibraryWiringHost : public virtual MainContentShared
{
public:
    virtual ProjectHost& project() = 0;
    /** The players; none before they are made and after they are stopped. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual LibraryMenus& menus() = 0;
    virtual SettingsHost& settings() = 0;
    virtual ReadingProgressChip& readingChip() = 0;
    virtual void updateBusyTimer() = 0;
    /** The window's folder chooser, when it has one. */
    virtual void chooseImportFolders() = 0;
    /** The export panel for the one visible project, or every visible one. */
    virtual void exportVisibleProjects() = 0;
};
} // namespace sarnik
