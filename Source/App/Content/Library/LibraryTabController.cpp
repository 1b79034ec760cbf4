// The project list and the library search of the library tab's controller.

#include "App/Content/Library/LibraryTabController.h"

#include "App/Content/Library/ProjectRecords.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Database/FullTextSearch.h"
#include "Core/Update/Store/IntegrityProbe.h"

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

constexpr juce::int64 integrityCheckPeriod = 604800;
} // namespace

// The check is also due when the stored time is unusable. With stored "1000000", a call at 1604799
// is 604799 seconds later and not due; one second later the difference reaches 604800 and it is.
bool integrityCheckDue (const juce::String& stored, juce::int64 nowSeconds, bool force)
{
    if (force || stored.isEmpty() || !stored.containsOnly ("0123456789"))
        return true;
    const auto last = stored.getLargeIntValue();
    // A stored time in the future, as after the system clock was set back, would give a negative
    // difference and hold the check off until the clock caught up, so it counts as due.
    return last > nowSeconds || nowSeconds - last >= integrityCheckPeriod;
}

LibraryTabController::LibraryTabController (LibraryPort& libraryPort, PlatformShell& platformShell,
                                            std::function<double()> clockMs, ScanFactory scans)
    : library (libraryPort), shell (platformShell), clock (std::move (clockMs)), scanFactory (std::move (scans))
{
}

LibraryTabController::~LibraryTabController()
{
    *alive = false;
    // The flag is cleared first: a probe callback that still runs during or after this reset finds
    // it false and returns before it touches a member.
    integrityProbe.reset();
}

SarnikDatabase* LibraryTabController::reader() const
{
    return library.reader();
}

// Replaces the sets and lists rather than merging into them. The last project's uid is only stored
// here; restoreLastProject tests it against uidIds, which a load has to fill first.
void LibraryTabController::restoreState (const RestoredUiState& state)
{
    workstations.clear();
    for (const auto& id : state.dawFilter)
        workstations.insert (id);
    sectionsOpen = state.openSections;
    expandedFolders.clear();
    for (const auto& path : state.expandedFolders)
        expandedFolders[path] = true;
    sectionOrder = state.sectionOrder;
    recentLibrary = state.recentSearches;
    recentStudio = state.studioRecentSearches;
    lastProjectUid = state.lastProjectUid;
    if (auto* v = views())
    {
        v->setRecentSearches (recentLibrary);
        // An empty order means none was saved, and the tree then keeps the order it has.
        if (!sectionOrder.isEmpty())
            v->setTreeGroupOrder (sectionOrder);
    }
}

std::set<std::int64_t> LibraryTabController::presentIds() const
{
    std::set<std::int64_t> ids;
    for (const auto& [uid, id] : uidIds)
        ids.insert (id);
    return ids;
}

// On success the order matters: the lookups are filled before the search runs, since the search
// takes its ids from uidIds, and the rows are sorted and filtered before the panel and the table
// are built from them. A failed read empties the table and the tree and returns false without
// calling onProjectListLoaded.
bool LibraryTabController::loadProjectList()
{
    if (beforeListChange)
        beforeListChange();
    // The counts of the old list are dropped; the rows that showed them are replaced below.
    projects.forgetCounts();
    showingRemoved = false;
    // The index was built for the old list, so the next search with terms builds it again.
    searchIndexReady = false;

    std::vector<ProjectRecord> records;
    auto* db = reader();
    const auto error = db != nullptr ? readPresentProjects (*db, records) : juce::String ("Keine Verbindung");
    if (error.isNotEmpty())
    {
        log ("Project list | could not be read | " + error);
        if (auto* v = views())
        {
            v->setTableRows ({});
            ProjectTreeContent empty;
            empty.shownCount = -1;
            empty.openSections = sectionsOpen;
            v->setTreeContent (std::move (empty));
            v->setTableEmptyText (TRANS ("The project list could not be read. Details are in the log."));
        }
        // With no ids left, restoreLastProject finds no project and a search has no present ids to
        // work on.
        uidIds.clear();
        return false;
    }

    // Only a successful read counts as a new generation.
    ++listGeneration;
    versions.forget();
    uidIds.clear();
    uidPaths.clear();
    uidMasters.clear();
    uidIds.reserve (records.size());
    uidPaths.reserve (records.size());
    for (const auto& r : records)
    {
        uidIds[r.uid] = r.id;
        uidPaths[r.uid] = r.path;
        // A project without a master file gets no entry, so a lookup in uidMasters has to expect a
        // missing uid.
        if (r.masterPath.isNotEmpty())
            uidMasters[r.uid] = r.masterPath;
    }
    projects.load (records);
    if (auto* v = views())
        v->setExportEnabled (!records.empty());
    pruneDawFilter();
    projects.sortBy (sortColumnId, sortAscending);
    // The text still in the search field is applied to the new rows, so a reload keeps the user's
    // search.
    applyProjectSearch (views() != nullptr ? views()->searchText() : juce::String());
    if (auto* v = views())
        v->setTableEmptyText (TRANS ("No projects in this folder yet."));

    std::vector<ProjectRecord> removed;
    if (readRemovedProjects (*db, removed).isEmpty())
    {
        // Removed projects join uidPaths but not uidIds: a uid found in the first and missing from
        // the second belongs to a removed project.
        for (const auto& r : removed)
            uidPaths[r.uid] = r.path;
        removedJustRead = std::move (removed);
    }

    readImportFailures();
    rebuildLibraryPanel();
    // The handed-over records are valid for this one rebuild only; kept longer, they could go
    // stale.
    removedJustRead.reset();
    refreshVersionGroups();
    // The rows above are shown without waiting for the groups. The callback given to versions
    // folds the table again, unless the removed projects are showing by then.
    versions.start (library.databaseFile());
    if (auto* v = views())
        v->setHasProjects (true);
    if (onProjectListLoaded)
        onProjectListLoaded();
    return true;
}

