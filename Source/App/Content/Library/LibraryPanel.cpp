// The library panel of the library tab's controller: which projects belong to
// which section, the tree's content and the workstation counts, the sections,
// favourites, filter, open state, expanded folders and recent searches.

#include "App/Content/Library/LibraryTabController.h"

#include "App/Content/Library/ProjectRecords.h"
#include "App/Shell/Workstations.h"
#include "Core/Database/ImportFolders.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Readers/Common/PackageProbes.h"

#include <algorithm>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

/** Paths compared as the file system of the library compares them: without regard to case,
    with either separator. */
juce::String comparable (const juce::String& path)
{
    auto p = path.replaceCharacter ('\\', '/').toLowerCase();
    while (p.length() > 1 && p.endsWithChar ('/'))
        p = p.dropLastCharacters (1);
    return p;
}

bool liesInside (const juce::String& path, const juce::String& folder)
{
    const auto p = comparable (path);
    const auto f = comparable (folder);
    return f.isNotEmpty() && p.length() > f.length() && p.startsWith (f) &&
           (f.endsWithChar ('/') || p[f.length()] == '/');
}

bool nameLess (const ProjectRow& a, const ProjectRow& b)
{
    return a.name.compareIgnoreCase (b.name) < 0;
}

bool newestOpenedFirst (const ProjectRow& a, const ProjectRow& b)
{
    return a.lastOpenedAt > b.lastOpenedAt;
}

const char* const movableGroups[] = {"all", "recent", "favorites", "folders"};
} // namespace

juce::String importFolderOf (const std::vector<ImportFolder>& folders, const juce::String& path)
{
    juce::String best;
    for (const auto& folder : folders)
    {
        const bool contains = liesInside (path, folder.path) ||
                              (comparable (path) == comparable (folder.path) && isProjectPackage (juce::File (path)));
        if (contains && folder.path.length() > best.length())
            best = folder.path;
    }
    return best;
}

std::vector<ImportFolder> LibraryTabController::listFolders (bool* ok) const
{
    std::vector<ImportFolder> folders;
    auto* db = reader();
    const bool listed = db != nullptr && listImportFolders (*db, folders).isEmpty();
    if (ok != nullptr)
        *ok = listed;
    return folders;
}

bool LibraryTabController::rowInSection (const ProjectRow& row, const std::vector<ImportFolder>& folders) const
{
    if (!workstations.empty() && workstations.count (row.format) == 0)
        return false;
    switch (currentSection)
    {
    case LibrarySection::all:
        return true;
    case LibrarySection::recent:
        return row.available && row.lastOpenedAt != 0;
    case LibrarySection::favorites:
        return row.favorite;
    case LibrarySection::earlier:
        return importFolderOf (folders, row.path).isEmpty();
    case LibrarySection::folder:
        return comparable (importFolderOf (folders, row.path)) == comparable (currentFolder);
    }
    return false;
}

juce::String LibraryTabController::sectionKey() const
{
    if (showingRemoved)
        return "removed";
    switch (currentSection)
    {
    case LibrarySection::recent:
        return "recent";
    case LibrarySection::favorites:
        return "favorites";
    case LibrarySection::earlier:
        return "earlier";
    case LibrarySection::folder:
        return currentFolder;
    case LibrarySection::all:
        break;
    }
    return "all";
}

