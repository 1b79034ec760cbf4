/*
 * Turns menu choices into database jobs and folder scans. The methods behind the menus' library
 * changes collect what they need from the tab, then give queue a work function; its outcome comes
 * back later as onLibraryChanged or as a logged failure. Work functions capture copies and not
 * this object, so they do not depend on its lifetime, while the completion callbacks check a weak
 * pointer first. Recording an opening bypasses queue and updates the tab's row directly. Lists of
 * removed projects and import folders are read through the library's reader, which can be null.
 */
#include "App/Content/Library/ProjectActions.h"

#include "App/Content/Library/ProjectRecords.h"
#include "Core/Database/UserProjectData.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

// Compares paths without asking the disk; a folder does not count as inside itself.
bool isInside (const juce::String& path, const juce::String& folder)
{
    return juce::File (path).isAChildOf (juce::File (folder));
}
} // namespace

// Works in two passes: missing folders are dropped and counted, then nested ones are dropped
// without being counted. With Music, Music/Live and an absent Old listed, the result is Music and
// skipped is 1.
juce::StringArray existingRootFolders (const std::vector<ImportFolder>& folders, int& skipped)
{
    skipped = 0;
    juce::StringArray existing;
    for (const auto& folder : folders)
    {
        // The absolute check comes first because juce::File expects an absolute path; a relative
        // entry counts as skipped.
        if (juce::File::isAbsolutePath (folder.path) && juce::File (folder.path).exists())
            existing.add (folder.path);
        else
            ++skipped;
    }
    juce::StringArray roots;
    for (const auto& path : existing)
    {
        bool nested = false;
        for (const auto& other : existing)
            nested = nested || (other != path && isInside (path, other));
        if (!nested)
            roots.add (path);
    }
    return roots;
}

// The order of the tests is the priority: a return point with both a search and a folder is
// labelled by its search, and the section key matters only when nothing before it applies.
juce::String returnPointLabel (const ReturnPoint& point)
{
    if (point.fromFilterStudio)
        return TRANS ("Filter studio");
    if (point.removed)
        return TRANS ("Removed");
    if (point.search.isNotEmpty())
    {
        // A search for one quoted phrase brings its own quotes; the label quotes it once.
        auto query = point.search.trim();
        // The length test keeps a lone quote mark, which both starts and ends with a quote, from
        // being cut. "deep bass" in quotes loses its outer pair, while "deep" "bass" stays as
        // typed because quotes remain inside.
        if (query.length() >= 2 && query.startsWithChar ('"') && query.endsWithChar ('"') &&
            !query.substring (1, query.length() - 1).containsChar ('"'))
            query = query.substring (1, query.length() - 1);
        // The query goes in after translation, so the lookup key stays constant and a translation
        // can place it freely.
        return TRANS ("Search \"QUERY\"").replace ("QUERY", query);
    }
    // The name is taken from the text as it stands, so a path that is not absolute on this system
    // still gives a label.
    if (point.folder.isNotEmpty())
        return juce::File::createFileWithoutCheckingPath (point.folder).getFileName();
    if (point.sectionKey == "recent")
        return TRANS ("Recent");
    if (point.sectionKey == "favorites")
        return TRANS ("Favorites");
    if (point.sectionKey == "earlier")
        return TRANS ("Imported earlier");
    return TRANS ("All projects");
}

ProjectActions::ProjectActions (LibraryTabController& t, LibraryPort& l) : tab (t), library (l) {}

ProjectActions::~ProjectActions()
{
    *alive = false;
}

bool ProjectActions::canChangeLibrary() const
{
    return !tab.isScanning() && tab.waitingRequests() == 0 && library.pendingWrites() == 0;
}

// Removed is concluded from absence in the tab's id map, so a uid the tab has never heard of
// counts as removed too.
bool ProjectActions::isRemoved (const juce::String& uid) const
{
    return tab.uidToId().count (uid) == 0;
}

// An unknown uid and a stored path that is not absolute both give an empty File; callers test for
// that instead of an error.
juce::File ProjectActions::projectFileOf (const juce::String& uid) const
{
    const auto found = tab.uidToPath().find (uid);
    if (found == tab.uidToPath().end() || !juce::File::isAbsolutePath (found->second))
        return {};
    return juce::File (found->second);
}

juce::String ProjectActions::currentNameOf (const juce::String& uid) const
{
    const auto row = tab.projectRows().findByKey (uid);
    return row ? row->name : juce::String();
}

