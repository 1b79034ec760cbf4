/*
 * Scans the installed plugins on a one-thread pool and brings the result to the views of the open
 * project. projectShown takes over a project's details, then either asks for a scan or fills the
 * views from the list already there. A finished scan comes back through the message thread to
 * takeInstalledPlugins, which stores the list, refreshes the project and passes the news on to the
 * library counts and the studio. The project's views are filled only when a list exists and the
 * detail view still shows the details held here.
 */
#include "Window/PluginOverview.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "App/ProjectView/HeadItems.h"
#include "App/ProjectView/PluginListPages.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FileReveal.h"
#include "Window/PluginOverviewHost.h"

namespace sarnik
{
PluginOverview::PluginOverview (PluginOverviewHost& host, PlatformShell& shell)
    : content (host), opener (std::make_unique<ShellSystemOpener> (shell))
{
}

PluginOverview::~PluginOverview() = default;

void PluginOverview::projectShown (std::shared_ptr<ProjectDetails> details)
{
    // The previous project's model goes to the worker pool instead of being released here; before
    // the first project there is none.
    if (pluginDetails != nullptr)
        WorkerPool::discard (std::move (pluginDetails));
    pluginDetails = std::move (details);
    // Read before the refresh below, which uses it to decide whether the head shows its line of
    // missing plugins.
    pluginDataKnown = content.openProjectPluginDataKnown();
    auto& detailView = content.projectDetailView();
    detailView.pluginsPage().onScanWanted = [safe = juce::WeakReference<PluginOverview> (this)] (bool force)
    {
        if (auto* overview = safe.get())
            overview->refreshPluginOverview (force);
    };
    // A tab already shown asked before it was wired; a list already there is applied now.
    if (detailView.pluginsPage().isShowing())
        refreshPluginOverview (false);
    else
    {
        // The other branch needs no such call, since refreshPluginOverview installs the callbacks
        // itself.
        installPluginListCallbacks();
        refreshOpenProjectPlugins();
    }
}

namespace
{
/** Passes the opening on and keeps the file that no program took. */
class NotingOpener final : public SystemOpener
{
public:
    explicit NotingOpener (SystemOpener& inner) : opener (inner) {}
    bool openWithSystem (const juce::File& file) override
    {
        // Only a refusal is noted, and a later success does not clear it, so each click needs a
        // fresh instance.
        const bool opened = opener.openWithSystem (file);
        if (!opened)
            notOpened = file;
        return opened;
    }

    SystemOpener& opener;
    juce::File notOpened;
};
} // namespace

void PluginOverview::installPluginListCallbacks()
{
    auto& tab = content.projectDetailView().pluginsPage();
    // Without a program for the file the click would change nothing on screen: say so, and
    // where the written list is.
    const auto open = [this] (const PluginListExport& list, bool asPage)
    {
        NotingOpener noting (*opener);
        if (asPage)
            openProjectPluginPage (list, noting, listFolder);
        else
            openProjectPluginText (list, noting, listFolder);
        // An empty file means that no opening was refused, so there is nothing to tell.
        if (noting.notOpened == juce::File())
            return;
        DialogSetup notice;
        notice.title = asPage ? TRANS ("Open as web page") : TRANS ("Open as text file");
        // The path goes in after the translation, so the looked-up text stays constant and each
        // language can put PLACE where its sentence needs it.
        notice.message = (asPage ? TRANS ("No program on this computer opens web pages. The list is saved here: PLACE")
                                 : TRANS ("No program on this computer opens text files. The list is saved here: PLACE"))
                             .replace ("PLACE", noting.notOpened.getFullPathName());
        notice.confirmText = TRANS ("Close");
        notice.escapeCancels = true;
        SarnikDialog::show (&content.noticeAnchor(), std::move (notice), [] (int) {});
    };
    tab.onOpenAsWebPage = [open] (const PluginListExport& list) { open (list, true); };
    tab.onOpenAsTextFile = [open] (const PluginListExport& list) { open (list, false); };
}

// Takes one of three ways: with a list and no force it only refreshes the views, even while a scan
// runs; with a scan running it returns, and a forced request is not queued; otherwise it starts a
// scan.
void PluginOverview::refreshPluginOverview (bool force)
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
    content.projectDetailView().pluginsPage().setScanState (true, 0);

    if (pluginJobs == nullptr)
        pluginJobs = std::make_unique<juce::ThreadPool> (1);
    // The folders and the data folder are captured here, so the job itself touches neither the
    // host nor this object. The shared pointer keeps the folders alive if setPluginFolders
    // replaces them meanwhile.
    pluginJobs->addJob (
        [owner = juce::WeakReference<PluginOverview> (this), folders = pluginFolders,
         dataFolder = content.dataFolder()]
        {
            auto list = scanAndDescribeInstalledPlugins (
                pluginSearchFolders (folders != nullptr ? *folders : platform::systemPluginFolders()), dataFolder,
                pluginJobProgram());
            // Shared so that copying the posted closure copies a pointer and not the list.
            auto held = std::make_shared<InstalledPluginList> (std::move (list));
            // A result that arrives after the main content has gone is dropped.
            platform::postToMessageThread (
                [owner, held]
                {
                    if (auto* shown = owner.get())
                        shown->takeInstalledPlugins (std::move (*held));
                });
        });
}

void PluginOverview::takeInstalledPlugins (InstalledPluginList list)
{
    pluginScanRunning = false;
    // Stored before the refresh, which returns at once without a list. The parameter is moved from
    // here, so the count below reads the member.
    installedPlugins = std::move (list);
    refreshOpenProjectPlugins();
    content.projectDetailView().pluginsPage().setScanState (false, (int) installedPlugins->entries.size());
    // Every other view of install states follows the new list: the library's counts and the studio's filter.
    content.recountLibraryPlugins();
    if (auto* studio = content.studioController())
    {
        studio->rebuildStudioPluginFilter();
        studio->applyStudioFilters();
    }
}

void PluginOverview::showPluginDataKnown (bool known)
{
    // Kept even when the check below returns, so that the next refresh of the project's views uses
    // it.
    pluginDataKnown = known;
    if (!content.isProjectLoaded() || pluginDetails == nullptr
        || content.projectDetailView().details() != pluginDetails.get())
        return;
    pluginDetails->setMissingSummaryShown (known);
    content.projectDetailView().setHeadText (headTextsOf (pluginDetails->header));
}

void PluginOverview::refreshOpenProjectPlugins()
{
    if (!installedPlugins.has_value() || !content.isProjectLoaded() || pluginDetails == nullptr
        || content.projectDetailView().details() != pluginDetails.get())
        return;
    auto& details = *pluginDetails;
    // Comes first because the clip rows and device rows handed to the views below are read from
    // this same model.
    details.refreshDeviceRows (*installedPlugins);
    details.setMissingSummaryShown (pluginDataKnown);
    content.projectDetailView().setHeadText (headTextsOf (details.header));
    // The clips page is filled only while the detail area is visible; the plugins tab below is
    // filled either way.
    if (content.isDetailVisible())
        content.projectDetailView().clipsPage().setClips (details.clipRows);
    auto& tab = content.projectDetailView().pluginsPage();
    tab.setHeadTexts (details.header.name, details.header.applicationName);
    tab.setPlugins (details.plugins.deviceRows);
}
} // namespace sarnik
