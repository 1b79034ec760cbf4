// The installed plugins behind the project's plugins tab: the check of the
// plugin folders in the background, one at a time, and the refresh of every
// view of the open project that shows install states once a list is there.

#include "App/ProjectView/HeadItems.h"
#include "App/ProjectView/PluginListPages.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginScan.h"
#include "Window/MainContent.h"

namespace sarnik
{

void MainContent::wirePluginsTab()
{
    detailView->pluginsPage().onScanWanted = [safe = juce::Component::SafePointer<MainContent> (this)] (bool force)
    {
        if (safe != nullptr)
            safe->refreshPluginOverview (force);
    };
    // A tab already shown asked before it was wired; a list already there is applied now.
    if (detailView->pluginsPage().isShowing())
        refreshPluginOverview (false);
    else
    {
        installPluginListCallbacks();
        refreshOpenProjectPlugins();
    }
}

void MainContent::installPluginListCallbacks()
{
    auto& tab = detailView->pluginsPage();
    tab.onOpenAsWebPage = [this] (const PluginListExport& list) { openProjectPluginPage (list, *opener); };
    tab.onOpenAsTextFile = [this] (const PluginListExport& list) { openProjectPluginText (list, *opener); };
}

void MainContent::refreshPluginOverview (bool force)
{
    installPluginListCallbacks();
    if (installedPlugins.has_value() && !force)
    {
        refreshOpenProjectPlugins();
        return;
    }
    if (pluginScanRunning)
        return;
    pluginScanRunning = true;
    detailView->pluginsPage().setScanState (true, 0);

    if (pluginJobs == nullptr)
        pluginJobs = std::make_unique<juce::ThreadPool> (1);
    pluginJobs->addJob ([owner = juce::Component::SafePointer<MainContent> (this), folders = pluginFolders,
                         dataFolder = store.dataFolder()]
    {
        auto list = scanInstalledPlugins (pluginSearchFolders (folders != nullptr ? *folders : platform::systemPluginFolders()));
        fillVst3IdsFromTable (list, dataFolder);
        auto held = std::make_shared<InstalledPluginList> (std::move (list));
        // A result that arrives after the main content has gone is dropped.
        platform::postToMessageThread ([owner, held]
        {
            if (auto* content = owner.getComponent())
                content->takeInstalledPlugins (std::move (*held));
        });
    });
}

void MainContent::takeInstalledPlugins (InstalledPluginList list)
{
    pluginScanRunning = false;
    installedPlugins = std::move (list);
    refreshOpenProjectPlugins();
    detailView->pluginsPage().setScanState (false, (int) installedPlugins->entries.size());
}

void MainContent::refreshOpenProjectPlugins()
{
    if (!installedPlugins.has_value() || !projectLoaded || pluginDetails == nullptr
        || detailView->details() != pluginDetails.get())
        return;
    auto& details = *pluginDetails;
    details.refreshDeviceRows (*installedPlugins);
    details.setMissingSummaryShown (true);
    detailView->setHeadText (headTextsOf (details.header));
    if (library.isDetailVisible())
        detailView->clipsPage().setClips (details.clipRows);
    auto& tab = detailView->pluginsPage();
    tab.setHeadTexts (details.header.name, details.header.applicationName);
    tab.setPlugins (details.plugins.deviceRows);
}

} // namespace sarnik
