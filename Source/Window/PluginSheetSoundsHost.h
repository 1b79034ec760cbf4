#pragma once

// What the plugin sheet's sound list reaches beyond the library: the installed
// plugins and their counts, the players, the file exports, the export panel and the studio.

#include "Window/MainContentShared.h"

namespace sarnik
{
class ExportHost;
class FileExport;
class FilterStudioController;
class LibraryCounts;
class PluginOverview;
class PluginOverviewView;
class ProjectPlayback;

class PluginSheetSoundsHost : public virtual MainContentShared
{
public:
    virtual PluginOverview& pluginOverview() = 0;
    virtual PluginOverviewView& pluginsView() = 0;
    virtual LibraryCounts& libraryCounts() = 0;
    virtual ProjectPlayback& playback() = 0;
    /** The players; none before they are made and after they are stopped. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual FileExport& fileExport() = 0;
    /** None before it is made and once the content goes. */
    virtual ExportHost* exportHost() = 0;
    /** None before it is made and once the content goes. */
    virtual FilterStudioController* studioController() = 0;
    virtual bool isIdle() const = 0;
    /** The saved interface state is being put back: the change handlers store nothing. */
    virtual bool isRestoringUiState() const = 0;
    /** Fills and shows the export panel: a project key, a folder path or a list of keys, or none. */
    virtual void prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                                     const juce::StringArray& projectKeys) = 0;
};
} // namespace sarnik
