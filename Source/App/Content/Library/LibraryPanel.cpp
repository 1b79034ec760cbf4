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
#include <cstring>
#include <set>
#include <unordered_map>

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
    // Most paths are ASCII: those are folded byte by byte, the others by the framework.
    const char* bytes = path.toRawUTF8();
    std::string folded;
    folded.reserve (path.getNumBytesAsUTF8());
    // Cleared by the first byte of 128 or more, which also ends the loop. The half-made folded
    // text is then thrown away and the whole path goes through the framework's folding.
    bool ascii = true;
    for (const char* c = bytes; *c != 0 && ascii; ++c)
    {
        const auto b = (unsigned char) *c;
        ascii = b < 128;
        // The capital letters A to Z lie 32 below their small ones, so 'A' (65) becomes 'a' (97).
        // Backslashes become slashes in the same pass.
        folded += b == '\\' ? '/' : (b >= 'A' && b <= 'Z') ? (char) (b + 32) : (char) b;
    }
    auto p = ascii ? juce::String (folded.c_str()) : path.replaceCharacter ('\\', '/').toLowerCase();
    // Separators at the end do not count, so "C:\Music\" and "c:/music" both become "c:/music".
    // The length test keeps a lone "/" from turning into an empty text.
    while (p.length() > 1 && p.endsWithChar ('/'))
        p = p.dropLastCharacters (1);
    return p;
}

// Strictly inside: a folder does not lie inside itself, and nothing lies inside an empty folder
// path.
bool liesInside (const juce::String& path, const juce::String& folder)
{
    const auto p = comparable (path);
    const auto f = comparable (folder);
    // The character after the folder must be a separator, otherwise "/music2/a" would count as
    // inside "/music". After folding, a folder still ends in "/" only when it is the root itself.
    return f.isNotEmpty() && p.length() > f.length() && p.startsWith (f) &&
           (f.endsWithChar ('/') || p[f.length()] == '/');
}

template <typename Row> bool newestOpenedFirst (const Row& a, const Row& b)
{
    // Strictly newer, as sorting requires. Rows with equal times keep their former order under the
    // stable sorts that use this.
    return a.lastOpenedAt > b.lastOpenedAt;
}

// The groups whose open state toggleSection writes to the settings, in the order of writing.
const char* const movableGroups[] = {"all", "recent", "favorites", "folders"};
} // namespace

// Keeps each folder's path as listed beside its folded form, so that ownerOf compares the folded
// one and hands back the listed one.
FolderOwners::FolderOwners (const std::vector<ImportFolder>& folders)
{
    for (const auto& folder : folders)
        entries.push_back ({folder.path, comparable (folder.path)});
    // Longest first; among equally long ones the first listed.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.key.length() > b.key.length(); });
}

// Gives the listed path of the nearest folder around the project. An empty result means that no
// listed folder holds it, which puts the project into the "earlier" section.
juce::String FolderOwners::ownerOf (const juce::String& path) const
{
    const auto key = comparable (path);
    for (const auto& entry : entries)
    {
        const auto& f = entry.key;
        // An empty key is skipped because every path starts with an empty text.
        if (f.isEmpty() || !key.startsWith (f))
            continue;
        if (key.length() > f.length() && (f.endsWithChar ('/') || key[f.length()] == '/'))
            return entry.path;
        // A project that is itself a folder can be listed as an import folder; its path then
        // equals the folder's and it owns itself. An ordinary folder with the same path is passed
        // over, and an outer one can still match.
        if (key.length() == f.length() && isProjectPackage (juce::File (path)))
            return entry.path;
    }
    return {};
}

namespace
{
/** relativeTo with the folder already made comparable. */
juce::String relativeToFolded (const juce::String& path, const juce::String& f)
{
    const auto p = comparable (path);
    if (f.isEmpty() || p.length() <= f.length() || !p.startsWith (f) || !(f.endsWithChar ('/') || p[f.length()] == '/'))
        return path;
    // The position found in the folded path also fits the original, since folding swaps characters
    // one for one and shortens the end only. With "c:/music" (8 characters), "C:\Music\Live\a.als"
    // is cut at 9 and gives "Live\a.als". For the root the separator is already part of the
    // folder.
    return path.substring (f.length() + (f.endsWithChar ('/') ? 0 : 1));
}
} // namespace