ProjectMenuState ProjectActions::menuStateFor (const juce::StringArray& uids, const juce::String& folderPath,
                                               bool isIdle) const
{
    ProjectMenuState state;
    state.selectedCount = uids.size();
    // With nothing selected an empty uid is looked up, so the state is still filled without a
    // special case.
    const auto first = uids.isEmpty() ? juce::String() : uids[0];
    state.removed = isRemoved (first);
    const auto row = tab.projectRows().findByKey (first);
    state.favourite = row && row->favorite;
    // A project can be a package, which is a directory on disk, so either kind counts as existing.
    state.fileExists = projectFileOf (first).existsAsFile() || projectFileOf (first).isDirectory();
    state.inFolder = folderPath.isNotEmpty();
    state.hasChosenMaster = tab.uidToMaster().count (first) > 0;
    state.canChangeLibrary = canChangeLibrary();
    state.isIdle = isIdle;
    return state;
}

ProjectMenuSelection ProjectActions::selectionOf (const juce::StringArray& uids, const juce::String& folderPath) const
{
    ProjectMenuSelection selection;
    selection.uids = uids;
    selection.folderPath = folderPath;
    if (!uids.isEmpty())
    {
        selection.file = projectFileOf (uids[0]);
        selection.removed = isRemoved (uids[0]);
    }
    return selection;
}

// The return value tells whether the writer accepted the job, not whether the change worked; that
// is known when the callback runs. A failure is logged and passed to onFailure if there is one,
// and the list is not reloaded.
bool ProjectActions::queue (WriteJob::Work work, bool statistics, juce::String failureLog,
                            std::function<void (const juce::String&)> onFailure)
{
    std::weak_ptr<bool> weak = alive;
    return library.enqueueUserDataJob (
        std::move (work),
        [this, weak, failureLog, onFailure] (bool ok, const juce::String& error)
        {
            if (weak.expired())
                return;
            if (!ok)
            {
                log (failureLog + error);
                if (onFailure)
                    onFailure (error);
                return;
            }
            if (onLibraryChanged)
                onLibraryChanged();
        },
        statistics);
}

bool ProjectActions::removeProjectsFromLibrary (const juce::StringArray& uids)
{
    if (uids.isEmpty())
        return false;
    return queue (
        [uids] (SarnikDatabase& db)
        {
            // One time is taken for the whole batch, so projects removed together carry the same
            // mark. The first error ends the loop and becomes the job's result; an empty string
            // means success.
            const auto now = nowMs();
            for (const auto& uid : uids)
                if (auto error = markProjectRemoved (db, uid, now); error.isNotEmpty())
                    return error;
            return juce::String();
        },
        false, "Project | could not be removed | ");
}

bool ProjectActions::restoreProjects (const juce::StringArray& uids)
{
    if (uids.isEmpty())
        return false;
    // The files are looked up now because the work function must not reach into the tab when it
    // runs later.
    std::vector<std::pair<juce::String, juce::File>> projects;
    for (const auto& uid : uids)
        projects.emplace_back (uid, projectFileOf (uid));
    return queue (
        [projects] (SarnikDatabase& db)
        {
            const auto now = nowMs();
            for (const auto& [uid, file] : projects)
            {
                if (auto error = restoreRemovedProject (db, uid, now); error.isNotEmpty())
                    return error;
                // A project with a known path is also added as an import folder of its own.
                // Restoring two projects of which one has no path makes two restores and one
                // import folder.
                if (file != juce::File())
                    if (auto error = addImportFolder (db, file, now); error.isNotEmpty())
                        return error;
            }
            return juce::String();
        },
        false, "Project | could not be restored | ");
}

bool ProjectActions::renameProject (const juce::String& uid, const juce::String& name)
{
    // A failed rename is logged and told: the list simply staying as it was reads as success.
    std::weak_ptr<bool> weak = alive;
    // The one job that passes an onFailure: queue writes the log entry first and then calls it
    // with the error.
    return queue ([uid, name] (SarnikDatabase& db) { return setProjectDisplayName (db, uid, name, nowMs()); }, false,
                  "Project | could not be renamed | ",
                  [this, weak] (const juce::String& error)
                  {
                      if (!weak.expired() && onRenameFailed)
                          onRenameFailed (TRANS ("The project could not be renamed: ERROR").replace ("ERROR", error));
                  });
}

