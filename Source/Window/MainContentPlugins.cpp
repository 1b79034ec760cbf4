// The main content's side of the library plugin count and the library's plugin
// filter: what a count's start, failure and result change outside the plugins
// tab, the filter's test of the listed rows, its popup and its clear action,
// the hand-off of a plugin to the filter studio, and what the plugin overview
// reaches of the content.

#include "Window/MainContent.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "App/ProjectDetail/PluginDetailText.h"
#include "Core/Database/LibraryStore.h"
#include "Window/LibraryCounts.h"
#include "Window/PluginOverview.h"
#include "Window/PluginSheetSounds.h"
#include "Window/ProjectHost.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
namespace
{
// A row whose key has no id yet gives -1 instead of being skipped, so the caller still gets one id
// per row.
std::int64_t projectIdOfRow (const std::unordered_map<juce::String, std::int64_t>& ids, const ProjectRow& row)
{
    const auto found = ids.find (row.key);
    return found != ids.end() ? found->second : -1;
}
} // namespace

void MainContent::wirePluginFilter()
{
    library.libraryBar().onPluginFilter = [this] { onPluginFilterButton(); };
    library.libraryBar().onClearPluginFilter = [this] { clearPluginFilter(); };
    library.pluginFilterPopup().onFilterChosen = [this] (const juce::String& choice, const juce::String& key,
                                                         const juce::String& label)
    { onPluginFilterChosen (choice, key, label); };
    // The tab passes its rows by value and takes back the ones that remain, so the filtering can
    // move rows instead of copying them.
    libraryTab().narrowRows = [this] (std::vector<ProjectRow> rows) { return filterProjectsByPlugin (std::move (rows)); };
}

// Counts the popup's choices over the incoming rows before it filters them, so the popup describes
// every row offered here and not just those the active filter lets through. Without counts there
// is nothing to test against and the rows go back untouched.
std::vector<ProjectRow> MainContent::filterProjectsByPlugin (std::vector<ProjectRow> rows)
{
    updatePluginFilterChoices (rows);
    if (counts == nullptr)
        return rows;
    pluginFilter.installStatesKnown = counts->installStatesKnown();
    const auto& summary = counts->pluginSummary();
    const auto& ids = libraryTab().uidToId();
    std::vector<ProjectRow> kept;
    kept.reserve (rows.size());
    // Kept rows are moved out, so rows must not be read after this loop. That is also why the
    // popup's choices are updated first.
    for (auto& row : rows)
        if (projectPassesPluginFilter (pluginFilter, projectIdOfRow (ids, row), summary.perProject, summary.groupProjects))
            kept.push_back (std::move (row));
    // The bar gets the number of rows left, so 12 of 40 passing shows 12. The last argument is
    // true only in mode 2 while install states are unknown, when that mode cannot yet judge the
    // rows.
    library.libraryBar().setPluginFilterState (pluginFilter.filterLabel, (int) kept.size(),
                                               pluginFilterButtonMode (pluginFilter.filterMode),
                                               pluginFilter.filterMode == 2 && !pluginFilter.installStatesKnown);
    return kept;
}

int MainContent::pluginFilterScanNoteNow() const
{
    // Without pluginChecks the result is an empty optional, handled like a list that has not been
    // fetched. The has_value test before hasScan keeps an empty one from being dereferenced.
    const auto& installed = pluginChecks != nullptr ? pluginChecks->installedPluginList() : std::nullopt;
    return pluginFilterScanNote (pluginFilter.installStatesKnown, installed.has_value(),
                                 installed.has_value() && hasScan (*installed));
}

void MainContent::updatePluginFilterChoices (const std::vector<ProjectRow>& rows)
{
    if (counts == nullptr)
        return;
    pluginFilter.installStatesKnown = counts->installStatesKnown();
    auto& popup = library.pluginFilterPopup();
    popup.setScanning (pluginFilterScanNoteNow());
    const auto& summary = counts->pluginSummary();
    const auto& uids = libraryTab().uidToId();
    std::vector<std::int64_t> ids;
    ids.reserve (rows.size());
    for (const auto& row : rows)
        ids.push_back (projectIdOfRow (uids, row));
    // Modes 1 and 2 are both counted over the same ids, so the popup gets both numbers whichever
    // mode is active.
    popup.setCounts (countProjectsForPluginFilter (ids, 1, pluginFilter, summary.perProject, summary.groupProjects),
                     countProjectsForPluginFilter (ids, 2, pluginFilter, summary.perProject, summary.groupProjects),
                     pluginFilter.installStatesKnown);
    std::vector<PluginFilterEntry> entries;
    // Keys leave as UTF-8 here and come back through toStdString in onPluginFilterChosen, so a key
    // with accented letters survives the round trip.
    for (auto& choice : pluginFilterChoices (ids, summary.groupProjects, summary.names, summary.formats,
                                             summary.vendorForSameName, pluginFormatsText))
        entries.push_back ({juce::String::fromUTF8 (choice.key.c_str()), choice.label, choice.projects, choice.formatsText});
    popup.setPlugins (std::move (entries));
    // An empty query means no filter is active. The mark then has to be cleared explicitly, or the
    // popup would keep showing the one set for an earlier filter.
    if (const auto query = pluginFilterQuery (pluginFilter); !query.empty())
        popup.setActiveFilter (juce::String::fromUTF8 (query.c_str()));
    else
        popup.clearActiveFilter();
}