juce::String FolderOwners::relativeTo (const juce::String& path, const juce::String& folder)
{
    return relativeToFolded (path, comparable (folder));
}

juce::String importFolderOf (const std::vector<ImportFolder>& folders, const juce::String& path)
{
    // Folds and sorts the folders on each call; for many paths, build one FolderOwners and ask it
    // repeatedly, as ownersOfRows does.
    return FolderOwners (folders).ownerOf (path);
}

// listImportFolders answers with an error text, empty on success. The optional flag lets a caller
// tell a failed read from a library without folders.
std::vector<ImportFolder> LibraryTabController::listFolders (bool* ok) const
{
    std::vector<ImportFolder> folders;
    auto* db = reader();
    const bool listed = db != nullptr && listImportFolders (*db, folders).isEmpty();
    if (ok != nullptr)
        *ok = listed;
    return folders;
}

// The owner is passed in so that it need not be worked out per row; it has to be the ownerOf
// result for this same row.
bool LibraryTabController::rowInSection (const ProjectRow& row, const juce::String& owner) const
{
    // An empty set means that no workstation filter is on, not that nothing matches.
    if (!workstations.empty() && workstations.count (row.format) == 0)
        return false;
    switch (currentSection)
    {
    case LibrarySection::all:
        return true;
    case LibrarySection::recent:
        // An opening time of 0 stands for a project that was not opened yet.
        return row.available && row.lastOpenedAt != 0;
    case LibrarySection::favorites:
        return row.favorite;
    case LibrarySection::earlier:
        return owner.isEmpty();
    case LibrarySection::folder:
        // The owner is the innermost listed folder, so projects of a listed subfolder do not count
        // for the folder around it.
        return comparable (owner) == comparable (currentFolder);
    }
    return false;
}

// Gives one owner per loaded row, at the same index as in loadedRows. The result is kept between
// calls and returned by reference, so a later call that refills it changes what an earlier caller
// holds.
const std::vector<juce::String>& LibraryTabController::ownersOfRows (const std::vector<ImportFolder>& folders)
{
    // The stamp joins the list generation and the folder paths: generation 7 with "/a" and "/b"
    // gives "7", "/a" and "/b" on three lines. A change in any of them, in the folder order or in
    // the number of rows leads to a refill.
    juce::String stamp (listGeneration);
    for (const auto& folder : folders)
        stamp << "\n" << folder.path;
    if (stamp == rowOwnersStamp && rowOwners.size() == projects.loadedRows().size())
        return rowOwners;
    const FolderOwners owners (folders);
    rowOwners.clear();
    rowOwners.reserve (projects.loadedRows().size());
    for (const auto& row : projects.loadedRows())
        rowOwners.push_back (owners.ownerOf (row.path));
    rowOwnersStamp = stamp;
    return rowOwners;
}

juce::String LibraryTabController::sectionKey() const
{
    // The view of removed projects goes before the section, which keeps its value meanwhile.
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

namespace
{
/** Rows by name without regard to case; the lower-case names are made once. */
void sortByName (std::vector<ProjectTreeRow>& list)
{
    std::vector<std::pair<juce::String, size_t>> keys;
    keys.reserve (list.size());
    // Sorting pairs of lower-case name and position keeps the larger rows still until the order is
    // known. Rows with the same name keep their incoming order.
    for (size_t i = 0; i < list.size(); ++i)
        keys.emplace_back (list[i].name.toLowerCase(), i);
    // UTF-8 bytes sort as their code points do.
    std::stable_sort (keys.begin(), keys.end(), [] (const auto& a, const auto& b)
                      { return std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8()) < 0; });
    std::vector<ProjectTreeRow> sorted;
    sorted.reserve (list.size());
    // Each position occurs once among the keys, so each row is moved out once. The old list holds
    // emptied rows until it is replaced below.
    for (const auto& key : keys)
        sorted.push_back (std::move (list[key.second]));
    list = std::move (sorted);
}
} // namespace