void LibraryTabController::showMidiCounts (const std::map<juce::int64, juce::int64>& counts)
{
    std::map<std::int64_t, std::int32_t> shown;
    // Clamped before the narrowing cast, which would otherwise turn a large count into a wrong
    // one: 3000000000 is shown as 2147483647, and -1 as 0.
    for (const auto& [id, count] : counts)
        shown[(std::int64_t) id] = (std::int32_t) juce::jlimit<juce::int64> (0, std::numeric_limits<std::int32_t>::max(), count);
    projects.setMidiCounts (std::move (shown));
    countsChanged (projectColumns::midi);
}

void LibraryTabController::showPluginCounts (std::map<std::int64_t, ProjectPluginCount> counts)
{
    projects.setPluginCounts (std::move (counts));
    countsChanged (projectColumns::plugins);
}

// The new counts can change the order only when the table is sorted by their column. The removed
// projects come from a row set of their own, so while they show, the table is left alone and the
// counts wait in projects.
void LibraryTabController::countsChanged (int columnId)
{
    if (sortColumnId == columnId)
        projects.sortBy (sortColumnId, sortAscending);
    if (auto* v = views(); v != nullptr && !showingRemoved)
    {
        v->setTableCounts (foldRows (v->tableCurrentKey()));
    }
}

bool LibraryTabController::prepareProjectSearch()
{
    if (searchIndexReady)
        return true;
    auto* db = reader();
    const auto error = db != nullptr ? rebuildStudioProjectIndex (*db) : juce::String ("Keine Verbindung");
    // A failure leaves the flag false, so the next search tries to build the index again.
    searchIndexReady = error.isEmpty();
    if (!searchIndexReady)
        log ("Project list | could not prepare search | " + error);
    return searchIndexReady;
}

// The result has three cases: no value when the text holds no terms, an empty set with
// searchFailed set when the index or a lookup failed, and otherwise the combined hits, which may
// be empty too. Callers tell the two empty sets apart by searchFailed.
std::optional<std::set<std::int64_t>> LibraryTabController::matchProjectSearch (const juce::String& text,
                                                                                const std::set<std::int64_t>& ids)
{
    searchFailed = false;
    const auto terms = searchTermsOf (text);
    if (terms.empty())
        return std::nullopt;
    std::vector<std::set<std::int64_t>> hits;
    const auto keys = searchKeysOf (terms);
    bool complete = prepareProjectSearch();
    for (size_t i = 0; complete && i < terms.size(); ++i)
    {
        // A project is found by its own names, by the names of its tracks, clips and samples,
        // and by its key where the term names one.
        const auto term = juce::String::fromUTF8 (terms[i].text.c_str());
        std::vector<std::int64_t> byName, byContent, byKey;
        auto error = matchStudioProjects (*reader(), term, byName);
        if (error.isEmpty())
            error = matchDocumentProjects (*reader(), term, byContent);
        if (error.isEmpty() && keys[i])
            error = matchKeyProjects (*reader(), storedKeySpellings (*keys[i]), byKey);
        if (error.isNotEmpty())
        {
            log ("Project list | search failed | " + error);
            complete = false;
            break;
        }
        // One set per term, the union of its three lookups, so hits[i] belongs to terms[i]. A
        // failed lookup leaves hits shorter than terms, and the return below then keeps it from
        // being combined.
        auto& set = hits.emplace_back (byName.begin(), byName.end());
        set.insert (byContent.begin(), byContent.end());
        set.insert (byKey.begin(), byKey.end());
    }
    if (!complete)
    {
        // Not "no project matches": the user is told that the search itself failed.
        searchFailed = true;
        return std::set<std::int64_t>();
    }
    return combineSearchHits (terms, hits, ids);
}