void LibraryTabController::rebuildLibraryPanel()
{
    bool ok = false;
    const auto folders = listFolders (&ok);
    if (!ok)
        return;
    const auto all = projects.sortedRows();

    std::map<juce::String, int> perDaw;
    int onDisk = 0;
    for (const auto& row : all)
        if (row.available)
        {
            ++onDisk;
            if (dawBadgeText (row.format).isNotEmpty())
                ++perDaw[row.format];
        }
    std::vector<DawFilterEntry> entries;
    for (const auto& [key, count] : perDaw)
        entries.push_back ({key, count, workstations.count (key) > 0});
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.count > b.count; });
    // With fewer than two workstations there is nothing to filter: the bar hides.
    if (entries.size() < 2)
        entries.clear();

    std::vector<ProjectRow> kept;
    for (const auto& row : all)
        if (workstations.empty() || workstations.count (row.format) > 0)
            kept.push_back (row);
    int shown = (int) kept.size();
    if (!workstations.empty())
    {
        shown = 0;
        for (const auto& row : projects.filteredRows())
            if (row.available && workstations.count (row.format) > 0)
                ++shown;
    }

    ProjectTreeContent content;
    for (const auto& row : kept)
        if (row.available)
            content.all.push_back (row);
    std::stable_sort (content.all.begin(), content.all.end(), nameLess);

    // The folders being read: the running request's folder.
    juce::String busyFolder;
    if (scanThread != nullptr && currentRow >= 0 && currentRow < (int) rows.size())
        busyFolder = rows[(size_t) currentRow].run.folder.getFullPathName();

    auto sortedFolders = folders;
    std::sort (sortedFolders.begin(), sortedFolders.end(), [] (const auto& a, const auto& b) { return a.path < b.path; });
    std::map<juce::String, size_t> folderIndex;
    for (const auto& folder : sortedFolders)
    {
        ProjectTreeFolder entry;
        entry.path = folder.path;
        entry.readTime = folder.lastReadAt;
        for (const auto& other : sortedFolders)
            if (&other != &folder && liesInside (folder.path, other.path))
                ++entry.depth;
        const juce::File file (folder.path);
        entry.missing = !file.isDirectory();
        if (busyFolder.isNotEmpty() && comparable (busyFolder) == comparable (folder.path))
        {
            entry.busy = true;
            entry.progressText = folderProgressText (scanThread->progress());
        }
        auto found = expandedFolders.find (folder.path);
        if (found == expandedFolders.end())
            found = expandedFolders.emplace (folder.path, false).first;
        entry.expanded = found->second;
        folderIndex[folder.path] = content.folders.size();
        content.folders.push_back (std::move (entry));
    }

    for (const auto& row : kept)
    {
        const auto owner = importFolderOf (folders, row.path);
        if (owner.isEmpty())
            content.earlier.push_back (row);
        else if (const auto at = folderIndex.find (owner); at != folderIndex.end())
            content.folders[at->second].rows.push_back (row);
        if (row.favorite)
            content.favorites.push_back (row);
        if (row.available && row.lastOpenedAt != 0)
            content.recent.push_back (row);
    }

    if (!workstations.empty())
    {
        std::vector<ProjectTreeFolder> keptFolders;
        for (size_t i = 0; i < content.folders.size(); ++i)
        {
            const auto& f = content.folders[i];
            bool nestedRows = false;
            for (const auto& other : content.folders)
                if (&other != &f && !other.rows.empty() && liesInside (other.path, f.path))
                    nestedRows = true;
            const bool special = f.missing || isProjectPackage (juce::File (f.path));
            const bool keep = !f.rows.empty() || nestedRows || f.busy || special ||
                              (currentSection == LibrarySection::folder && comparable (f.path) == comparable (currentFolder));
            if (keep)
                keptFolders.push_back (f);
        }
        content.folders = std::move (keptFolders);
    }
    for (auto& f : content.folders)
    {
        bool inner = false;
        for (const auto& other : content.folders)
            if (&other != &f && liesInside (other.path, f.path))
                inner = true;
        const bool special = f.missing || isProjectPackage (juce::File (f.path));
        f.showAsProject = f.rows.size() == 1 && !special && !inner;
    }

    std::stable_sort (content.recent.begin(), content.recent.end(), newestOpenedFirst);
    if (content.recent.size() > 8)
        content.recent.resize (8);
    std::stable_sort (content.favorites.begin(), content.favorites.end(), nameLess);

    std::vector<ProjectRecord> removedRecords;
    if (auto* db = reader())
        if (readRemovedProjects (*db, removedRecords).isEmpty())
        {
            ProjectRowSet removedRows;
            removedRows.load (removedRecords);
            content.removed = removedRows.filteredRows();
        }

    content.activeKey = sectionKey();
    content.total = workstations.empty() ? 0 : (int) all.size();
    content.openSections = sectionsOpen;
    content.shownCount = shown;
    if (auto* v = views())
    {
        v->setTreeContent (std::move (content));
        v->setDawFilterEntries (std::move (entries), onDisk);
    }
}