void MainContent::onPluginFilterButton()
{
    if (library.isPluginFilterPopupShown())
    {
        library.closePluginFilterPopup();
        return;
    }
    // A refresh is asked for only while no installed list exists. The scan note is read
    // afterwards, so the popup opens with the state as it stands after that request.
    if (pluginChecks != nullptr && !pluginChecks->installedPluginList().has_value())
        pluginChecks->refreshPluginOverview (false);
    library.pluginFilterPopup().setScanning (pluginFilterScanNoteNow());
    library.togglePluginFilterPopup();
}

// The rebuild comes last, once the empty text matches the new filter and running preview work has
// been cancelled.
void MainContent::refreshLibraryForPluginFilter()
{
    libraryTab().updateProjectListEmptyText();
    if (host != nullptr)
        host->cancelPreviewWork();
    libraryTab().rebuildLibraryPanel();
}

void MainContent::onPluginFilterChosen (const juce::String& choice, const juce::String& key, const juce::String& label)
{
    if (counts != nullptr)
        pluginFilter.installStatesKnown = counts->installStatesKnown();
    // Changes pluginFilter in place and reports what happened. An ignored choice ends here,
    // leaving both the list and the popup as they were.
    const auto change = choosePluginFilter (pluginFilter, choice, key.toStdString(), label);
    if (change == PluginFilterChange::ignored)
        return;
    // Only setting a filter is counted as usage. Setting "missing" raises both counters, any other
    // choice just the first.
    if (change == PluginFilterChange::set && usage != nullptr)
    {
        usage->countUsageFeature ("plugins.filter_library", 1);
        if (choice == "missing")
            usage->countUsageFeature ("plugins.filter_missing", 1);
    }
    refreshLibraryForPluginFilter();
    library.closePluginFilterPopup();
}

void MainContent::clearPluginFilter()
{
    // The qualifier is needed: inside this member the plain name finds the member function, which
    // takes no argument and hides the free one.
    sarnik::clearPluginFilter (pluginFilter);
    refreshLibraryForPluginFilter();
}

bool MainContent::isProjectLoaded()
{
    return project().isProjectLoaded();
}

bool MainContent::isDetailVisible()
{
    return library.isDetailVisible();
}

juce::File MainContent::dataFolder()
{
    return store.dataFolder();
}

bool MainContent::openProjectPluginDataKnown()
{
    // Before the first finished count the generation is negative, and the answer is true so that
    // no project is reported as lacking data merely because nothing has been counted.
    if (counts == nullptr || counts->countedGeneration() < 0 || host == nullptr)
        return true;
    const auto& ids = libraryTab().uidToId();
    const auto id = ids.find (host->openProjectUid());
    // After a count, an open project without a library id, or one with no entry in the summary,
    // counts as not known.
    if (id == ids.end())
        return false;
    const auto& perProject = counts->pluginSummary().perProject;
    const auto info = perProject.find (id->second);
    return info != perProject.end() && info->second.hasData;
}

void MainContent::pluginModelChanged()
{
    // Compared before the stored number is overwritten. With 4 stored and 5 counted this is true
    // and 5 is stored; the next call with 5 is false, so the work at the end runs once for each
    // new count.
    const bool applied = counts->countedGeneration() != appliedPluginCount;
    appliedPluginCount = counts->countedGeneration();
    pluginFilter.installStatesKnown = counts->installStatesKnown();
    if (sheetSounds != nullptr)
        sheetSounds->projectListChanged();
    showPluginModel();
    if (counts->pluginModel().busy)
    {
        // Until install states come back, the filter of missing plugins hides nothing.
        libraryTab().refreshVersionGroups();
        return;
    }
    // Changes that bring no new count stop here; the empty text and the open project's plugin data
    // note depend on count results.
    if (!applied)
        return;
    libraryTab().updateProjectListEmptyText();
    if (pluginChecks != nullptr && host != nullptr && host->isProjectLoaded())
        pluginChecks->showPluginDataKnown (openProjectPluginDataKnown());
}

void MainContent::handPluginToStudio (const juce::String& key)
{
    if (counts != nullptr && counts->pluginModel().busy)
        return;
    // Stored before the tab switch, so the key is already in place for anything the switch sets
    // off. If the studio is not ready, it stays pending for a later applyPendingStudioPlugin.
    pendingStudioPluginKey = key;
    tabBar.setCurrentTab (1);
    applyPendingStudioPlugin();
}

void MainContent::applyPendingStudioPlugin()
{
    auto* studioLogic = studioController();
    // The entries are usable only when the generation shown is the current one. Until then the key
    // is kept, not dropped.
    if (pendingStudioPluginKey.isEmpty() || studioLogic == nullptr
        || studioLogic->shownGeneration() != studioLogic->generation())
        return;
    const auto key = pendingStudioPluginKey.toStdString();
    // Cleared before the lookup, so a key is tried once: if no studio entry matches, the hand-off
    // ends without changing the studio's filter.
    pendingStudioPluginKey.clear();
    std::vector<std::string> ids;
    for (const auto& [id, entry] : studioLogic->pluginFilterEntries())
        ids.push_back (id);
    if (const auto chosen = studioEntryForPluginKey (key, ids))
        studioLogic->onPluginFilterChanged (juce::String::fromUTF8 (chosen->c_str()), 0, false);
}
} // namespace sarnik