// Which projects go with the folder is settled before the job is queued, from the import folders
// as read now and the tab's lists. Without a reader or a readable folder list nothing is queued,
// since ownership could not be decided.
bool ProjectActions::removeFolder (const juce::String& folderPath)
{
    auto* db = library.reader();
    if (db == nullptr)
        return false;
    std::vector<ImportFolder> folders;
    if (listImportFolders (*db, folders).isNotEmpty())
        return false;
    // Every present project counts, not only those a search shows at the moment.
    std::vector<FolderProject> present;
    present.reserve (tab.uidToId().size());
    // Walking the id map leaves out removed projects; one without a path is passed over because
    // ownership is decided by path.
    for (const auto& [uid, id] : tab.uidToId())
        if (const auto path = tab.uidToPath().find (uid); path != tab.uidToPath().end())
            present.push_back ({uid, path->second});
    const auto uids = projectsOwnedByFolder (present, folders, folderPath);
    return queue (
        [uids, folderPath] (SarnikDatabase& writer)
        {
            // The projects are marked first and the folder entry goes last, so an error while
            // marking returns before the folder is taken out.
            const auto now = nowMs();
            for (const auto& uid : uids)
                if (auto error = markProjectRemoved (writer, uid, now); error.isNotEmpty())
                    return error;
            return removeImportFolder (writer, folderPath);
        },
        true, "Folder | could not be removed | ");
}

bool ProjectActions::deleteProjects (const juce::StringArray& uids)
{
    if (uids.isEmpty())
        return false;
    return queue (
        [uids] (SarnikDatabase& db)
        {
            for (const auto& uid : uids)
                if (auto error = forgetRemovedProject (db, uid); error.isNotEmpty())
                    return error;
            return juce::String();
        },
        true, "Project | could not be deleted | ");
}

// No uids are collected beforehand: the job covers what is removed when it runs, not what was
// removed when the question was shown.
bool ProjectActions::deleteAllRemoved()
{
    return queue ([] (SarnikDatabase& db) { return forgetAllRemovedProjects (db); }, true,
                  "Project | removed projects could not be deleted | ");
}

juce::String ProjectActions::removedProjectName (const juce::String& uid) const
{
    auto* db = library.reader();
    if (db == nullptr)
        return {};
    std::vector<ProjectRecord> removed;
    if (const auto error = readRemovedProjects (*db, removed); error.isNotEmpty())
    {
        log ("Project | removed list not readable | " + error);
        return {};
    }
    for (const auto& record : removed)
        if (record.uid == uid)
        {
            // The first name that is not empty wins: display name, then title, then file name.
            // With neither of the first two, a path ending in Song.ext gives Song.
            if (record.displayName.isNotEmpty())
                return record.displayName;
            if (record.title.isNotEmpty())
                return record.title;
            return juce::File::createFileWithoutCheckingPath (record.path).getFileNameWithoutExtension();
        }
    return {};
}

// The -1 keeps an unreadable list apart from an empty one, which gives 0.
int ProjectActions::removedCount() const
{
    auto* db = library.reader();
    if (db == nullptr)
        return -1;
    std::vector<ProjectRecord> removed;
    if (const auto error = readRemovedProjects (*db, removed); error.isNotEmpty())
    {
        log ("Project | removed list not readable | " + error);
        return -1;
    }
    return (int)removed.size();
}

bool ProjectActions::recordOpening (const juce::String& uid)
{
    // Taken at the call and not in the job, so a wait in the queue does not shift it and the
    // database and the tab's row get the same value.
    const auto now = nowMs();
    std::weak_ptr<bool> weak = alive;
    // Not sent through queue, because success there reloads the whole list; here it is enough to
    // update one row.
    return library.enqueueUserDataJob ([uid, now] (SarnikDatabase& db) { return setProjectLastOpened (db, uid, now); },
                                       [this, weak, uid, now] (bool ok, const juce::String& error)
                                       {
                                           if (weak.expired())
                                               return;
                                           if (!ok)
                                               log ("Project | last opened could not be recorded | " + error);
                                           else
                                               tab.noteProjectOpened (uid, now);
                                       },
                                       false);
}

void ProjectActions::readProjectAgain (const juce::String& uid)
{
    const auto path = tab.uidToPath().find (uid);
    if (path == tab.uidToPath().end())
        return;
    // The project's own path is the scan root. The first flag has it read even when unchanged, the
    // second leaves removed projects out.
    tab.startFolderScan (juce::File (path->second), true, false, {}, {});
}

// The guard is tested once, before the loop, since the scans started here would themselves block
// it. Three listed folders, one missing and one nested in the third, start one scan and return 1.
int ProjectActions::readAllAgain (std::vector<int>* runs)
{
    if (!canReadAllAgain())
        return -1;
    auto* db = library.reader();
    if (db == nullptr)
        return -1;
    std::vector<ImportFolder> folders;
    if (listImportFolders (*db, folders).isNotEmpty())
        return -1;
    int skipped = 0;
    // Nested folders are left out because the scan of their parent already covers them.
    for (const auto& folder : existingRootFolders (folders, skipped))
    {
        const int run = tab.startFolderScan (juce::File (folder), true, false, {}, {});
        if (runs != nullptr)
            runs->push_back (run);
    }
    log ("Scan | read all again | skipped " + juce::String (skipped));
    return skipped;
}
} // namespace sarnik