// Builds the complete content of the tree and the chips and hands both to the view. It goes by
// sort order and workstation filter for the rows of the tree; the search affects just the counts.
void LibraryTabController::rebuildLibraryPanel()
{
    bool ok = false;
    const auto folders = listFolders (&ok);
    // When the folders cannot be read, the panel stays as it is; going on would move the projects
    // into "earlier".
    if (!ok)
        return;
    const auto& loaded = projects.loadedRows();
    const auto& order = projects.orderIndex();
    // Shares its index with loaded, so one index from the sort order serves both.
    const auto& owner = ownersOfRows (folders);

    int onDisk = 0;
    auto entries = dawChipEntries (onDisk);

    // The rows the workstation filter keeps, in sort order.
    std::vector<std::int32_t> kept;
    kept.reserve (order.size());
    for (const auto index : order)
    {
        const auto& row = loaded[(size_t) index];
        if (workstations.empty() || workstations.count (row.format) > 0)
            kept.push_back (index);
    }
    int shown = (int) kept.size();
    if (!workstations.empty())
    {
        // With a workstation filter on, the count is made anew from the rows that the search also
        // leaves and that are available.
        shown = 0;
        for (const auto index : projects.visibleIndex())
        {
            const auto& row = loaded[(size_t) index];
            if (row.available && workstations.count (row.format) > 0)
                ++shown;
        }
    }

    ProjectTreeContent content;
    content.all.reserve (kept.size());
    for (const auto index : kept)
        if (loaded[(size_t) index].available)
            content.all.push_back (loaded[(size_t) index]);
    sortByName (content.all);

    // The folder being read: the running request's folder.
    juce::String busyFolder;
    // The row index is tested against the list before use, since a scan thread alone does not
    // guarantee a current row.
    if (scanThread != nullptr && currentRow >= 0 && currentRow < (int) rows.size())
        busyFolder = rows[(size_t) currentRow].run.folder.getFullPathName();

    auto sortedFolders = folders;
    // Sorting by path puts a folder ahead of the longer paths that begin with it, so parents come
    // before their subfolders.
    std::sort (sortedFolders.begin(), sortedFolders.end(), [] (const auto& a, const auto& b) { return a.path < b.path; });
    std::map<juce::String, size_t> folderIndex;
    for (const auto& folder : sortedFolders)
    {
        ProjectTreeFolder entry;
        entry.path = folder.path;
        entry.readTime = folder.lastReadAt;
        // The depth is the number of listed folders around this one: "/m", "/m/a" and "/m/a/b" get
        // 0, 1 and 2. Folders on disk that are not listed add nothing.
        for (const auto& other : sortedFolders)
            if (&other != &folder && liesInside (folder.path, other.path))
                ++entry.depth;
        const juce::File file (folder.path);
        entry.missing = !file.isDirectory();
        if (busyFolder.isNotEmpty() && comparable (busyFolder) == comparable (folder.path))
        {
            entry.busy = true;
            // busyFolder is filled only when scanThread exists, so the pointer needs no second
            // test here.
            entry.progressText = folderProgressText (scanThread->progress());
        }
        auto found = expandedFolders.find (folder.path);
        // A folder not seen before is entered as closed.
        if (found == expandedFolders.end())
            found = expandedFolders.emplace (folder.path, false).first;
        entry.expanded = found->second;
        // Taken before the push, when the size is the position the entry will get. These positions
        // hold until the workstation filter replaces content.folders further down; folderIndex
        // must not be used after that.
        folderIndex[folder.path] = content.folders.size();
        content.folders.push_back (std::move (entry));
    }

    if (!keptFailures.empty())
    {
        const FolderOwners owners (folders);
        // A failed file is shown under the innermost listed folder around it; one outside the
        // listed folders is left out.
        for (const auto& failure : keptFailures)
            if (const auto at = folderIndex.find (owners.ownerOf (failure.path)); at != folderIndex.end())
                content.folders[at->second].failedFiles.emplace_back (failure.path, importErrorText (failure.message));
    }

    // One project can land in several groups at once, such as its folder, the favourites and the
    // recent ones. Unavailable projects stay in their folder, in "earlier" and in the favourites,
    // but not in "all" or "recent".
    for (const auto index : kept)
    {
        const auto& row = loaded[(size_t) index];
        const auto& folder = owner[(size_t) index];
        const ProjectTreeRow item (row);
        if (folder.isEmpty())
            content.earlier.push_back (item);
        else if (const auto at = folderIndex.find (folder); at != folderIndex.end())
            content.folders[at->second].rows.push_back (item);
        if (row.favorite)
            content.favorites.push_back (item);
        if (row.available && row.lastOpenedAt != 0)
            content.recent.push_back (item);
    }

    // Under a workstation filter, folders without a matching project disappear, apart from the
    // cases collected in keep.
    if (!workstations.empty())
    {
        std::vector<ProjectTreeFolder> keptFolders;
        for (size_t i = 0; i < content.folders.size(); ++i)
        {
            const auto& f = content.folders[i];
            bool nestedRows = false;
            // A folder without rows of its own stays when a listed folder inside it has some, so
            // that the tree still leads there.
            for (const auto& other : content.folders)
                if (&other != &f && !other.rows.empty() && liesInside (other.path, f.path))
                    nestedRows = true;
            const bool special = f.missing || isProjectPackage (juce::File (f.path));
            // Folders that are busy, missing, a project package or have failed files stay because
            // they have something to show besides rows; the selected folder stays so that the
            // selection does not vanish.
            const bool keep = !f.rows.empty() || nestedRows || f.busy || special || !f.failedFiles.empty() ||
                              (currentSection == LibrarySection::folder && comparable (f.path) == comparable (currentFolder));
            if (keep)
                keptFolders.push_back (f);
        }
        content.folders = std::move (keptFolders);
    }
    // Runs after the filter on purpose: a folder of five projects of which the filter keeps one
    // can be shown as that single project, and subfolders dropped above no longer count as inner
    // ones.
    for (auto& f : content.folders)
    {
        bool inner = false;
        for (const auto& other : content.folders)
            if (&other != &f && liesInside (other.path, f.path))
                inner = true;
        const bool special = f.missing || isProjectPackage (juce::File (f.path));
        f.showAsProject = f.rows.size() == 1 && !special && !inner && f.failedFiles.empty();
    }

    // Sorted before it is cut, so that the eight newest remain. projectsInScope uses the same
    // limit, and the two must change together for tree and list to agree.
    std::stable_sort (content.recent.begin(), content.recent.end(), newestOpenedFirst<ProjectTreeRow>);
    if (content.recent.size() > 8)
        content.recent.resize (8);
    sortByName (content.favorites);

    std::vector<ProjectRecord> removedRecords;
    auto* db = reader();
    // Records already at hand are used without asking the database. If neither source delivers,
    // the removed group stays empty and the rest of the panel is still shown.
    if (removedJustRead || (db != nullptr && readRemovedProjects (*db, removedRecords).isEmpty()))
    {
        ProjectRowSet removedRows;
        removedRows.load (removedJustRead ? *removedJustRead : removedRecords);
        const auto removed = removedRows.filteredRows();
        content.removed.assign (removed.begin(), removed.end());
    }

    content.activeKey = sectionKey();
    // 0 when no workstation filter is on; otherwise the number of loaded rows, available or not.
    content.total = workstations.empty() ? 0 : (int) loaded.size();
    content.openSections = sectionsOpen;
    content.shownCount = shown;
    if (auto* v = views())
    {
        // Content and entries are moved into the view and must not be read after this.
        v->setTreeContent (std::move (content));
        v->setDawFilterEntries (std::move (entries), onDisk);
    }
}