void LibraryTabController::applyProjectSearch (const juce::String& text)
{
    if (searchTermsOf (text).empty())
    {
        searchFailed = false;
        projects.setFilter (std::nullopt);
        return;
    }
    // After a failed search this filter is an empty set and hides every row; searchFailed lets
    // updateProjectListEmptyText say why.
    projects.setFilter (matchProjectSearch (text, presentIds()));
}

void LibraryTabController::clearSearch()
{
    if (auto* v = views())
        v->setSearchText ({});
    // Setting the field's text reports no change, so the filter has to be dropped here.
    applyProjectSearch ({});
}

void LibraryTabController::searchLibrary (const juce::String& text)
{
    const double started = clock();
    const bool typed = text.trim().isNotEmpty();
    // A typed search covers the whole library, so it first leaves the section, the folder or the
    // removed projects. Blank text leaves them as they are.
    if (typed && (currentSection != LibrarySection::all || currentFolder.isNotEmpty() || showingRemoved))
    {
        currentSection = LibrarySection::all;
        currentFolder = {};
        showingRemoved = false;
        rebuildLibraryPanel();
    }
    applyProjectSearch (text);
    // Reached with showingRemoved still true only when the text is blank; the removed list is then
    // read again instead of being replaced by the present projects.
    if (typed || !showingRemoved)
        updateProjectListEmptyText();
    else
        showRemovedProjects();
    refreshDawChips();
    if (auto* v = views())
        if (v->isDetailVisible())
            v->setDetailOpen (false);
    lastSearchMs = (int) std::lround (clock() - started);
    lastSearchHits = projects.visibleCount();
}

// Besides the text, this leaves the removed projects and fills the table with the rows in scope.
void LibraryTabController::updateProjectListEmptyText()
{
    showingRemoved = false;
    auto* v = views();
    if (v == nullptr)
        return;
    v->setExportEnabled (projects.size() > 0);
    refreshVersionGroups();
    // The failure is tested first because a failed search also sets a filter and would otherwise
    // read as "no match". The search text is put in after the translation, so the lookup key stays
    // fixed.
    if (searchFailed)
        v->setTableEmptyText (TRANS ("The search is not available. Details are in the log."));
    else if (projects.hasFilter())
        v->setTableEmptyText (TRANS ("No project matches SEARCH").replace ("SEARCH", v->searchText()));
    else
        v->setTableEmptyText (TRANS ("No projects in this folder yet."));
}

void LibraryTabController::refreshVersionGroups (const juce::String& key)
{
    auto* v = views();
    if (v == nullptr)
        return;
    // The rows go in before the selection, since the key's row may be hidden in the table's old
    // rows.
    v->setTableRows (foldRows (key.isNotEmpty() ? key : v->tableCurrentKey()));
    if (key.isNotEmpty())
        v->selectTableProject (key);
}

std::vector<ProjectRow> LibraryTabController::foldRows (const juce::String& currentKey)
{
    auto rows = buildVersionRows (projectsInScope(), versions.groups(), versions.openGroups(), currentKey);
    // Has to mirror the rows last handed to the table, because toggleVersionGroup looks up the
    // current row's group here.
    foldedRows.clear();
    foldedRows.reserve (rows.size());
    for (const auto& row : rows)
        foldedRows.push_back ({row.key, row.versionGroup, row.isOlderVersion});
    return rows;
}

