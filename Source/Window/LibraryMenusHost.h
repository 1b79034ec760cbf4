#pragma once

// What the library menus reach beyond the library: the open project, its players,
// the settings, the export panel and the result box of a read.

#include "Core/Update/Scan/LibraryUpdate.h"
#include "Window/MainContentShared.h"

namespace sarnik
{
class ProjectHost;
class ProjectPlayback;
class SettingsHost;

class LibraryMenusHost : public virtual MainContentShared
{
public:
    virtual ProjectHost& project() = 0;
    virtual ProjectPlayback& playback() = 0;
    virtual SettingsHost& settings() = 0;
    virtual bool isIdle() const = 0;
    /** Reads the project list again and shows the table. */
    virtual bool loadProjectList() = 0;
    virtual bool showReadResult (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) = 0;
    /** Fills and shows the export panel: a project key, a folder path or a list of keys, or none. */
    virtual void prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                                     const juce::StringArray& projectKeys) = 0;
    /** The export panel for the one visible project, or every visible one. */
    virtual void exportVisibleProjects() = 0;
};
} // namespace sarnik