// Makes one chip per workstation among the available projects and sets total to the available
// projects, or during a search to those it found. Projects without a badge text get no chip but
// still count in the total.
std::vector<DawFilterEntry> LibraryTabController::dawChipEntries (int& total) const
{
    const auto& loaded = projects.loadedRows();
    std::map<juce::String, int> perDaw, found;
    for (const auto& row : loaded)
        if (row.available && dawBadgeText (row.format).isNotEmpty())
            ++perDaw[row.format];
    // During a search the chips count what it found; they keep the library's order, so
    // that they do not move under the pointer while the user types.
    const bool searching = projects.hasFilter();
    total = 0;
    if (searching)
    {
        for (const auto index : projects.visibleIndex())
            if (const auto& row = loaded[(size_t) index]; row.available)
            {
                ++total;
                if (dawBadgeText (row.format).isNotEmpty())
                    ++found[row.format];
            }
    }
    else
        for (const auto& row : loaded)
            total += row.available ? 1 : 0;
    std::vector<DawFilterEntry> entries;
    for (const auto& [key, count] : perDaw)
        entries.push_back ({key, count, workstations.count (key) > 0});
    // Sorted by the library's counts before the search counts go in. With 10 and 4 projects in the
    // library and 1 and 3 found, the chips keep their places and show 1 and 3. Equal counts stay
    // in key order, as the map delivered them.
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.count > b.count; });
    if (searching)
        for (auto& entry : entries)
            entry.count = found[entry.key];
    // With fewer than two workstations there is nothing to filter: the bar hides.
    if (entries.size() < 2)
        entries.clear();
    return entries;
}