void LibraryTabController::toggleVersionGroup (juce::int64 group, bool expand)
{
    versions.setOpen (group, expand);
    juce::String keep;
    // Works on the rows as folded before the close, while the older versions are still listed. If
    // group 7 shows head A and older version B, closing it with B current selects A. With A or a
    // row of another group current, keep stays empty and the table's own key is used.
    if (!expand)
    {
        const auto current = views() != nullptr ? views()->tableCurrentKey() : juce::String();
        const FoldedRow* head = nullptr;
        bool currentIsOlder = false;
        for (const auto& row : foldedRows)
            if (row.versionGroup == group)
            {
                if (!row.isOlderVersion)
                    head = &row;
                else if (row.key == current)
                    currentIsOlder = true;
            }
        if (currentIsOlder && head != nullptr)
            keep = head->key;
    }
    refreshVersionGroups (keep);
}

void LibraryTabController::showRemovedProjects()
{
    clearSearch();
    auto* db = reader();
    std::vector<ProjectRecord> records;
    // On a failed read the table keeps its rows and showingRemoved its value, though the search is
    // already cleared.
    if (db == nullptr || readRemovedProjects (*db, records).isNotEmpty())
        return;
    // From here on, new counts and version groups leave the table alone. The removed rows live in
    // a local set, so projects keeps the present ones.
    showingRemoved = true;
    ProjectRowSet removed;
    removed.load (records);
    std::set<std::int64_t> ids;
    for (const auto& r : records)
        ids.insert (r.id);
    removed.setFilter (matchProjectSearch (views() != nullptr ? views()->searchText() : juce::String(), ids));
    if (auto* v = views())
    {
        v->setTableRows (removed.filteredRows());
        if (removed.hasFilter())
            v->setTableEmptyText (TRANS ("No project matches SEARCH").replace ("SEARCH", v->searchText()));
        else
            v->setTableEmptyText (TRANS ("No removed projects."));
        v->setHasProjects (true);
    }
}

void LibraryTabController::showRemovedProject (const juce::String& key)
{
    showRemovedProjects();
    if (auto* v = views())
        v->selectTableProject (key);
}

juce::String LibraryTabController::restoreLastProject()
{
    if (lastProjectUid.isEmpty())
        return {};
    // uidIds holds present projects only, so a project that has since been removed is not restored
    // either.
    if (uidIds.count (lastProjectUid) > 0)
        return lastProjectUid;
    log ("Setting | last_project_uid no longer in the library | " + lastProjectUid);
    return {};
}

void LibraryTabController::scheduleIntegrityCheck (bool force)
{
    const auto stored = library.read ("integrity_checked_at");
    const juce::int64 now = juce::Time::currentTimeMillis() / 1000;
    if (!integrityCheckDue (stored, now, force))
    {
        // The stored text is known to be plain digits here, or the check would have been due. It
        // counts seconds, and juce::Time takes milliseconds.
        log ("Database | integrity_check | skipped | last " +
             juce::Time (stored.getLargeIntValue() * 1000).formatted ("%Y-%m-%d %H:%M"));
        return;
    }
    const auto file = library.databaseFile();
    if (file == juce::File())
        return;
    std::weak_ptr<bool> weak = alive;
    // Ends the earlier probe before the new one is created; the assignment alone would construct
    // the second while the first still existed.
    integrityProbe.reset();
    integrityProbe = std::make_unique<IntegrityProbe> (
        file,
        [this, weak, now] (IntegrityProbe::Outcome outcome, const juce::String&)
        {
            const auto still = weak.lock();
            if (still == nullptr || !*still)
                return;
            // Only a passed check is stamped, with the time it was scheduled. After any other
            // outcome the old stamp stays, so the check remains due, unless it was forced before
            // its time.
            if (outcome == IntegrityProbe::Outcome::ok)
                library.write ("integrity_checked_at", juce::String (now));
            else if (outcome == IntegrityProbe::Outcome::damaged)
                if (auto* v = views())
                    v->showMessage (TRANS ("The library database may be damaged. Details are in the log."));
        });
    integrityProbe->start();
}

void LibraryTabController::sortProjects (int columnId, bool forwards)
{
    if (!isSortableProjectColumn (columnId))
        return;
    // The choice is kept in the members because loadProjectList and countsChanged sort by it
    // again.
    sortColumnId = columnId;
    sortAscending = forwards;
    projects.sortBy (sortColumnId, sortAscending);
    updateProjectListEmptyText();
}
} // namespace sarnik
