#pragma once

// What the keyboard commands reach beyond the library: the open project, its
// players, the menus, the settings, the other tabs and the export panel.

#include "Window/MainContentShared.h"

namespace sarnik
{
class FilterStudioView;
class LibraryMenus;
class PluginOverviewView;
class ProjectHost;
class ProjectPlayback;
class SettingsHost;

class CommandsHost : public virtual MainContentShared
{
public:
    virtual ProjectHost& project() = 0;
    /** The players; none before they are made and after they are stopped. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual LibraryMenus& menus() = 0;
    virtual SettingsHost& settings() = 0;
    virtual FilterStudioView& filterStudio() = 0;
    virtual PluginOverviewView& pluginsView() = 0;
    virtual void takeBackFocus() = 0;
    /** Tooltips are switched on: a new window switches its own on too. */
    virtual bool hasTooltipWindow() const = 0;
    /** Fills and shows the export panel: a project key, a folder path or a list of keys, or none. */
    virtual void prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                                     const juce::StringArray& projectKeys) = 0;
};
} // namespace sarnik