void LibraryTabController::refreshDawChips()
{
    int total = 0;
    auto entries = dawChipEntries (total);
    if (auto* v = views())
        v->setDawFilterEntries (std::move (entries), total);
}

// Gives the rows of the current section that pass the search and the workstation filter, with
// paths shortened to their folder.
std::vector<ProjectRow> LibraryTabController::projectsInScope()
{
    const auto& loaded = projects.loadedRows();
    const auto& owner = ownersOfRows (listFolders());
    std::vector<std::int32_t> inScope;
    for (const auto index : projects.visibleIndex())
        if (rowInSection (loaded[(size_t) index], owner[(size_t) index]))
            inScope.push_back (index);
    const auto newest = [&loaded] (std::int32_t a, std::int32_t b)
    { return newestOpenedFirst (loaded[(size_t) a], loaded[(size_t) b]); };
    if (currentSection == LibrarySection::recent)
    {
        // The eight newest are chosen without regard to the search, which then narrows them. If a
        // search finds three opened projects and two of them are among the eight, two are listed.
        std::vector<std::int32_t> recent;
        for (const auto index : projects.orderIndex())
            if (rowInSection (loaded[(size_t) index], owner[(size_t) index]))
                recent.push_back (index);
        std::stable_sort (recent.begin(), recent.end(), newest);
        if (recent.size() > 8)
            recent.resize (8);
        const std::set<std::int32_t> eight (recent.begin(), recent.end());
        inScope.erase (std::remove_if (inScope.begin(), inScope.end(),
                                       [&] (std::int32_t index) { return eight.count (index) == 0; }),
                       inScope.end());
        std::stable_sort (inScope.begin(), inScope.end(), newest);
    }
    std::vector<ProjectRow> result;
    result.reserve (inScope.size());
    // The few folders are made comparable once each, not once per row.
    std::unordered_map<juce::String, juce::String> foldedBases;
    for (const auto index : inScope)
    {
        auto& added = result.emplace_back (loaded[(size_t) index]);
        // Inside a folder section the paths start at the chosen folder, elsewhere at the folder
        // that owns the project. A project without an owner keeps the shown path it was loaded
        // with.
        const auto& base = currentFolder.isNotEmpty() ? currentFolder : owner[(size_t) index];
        if (base.isEmpty())
            continue;
        auto folded = foldedBases.find (base);
        if (folded == foldedBases.end())
            folded = foldedBases.emplace (base, comparable (base)).first;
        added.shownPath = relativeToFolded (added.path, folded->second);
    }
    // An optional further narrowing, applied last to the finished rows.
    if (narrowRows)
        return narrowRows (std::move (result));
    return result;
}

// Gives positions in loadedRows after search, workstation filter and narrowRows, in the order of
// the visible index. The section plays no part here.
std::vector<std::int32_t> LibraryTabController::filteredRowIndex() const
{
    const auto& loaded = projects.loadedRows();
    std::vector<std::int32_t> kept;
    for (const auto index : projects.visibleIndex())
        if (workstations.empty() || workstations.count (loaded[(size_t) index].format) != 0)
            kept.push_back (index);
    if (!narrowRows)
        return kept;
    // This local list hides the member of the same name that rebuildLibraryPanel reads.
    std::vector<ProjectRow> rows;
    rows.reserve (kept.size());
    for (const auto index : kept)
        rows.push_back (loaded[(size_t) index]);
    // narrowRows hands back rows, not positions, so they are matched again by key. The order it
    // returns them in has no effect.
    std::set<juce::String> narrowed;
    for (const auto& row : narrowRows (std::move (rows)))
        narrowed.insert (row.key);
    kept.erase (std::remove_if (kept.begin(), kept.end(),
                                [&] (std::int32_t index) { return narrowed.count (loaded[(size_t) index].key) == 0; }),
                kept.end());
    return kept;
}