std::vector<ProjectRow> LibraryTabController::projectsInScope()
{
    const auto folders = listFolders();
    std::vector<ProjectRow> result;
    for (const auto& row : projects.filteredRows())
        if (rowInSection (row, folders))
            result.push_back (row);
    if (currentSection == LibrarySection::recent)
    {
        std::vector<ProjectRow> recent;
        for (const auto& row : projects.sortedRows())
            if (rowInSection (row, folders))
                recent.push_back (row);
        std::stable_sort (recent.begin(), recent.end(), newestOpenedFirst);
        if (recent.size() > 8)
            recent.resize (8);
        std::set<juce::String> keys;
        for (const auto& row : recent)
            keys.insert (row.key);
        result.erase (std::remove_if (result.begin(), result.end(),
                                      [&] (const ProjectRow& row) { return keys.count (row.key) == 0; }),
                      result.end());
        std::stable_sort (result.begin(), result.end(), newestOpenedFirst);
    }
    for (auto& row : result)
    {
        const auto base = currentFolder.isNotEmpty() ? currentFolder : importFolderOf (folders, row.path);
        if (base.isNotEmpty() && liesInside (row.path, base))
            row.shownPath = juce::File (row.path).getRelativePathFrom (juce::File (base));
    }
    return result;
}

void LibraryTabController::showAllProjects()
{
    currentSection = LibrarySection::all;
    currentFolder = {};
    showingRemoved = false;
    clearSearch();
    updateProjectListEmptyText();
    rebuildLibraryPanel();
}

void LibraryTabController::selectSection (const juce::String& key)
{
    if (key == "all")
    {
        showAllProjects();
        return;
    }
    clearSearch();
    currentSection = key == "recent"      ? LibrarySection::recent
                     : key == "favorites" ? LibrarySection::favorites
                                          : LibrarySection::earlier;
    currentFolder = {};
    showingRemoved = false;
    updateProjectListEmptyText();
    rebuildLibraryPanel();
}

void LibraryTabController::selectFolder (const juce::String& path)
{
    clearSearch();
    currentSection = LibrarySection::folder;
    currentFolder = juce::File (path).getFullPathName();
    showingRemoved = false;
    updateProjectListEmptyText();
    rebuildLibraryPanel();
}

void LibraryTabController::setFavourite (const juce::String& key, bool favourite)
{
    std::weak_ptr<bool> weak = alive;
    const bool queued = library.enqueueUserData (
        [key, favourite] (SarnikDatabase& db)
        { return setProjectFavorite (db, key, favourite, juce::Time::currentTimeMillis()); },
        [this, weak, key, favourite] (bool ok, const juce::String& error)
        {
            if (!ok)
            {
                log ("Favourite | could not be saved | " + error);
                return;
            }
            const auto still = weak.lock();
            if (still == nullptr || !*still)
                return;
            projects.setFavorite (key, favourite);
            rebuildLibraryPanel();
            updateProjectListEmptyText();
        });
    if (!queued)
        log ("Favourite | could not be saved | no writer");
}

void LibraryTabController::toggleDawFilter (const juce::String& key)
{
    if (workstations.count (key) > 0)
        workstations.erase (key);
    else
        workstations.insert (key);
    saveDawFilter();
}

