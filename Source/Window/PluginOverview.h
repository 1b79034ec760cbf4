#pragma once

// The installed plugins behind the project's plugins tab: the check of the
// plugin folders in the background, one at a time, and the refresh of every
// view of the open project that shows install states once a list is there.
// It reaches the rest of the window only through its host.

#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectView/PluginListPages.h"
#include "App/ProjectView/SystemOpener.h"
#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace sarnik
{
class PlatformShell;
class PluginOverviewHost;

class PluginOverview
{
public:
    /** The host outlives the overview; the shell opens the written plugin lists. */
    PluginOverview (PluginOverviewHost& host, PlatformShell& shell);
    ~PluginOverview();

    /** After each load of the project view: the plugins tab's scan request and the installed list. */
    void projectShown (std::shared_ptr<ProjectDetails> details);
    /** Brings the views that show install states up to date; starts a check of the installed
        plugins when none has finished yet or when forced, unless one runs. */
    void refreshPluginOverview (bool force);
    /** Takes the list of a finished check and refreshes the open project's views. Message thread. */
    void takeInstalledPlugins (InstalledPluginList list);
    /** The list of the last finished check; none before the first. */
    const std::optional<InstalledPluginList>& installedPluginList() const { return installedPlugins; }
    bool isPluginScanRunning() const { return pluginScanRunning; }
    /** The plugin folders the checks walk; tests put folders of their own. */
    void setPluginFolders (std::shared_ptr<const platform::PluginFolderSystem> folders)
    {
        pluginFolders = std::move (folders);
    }
    /** After a library plugin count: whether the open project's plugin data is known (its
        stored devices are current), which its head's line of missing plugins waits for. */
    void showPluginDataKnown (bool known);
    /** The layer that opens the written plugin lists; tests put a recording one. */
    void setSystemOpener (std::unique_ptr<SystemOpener> layer) { opener = std::move (layer); }
    SystemOpener& systemOpener() { return *opener; }
    /** The folder the "Open as" lists are written into, for the system to open them from
        (the temporary folder's "Sarnik"); tests put one of their own. */
    void setListFolder (const juce::File& folder) { listFolder = folder; }

private:
    void installPluginListCallbacks();
    void refreshOpenProjectPlugins();

    PluginOverviewHost& content;
    std::optional<InstalledPluginList> installedPlugins;
    /** The shown project's model, which the plugin refresh updates in place. */
    std::shared_ptr<ProjectDetails> pluginDetails;
    bool pluginScanRunning = false;
    /** As the last count told for the open project; known until a count says otherwise. */
    bool pluginDataKnown = true;
    std::shared_ptr<const platform::PluginFolderSystem> pluginFolders;
    std::unique_ptr<SystemOpener> opener;
    juce::File listFolder = projectPluginFolder();
    // A check's result and a scan request that arrive once the overview has gone are dropped.
    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginOverview)
    // Last, so that a check still running ends before the rest goes.
    std::unique_ptr<juce::ThreadPool> pluginJobs;
};
} // namespace sarnik