void LibraryTabController::showAllProjects()
{
    currentSection = LibrarySection::all;
    currentFolder = {};
    showingRemoved = false;
    clearSearch();
    updateProjectListEmptyText();
    // Comes last because it reads the section, the folder and the removed flag set above.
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
    // Any key other than "recent" and "favorites" ends up as "earlier"; folders are chosen through
    // selectFolder.
    currentSection = key == "recent"      ? LibrarySection::recent
                     : key == "favorites" ? LibrarySection::favorites
                                          : LibrarySection::earlier;
    // Has to be emptied, since projectsInScope would otherwise go on shortening paths against the
    // old folder.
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

void LibraryTabController::noteProjectOpened (const juce::String& key, std::int64_t time)
{
    projects.setLastOpened (key, time);
    // While the detail view is open the rebuild is left out; the new time is already stored in the
    // rows and shows at the next rebuild.
    if (auto* v = views(); v != nullptr && !v->isDetailVisible())
        rebuildLibraryPanel();
}

// Queues the database change and updates the rows in memory once it has succeeded, so a failed
// write leaves the shown state as it was.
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
            // The callback can arrive after the controller has gone. The weak pointer and the flag
            // behind it must be tested before a member is touched; the log call above needs no
            // controller.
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
    // The set is ordered, so the saved text does not depend on the order of clicking: choosing
    // "reaper" and then "ableton" stores "ableton,reaper".
    for (const auto& id : workstations)
        ids.add (id);
    library.write ("library_daw_filter", ids.joinIntoString (","));
    if (!showingRemoved)
        updateProjectListEmptyText();
    rebuildLibraryPanel();
}

// Drops chosen workstations that no longer have an available project. It saves the result but does
// not rebuild the panel.
void LibraryTabController::pruneDawFilter()
{
    std::set<juce::String> present;
    for (const auto& row : projects.loadedRows())
        if (row.available && dawBadgeText (row.format).isNotEmpty())
            present.insert (row.format);
    std::set<juce::String> kept;
    // With fewer than two workstations the chip bar is hidden, so the filter is emptied as a
    // whole; otherwise it would go on hiding projects with no chip to switch it off. The test has
    // to match the one in dawChipEntries.
    if (present.size() >= 2)
        for (const auto& id : workstations)
            if (present.count (id) > 0)
                kept.insert (id);
    // Without a change nothing is written to the settings.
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
    // The view learns the new order before the rebuild sends it fresh content.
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
    // Closed groups are written too, for example "all=1,recent=0,favorites=1,folders=1".
    for (const auto* group : movableGroups)
        pairs.add (juce::String (group) + (sectionsOpen.count (group) > 0 ? "=1" : "=0"));
    library.write ("library_section_state", pairs.joinIntoString (","));
    rebuildLibraryPanel();
}

void LibraryTabController::toggleFolderExpanded (const juce::String& path)
{
    // A path not in the map yet is entered as closed by the lookup, so its first toggle opens it.
    expandedFolders[path] = !expandedFolders[path];
    const auto folders = listFolders();
    std::map<juce::String, bool> kept;
    juce::var list;
    for (const auto& [folder, open] : expandedFolders)
    {
        const bool listed = std::any_of (folders.begin(), folders.end(), [&folder = folder] (const auto& f) { return f.path == folder; });
        // Just the open folders that are still listed are kept and saved. Closed ones drop out
        // here and are entered again as closed by rebuildLibraryPanel.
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
    // A reference to the real list, so the changes below act on the member. Any key other than the
    // studio's means the library's list.
    auto& list = settingKey == "studio_recent_searches" ? recentStudio : recentLibrary;
    // Walks backwards because removing an entry shifts the later ones. An earlier entry that
    // differs only in case goes, so searching "Bass" after "bass" leaves one entry, in front and
    // in the new spelling.
    for (int i = list.size(); --i >= 0;)
        if (list[i].equalsIgnoreCase (trimmed))
            list.remove (i);
    list.insert (0, trimmed);
    while (list.size() > recentSearchLimit)
        list.remove (list.size() - 1);
    // Line breaks separate the entries, so a comma inside a search stays part of it.
    library.write (settingKey, list.joinIntoString ("\n"));
    // Comparing addresses tells which list was changed; the studio's list is saved but not sent to
    // this view.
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

// A text of blanks is neither remembered nor logged. The time and hit count in the log line are
// those of the last search that set them.
void LibraryTabController::searchCommitted (const juce::String& text)
{
    rememberRecentSearch ("recent_searches", text);
    if (text.trim().isNotEmpty())
        logSearchTiming ("project list");
}
} // namespace sarnik