void LibraryTabController::clearDawFilter()
{
    workstations.clear();
    saveDawFilter();
}

void LibraryTabController::saveDawFilter()
{
    juce::StringArray ids;
    for (const auto& id : workstations)
        ids.add (id);
    library.write ("library_daw_filter", ids.joinIntoString (","));
    if (!showingRemoved)
        updateProjectListEmptyText();
    rebuildLibraryPanel();
}

void LibraryTabController::pruneDawFilter()
{
    std::set<juce::String> present;
    for (const auto& row : projects.loadedRows())
        if (row.available && dawBadgeText (row.format).isNotEmpty())
            present.insert (row.format);
    std::set<juce::String> kept;
    if (present.size() >= 2)
        for (const auto& id : workstations)
            if (present.count (id) > 0)
                kept.insert (id);
    if (kept == workstations)
        return;
    workstations = kept;
    juce::StringArray ids;
    for (const auto& id : workstations)
        ids.add (id);
    library.write ("library_daw_filter", ids.joinIntoString (","));
}

void LibraryTabController::saveSectionOrder (const juce::StringArray& keys)
{
    sectionOrder = keys;
    library.write ("library_section_order", keys.joinIntoString (","));
    if (auto* v = views())
        v->setTreeGroupOrder (keys);
    rebuildLibraryPanel();
}

void LibraryTabController::toggleSection (const juce::String& key)
{
    if (sectionsOpen.count (key) > 0)
        sectionsOpen.erase (key);
    else
        sectionsOpen.insert (key);
    juce::StringArray pairs;
    for (const auto* group : movableGroups)
        pairs.add (juce::String (group) + (sectionsOpen.count (group) > 0 ? "=1" : "=0"));
    library.write ("library_section_state", pairs.joinIntoString (","));
    rebuildLibraryPanel();
}

void LibraryTabController::toggleFolderExpanded (const juce::String& path)
{
    expandedFolders[path] = !expandedFolders[path];
    const auto folders = listFolders();
    std::map<juce::String, bool> kept;
    juce::var list;
    for (const auto& [folder, open] : expandedFolders)
    {
        const bool listed = std::any_of (folders.begin(), folders.end(), [&] (const auto& f) { return f.path == folder; });
        if (open && listed)
        {
            kept[folder] = true;
            list.append (folder);
        }
    }
    expandedFolders = std::move (kept);
    library.write ("library_expanded_folders",
                   juce::JSON::toString (list.isArray() ? list : juce::var (juce::Array<juce::var>()), true));
    rebuildLibraryPanel();
}

void LibraryTabController::rememberRecentSearch (const juce::String& settingKey, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return;
    auto& list = settingKey == "studio_recent_searches" ? recentStudio : recentLibrary;
    for (int i = list.size(); --i >= 0;)
        if (list[i].equalsIgnoreCase (trimmed))
            list.remove (i);
    list.insert (0, trimmed);
    while (list.size() > recentSearchLimit)
        list.remove (list.size() - 1);
    library.write (settingKey, list.joinIntoString ("\n"));
    if (&list == &recentLibrary)
        if (auto* v = views())
            v->setRecentSearches (list);
}

void LibraryTabController::clearRecentSearches (const juce::String& settingKey)
{
    auto& list = settingKey == "studio_recent_searches" ? recentStudio : recentLibrary;
    list.clear();
    library.write (settingKey, {});
    if (&list == &recentLibrary)
        if (auto* v = views())
            v->setRecentSearches (list);
}

void LibraryTabController::logSearchTiming (const juce::String& what) const
{
    log ("Search | " + what + " | ms " + juce::String (lastSearchMs) + " | " + juce::String (lastSearchHits) + " hits");
}

void LibraryTabController::searchCommitted (const juce::String& text)
{
    rememberRecentSearch ("recent_searches", text);
    if (text.trim().isNotEmpty())
        logSearchTiming ("project list");
}
} // namespace sarnik
