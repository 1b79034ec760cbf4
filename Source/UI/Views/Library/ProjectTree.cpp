/*
 * Shows the projects in a scrolling tree of headings, folders and projects. setItems() flattens
 * the groups into one list of rows, after which name shortening, vertical positions and the scroll
 * range are worked out in that order; painting and hit testing both read the resulting rows.
 * Clicks and keys mostly turn into callbacks, and an opened or closed group appears only when the
 * owner calls setItems() again. Selection and current row are therefore kept as keys and not as
 * indices, so that they survive a rebuild. Movable headings can be dragged, which changes the
 * order used by the next rebuild.
 */
#include "UI/Views/Library/ProjectTree.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Workstations.h"
#include "Core/Platform/TextCase.h"
#include "UI/Look/FolderIcon.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Colours are written as alpha, red, green, blue. The hover colour is white with an alpha of 9 out
// of 255, so it only tints the row under it.
constexpr juce::uint32 background = 0xff1a1d21, highlight = 0xff2a1f10, accent = 0xffff8c00, hover = 0x09ffffff,
                       guide = 0xff333840, headerText = 0xffe6e8ea, rowText = 0xffb4b9c0, dim = 0xff6a7078,
                       ghostFill = 0xff212429, ghostLine = 0xff454b56, failedRed = 0xffe04040;

// These four headings can be dragged and appear in the order list. The headings "earlier" and
// "removed" are not among them and stay at the bottom.
bool isMovable (const juce::String& key)
{
    return key == "all" || key == "recent" || key == "favorites" || key == "folders";
}

// Accepts both kinds of slash, whatever the platform. "C:\Music\Set\" gives "Set"; a text without
// a slash comes back whole, because the index -1 plus 1 is 0.
juce::String lastComponent (const juce::String& path)
{
    const auto trimmed = path.trimCharactersAtEnd ("/\\");
    return trimmed.substring (juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\')) + 1);
}
/** The name part of a row's label: a project's label may carry a note after two blanks. */
juce::String shownName (const ProjectTreeItem& item)
{
    // "Song  note" is split at the two blanks and gives "Song"; paintRow() draws the rest
    // separately in a dimmer colour.
    const int gap = item.label.indexOf ("  ");
    return gap >= 0 ? item.label.substring (0, gap) : item.label;
}
} // namespace

// The shapes are drawn in a square of 16 by 16, which paintRow() moves into place. A key without a
// shape, such as "earlier", gives an empty path and so no icon.
juce::Path groupIconPath (const juce::String& key)
{
    juce::Path p;
    const auto polygon = [&p] (std::initializer_list<juce::Point<float>> points)
    {
        bool first = true;
        for (const auto& point : points)
        {
            if (first)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
            first = false;
        }
        p.closeSubPath();
    };
    if (key == "all")
        polygon ({{8, 1.8f}, {14.6f, 7.6f}, {12.6f, 7.6f}, {12.6f, 14}, {9.4f, 14}, {9.4f, 10}, {6.6f, 10}, {6.6f, 14},
                  {3.4f, 14}, {3.4f, 7.6f}, {1.4f, 7.6f}});
    else if (key == "recent")
        p.addEllipse (1.4f, 1.4f, 13.2f, 13.2f);
    else if (key == "favorites")
        polygon ({{8, 1.5f}, {9.9f, 5.6f}, {14.4f, 6.1f}, {11, 9.1f}, {12, 13.6f}, {8, 11.3f}, {4, 13.6f}, {5, 9.1f},
                  {1.6f, 6.1f}, {6.1f, 5.6f}});
    else if (key == "folders")
        polygon ({{1.5f, 5}, {5.5f, 5}, {7.3f, 3}, {14.5f, 3}, {14.5f, 13}, {1.5f, 13}});
    else if (key == "removed")
    {
        // The bin consists of a lid, its handle and a body that narrows towards the bottom;
        // paintRow() adds the two slots.
        p.addRectangle (2.0f, 3.0f, 12.0f, 1.8f);
        p.addRectangle (6.0f, 1.3f, 4.0f, 1.5f);
        polygon ({{3.1f, 5.4f}, {12.9f, 5.4f}, {11.9f, 14.1f}, {4.1f, 14.1f}});
    }
    return p;
}

// Finds out how much of the path still exists by walking up to the nearest existing folder. If
// "/Volumes/Disk/Songs" is gone and only "/Volumes" is left, the drive is missing; if
// "/home/music" is left of "/home/music/Songs", only the folder is.
juce::String missingFolderStatus (const juce::String& path)
{
    // A path of another platform is not absolute here and cannot be walked, so it counts as a
    // missing drive.
    if (!juce::File::isAbsolutePath (path))
        return TRANS ("drive missing");
    auto folder = juce::File (path);
    while (!folder.isDirectory())
    {
        const auto parent = folder.getParentDirectory();
        // A root is its own parent, which ends the loop when not even the root exists.
        if (parent == folder)
            return TRANS ("drive missing");
        folder = parent;
    }
    if (folder.getParentDirectory() == folder || folder.getFullPathName() == "/Volumes")
        return TRANS ("drive missing");
    return TRANS ("folder missing");
}

// Builds the text for the folder's tooltip, with at most 8 files named so that it stays readable.
// For 11 files it has 10 lines: the count, 8 names with their reasons, and a line for the other 3.
juce::String failedFilesNote (const std::vector<std::pair<juce::String, juce::String>>& files)
{
    if (files.empty())
        return {};
    constexpr size_t listed = 8;
    juce::StringArray lines;
    lines.add (files.size() == 1
                   ? TRANS ("1 project could not be read.")
                   : interfaceCountedText (TRANS ("COUNT projects could not be read."), (int)files.size()));
    for (size_t i = 0; i < files.size() && i < listed; ++i)
        lines.add (lastComponent (files[i].first) + ": " + files[i].second);
    if (files.size() > listed)
        lines.add (interfaceCountedText (TRANS ("and COUNT more"), (int)(files.size() - listed)));
    return lines.joinIntoString ("\n");
}

ProjectTree::ProjectTree()
{
    setTitle (TRANS ("All projects"));
    setWantsKeyboardFocus (true);
    // Whether the bar shows is decided in updateScrollBar(), because rowWidth() depends on it.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
}

ProjectTree::~ProjectTree()
{
    scrollBar.removeListener (this);
}

// Gives a row an identity that outlasts a rebuild. The prefix keeps a folder, a heading and a
// project with equal text apart. A project listed in several groups has the same key in each of
// them; currentItemIndex() then picks one.
juce::String ProjectTree::itemKey (const ProjectTreeItem& item)
{
    if (item.isFolder)
        return "folder:" + item.groupKey;
    // Has to come before the test for isGroup, since the heading of the removed projects has both
    // flags.
    if (item.isRemovedGroup)
        return "removed:" + item.groupKey;
    if (item.isGroup)
        return "root:" + item.groupKey;
    return "project:" + item.projectKey;
}

// The group key is filled only for a folder shown as a single project, where it holds the folder's
// path and is passed on to the context menu. Rows inside an open folder leave it empty and set
// inFolder instead, which moves them in and draws the guide line.
void ProjectTree::addProjectRow (const ProjectTreeRow& row, int depth, const juce::String& countText,
                                 const juce::String& groupKey, bool inFolder)
{
    ProjectTreeItem item;
    item.label = row.name;
    item.countText = countText;
    item.projectKey = row.key;
    item.depth = depth;
    item.isRemoved = row.removed;
    item.favorite = row.favorite;
    item.format = row.format;
    item.groupKey = groupKey;
    item.inFolder = inFolder;
    rows.push_back (std::move (item));
}

void ProjectTree::addFolderItems (const ProjectTreeFolder& f)
{
    auto name = lastComponent (f.path);
    if (f.missing)
        name << " (" << missingFolderStatus (f.path) << ")";
    juce::String note;
    // Progress takes precedence over the date of the last reading; a readTime of 0 means there is
    // no date to show.
    if (f.busy)
        note = f.progressText;
    else if (f.readTime != 0)
        note = TRANS ("read DATE").replace ("DATE", InterfaceDates().date (f.readTime));
    // Such a folder appears as its project alone, with the note in the place of the count. With no
    // project or with more than one it falls back to a normal folder row.
    if (f.showAsProject && f.rows.size() == 1)
    {
        addProjectRow (f.rows[0], f.depth + 1, note, f.path);
        return;
    }
    ProjectTreeItem item;
    item.label = name;
    item.countText = f.busy ? f.progressText : juce::String ((int) f.rows.size());
    // A folder of depth 0 gets a row of depth 1, and its projects get depth 2.
    item.depth = f.depth + 1;
    item.isFolder = true;
    item.expandable = true;
    item.expanded = f.expanded;
    item.groupKey = f.path;
    item.folderNote = note;
    item.failedCount = (int) f.failedFiles.size();
    item.failedNote = failedFilesNote (f.failedFiles);
    rows.push_back (std::move (item));
    // The rows of a closed folder are not created at all, so they can neither be hit nor counted
    // as selected.
    if (f.expanded)
        for (const auto& row : f.rows)
            addProjectRow (row, f.depth + 2, {}, {}, true);
}

// Rebuilds the whole list from the given groups. The scroll position, the selected keys and the
// current key are kept, while a row's index from before the call is no longer valid.
void ProjectTree::setItems (const std::vector<ProjectTreeRow>& all, const std::vector<ProjectTreeRow>& recent,
                            const std::vector<ProjectTreeRow>& favorites, const std::vector<ProjectTreeFolder>& folders,
                            const std::vector<ProjectTreeRow>& earlier, const std::vector<ProjectTreeRow>& removed,
                            const juce::String& active, int totalCount, const std::set<juce::String>& expandedGroups,
                            int shownCount)
{
    activeGroupKey = active;
    // The old index would point at some other row now.
    hoverIndex = -1;
    rows.clear();
    if (shownCount < 0)
        shownCount = (int) all.size();
    // Without a total the heading shows a plain number. With shownCount = 12 and totalCount = 40
    // it reads "12 of 40".
    const auto allCount = totalCount < 1 ? juce::String (shownCount)
                                         : interfaceCountedText (TRANS ("COUNT of TOTAL"), shownCount)
                                               .replace ("TOTAL", interfaceCountText (totalCount));
    // Adds a heading and tells the caller whether its rows should follow. A heading that cannot be
    // expanded always returns false.
    const auto header = [&] (const juce::String& label, const juce::String& count, const juce::String& key,
                             bool expandable)
    {
        ProjectTreeItem item;
        item.label = label;
        item.countText = count;
        item.groupKey = key;
        item.isGroup = true;
        item.isRemovedGroup = key == "removed";
        item.expandable = expandable;
        item.expanded = expandable && expandedGroups.count (key) > 0;
        rows.push_back (item);
        return item.expanded;
    };
    // Only the movable groups follow the user's order. "Recent" and "Imported folders" disappear
    // while they are empty, whereas "All projects" and "Favorites" always keep their heading.
    for (const auto& key : order)
    {
        if (key == "all")
        {
            if (header (TRANS ("All projects"), allCount, "all", true))
                for (const auto& row : all)
                    addProjectRow (row, 1);
        }
        else if (key == "recent" && !recent.empty())
        {
            if (header (TRANS ("Recent"), juce::String ((int) recent.size()), "recent", true))
                for (const auto& row : recent)
                    addProjectRow (row, 1);
        }
        else if (key == "favorites")
        {
            if (header (TRANS ("Favorites"), juce::String ((int) favorites.size()), "favorites", true))
            {
                for (const auto& row : favorites)
                    addProjectRow (row, 1);
                // An open but empty favourites group explains itself with a hint row, which cannot
                // be chosen.
                if (favorites.empty())
                {
                    ProjectTreeItem hint;
                    hint.label = TRANS ("Click the star next to a project to keep it here.");
                    hint.isHint = true;
                    rows.push_back (hint);
                }
            }
        }
        else if (key == "folders" && !folders.empty())
        {
            if (header (TRANS ("Imported folders"), {}, "folders", true))
                for (const auto& folder : folders)
                    addFolderItems (folder);
        }
    }
    // These last two groups have no toggle, so the return value of header() is ignored and their
    // rows are always listed.
    if (!earlier.empty())
    {
        header (TRANS ("Imported earlier"), juce::String ((int) earlier.size()), "earlier", false);
        for (const auto& row : earlier)
            addProjectRow (row, 1);
    }
    if (!removed.empty())
    {
        header (TRANS ("Removed"), juce::String ((int) removed.size()), "removed", false);
        for (const auto& row : removed)
            addProjectRow (row, 1);
    }
    // The order matters: all rows must exist before names are compared and positions assigned, and
    // the scroll range needs the final height.
    markSharedNameEnds();
    layoutItems();
    updateScrollBar();
    repaint();
}

// Compares the names of all folders and projects, so that a shortened name can keep the part in
// which it differs from similar ones. Headings and hints take no part.
void ProjectTree::markSharedNameEnds()
{
    std::vector<juce::String> names;
    // Pointers into rows are fine here because the list does not change before the function ends.
    // Both lists grow together, so entry i of the result belongs to named[i].
    std::vector<ProjectTreeItem*> named;
    for (auto& item : rows)
        if (item.isFolder || item.isProject())
        {
            names.push_back (shownName (item));
            named.push_back (&item);
        }
    const auto shared = sharedNameEnds (names);
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i]->sharedEnds = shared[i];
}

// Positions are relative to the content's top, before scrolling. A first heading takes 10 to 40,
// two projects follow at 40 and 62 and end at 84, and the next heading starts at 92 after its gap
// of 8.
void ProjectTree::layoutItems()
{
    int y = 10;
    bool firstHeader = true;
    for (auto& item : rows)
    {
        if (item.isGroup)
        {
            if (!firstHeader)
                y += 8;
            firstHeader = false;
        }
        item.height = item.isGroup ? 30 : item.isHint ? 38 : 22;
        item.y = y;
        y += item.height;
    }
}

int ProjectTree::contentHeight() const
{
    return rows.empty() ? 10 : rows.back().y + rows.back().height;
}

// Makes a complete order out of any list: unknown and repeated keys are dropped, missing ones are
// added at the end in the default order. "folders", "other", "all" becomes "folders", "all",
// "recent", "favorites". The rows on screen change with the next setItems().
void ProjectTree::setGroupOrder (const juce::StringArray& keys)
{
    juce::StringArray next;
    for (const auto& key : keys)
        if (isMovable (key) && !next.contains (key))
            next.add (key);
    for (const auto* key : {"all", "recent", "favorites", "folders"})
        if (!next.contains (key))
            next.add (key);
    order = next;
}

// Reduces the selection to one project, or to none for an empty key. No callback is fired, so the
// owner can call it without causing an echo.
void ProjectTree::setCurrentKey (const juce::String& key)
{
    selectedKeys.clear();
    if (key.isNotEmpty())
        selectedKeys.insert (key);
    // The selection lies either among the removed projects or among the others, never in both. The
    // first row with this key decides; without such a row it counts as not removed.
    selectionInRemoved = false;
    for (const auto& item : rows)
        if (item.isProject() && item.projectKey == key)
        {
            selectionInRemoved = item.isRemoved;
            break;
        }
    // An empty key clears the selection but leaves the current row, so the keyboard continues from
    // where it was.
    if (key.isNotEmpty())
        currentItemKey = "project:" + key;
    repaint();
}

void ProjectTree::setSelectedKeys (const std::vector<juce::String>& keys)
{
    // The first key sets the current row and decides on which side, removed or not, the selection
    // lies.
    setCurrentKey (keys.empty() ? juce::String() : keys.front());
    for (const auto& key : keys)
        selectedKeys.insert (key);
}

// Returns the keys in the order of the rows. A project listed in several groups is returned once,
// and a selected project without a row, for example in a closed group, is left out.
std::vector<juce::String> ProjectTree::getSelectedKeys() const
{
    std::vector<juce::String> keys;
    std::set<juce::String> taken;
    for (const auto& item : rows)
        if (item.isProject() && item.projectKey.isNotEmpty() && item.isRemoved == selectionInRemoved &&
            selectedKeys.count (item.projectKey) > 0 && taken.insert (item.projectKey).second)
            keys.push_back (item.projectKey);
    return keys;
}

// Unlike getSelectedKeys() this does not look for duplicates, so a selected project is highlighted
// in each group that lists it.
bool ProjectTree::isSelected (const ProjectTreeItem& item) const
{
    return item.isProject() && item.projectKey.isNotEmpty() && item.isRemoved == selectionInRemoved &&
           selectedKeys.count (item.projectKey) > 0;
}

// Empty when the current row is a heading, a folder or a removed project.
juce::String ProjectTree::currentKey() const
{
    const int index = currentItemIndex();
    if (index < 0)
        return {};
    const auto& item = rows[(size_t) index];
    return item.isProject() && !item.isRemoved ? item.projectKey : juce::String();
}

// Looks the current row up by its key. If a project is listed at rows 3 and 12 and the hint is 10,
// row 12 wins with a distance of 2 against 7; on a tie the upper one stays.
int ProjectTree::currentItemIndex() const
{
    int found = -1;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& item = rows[(size_t) i];
        if (item.isHint || itemKey (item) != currentItemKey)
            continue;
        if (found < 0 || std::abs (i - currentIndexHint) < std::abs (found - currentIndexHint))
            found = i;
    }
    return found;
}

// Only remembers the row for the keyboard and for a later range; the selected projects are not
// touched. The index is kept as a hint for keys that occur more than once.
void ProjectTree::selectItem (int index)
{
    if (index < 0 || index >= (int) rows.size())
        return;
    currentItemKey = itemKey (rows[(size_t) index]);
    currentIndexHint = index;
}

// Makes a row current as if chosen by the keyboard: it fires the matching callback and then
// scrolls just far enough to show the row.
void ProjectTree::revealItem (int index)
{
    if (index < 0 || index >= (int) rows.size())
        return;
    // A copy, since a callback may lead to setItems(), which replaces the rows.
    const auto item = rows[(size_t) index];
    currentItemKey = itemKey (item);
    currentIndexHint = index;
    const auto key = currentItemKey;
    if (item.isFolder)
    {
        if (onFolderSelected)
            onFolderSelected (item.groupKey);
    }
    else if (item.isProject())
    {
        setCurrentKey (item.projectKey);
        if (item.isRemoved)
        {
            if (onRemovedProjectSelected)
                onRemovedProjectSelected (item.projectKey);
        }
        else if (onProjectNavigated)
            onProjectNavigated (item.projectKey);
    }
    else if (item.isRemovedGroup)
    {
        if (onRemovedSelected)
            onRemovedSelected();
    }
    else if (item.groupKey != "folders")
    {
        if (item.groupKey.isNotEmpty() && onGroupSelected)
            onGroupSelected (item.groupKey);
        else if (onShowAll)
            onShowAll();
    }
    // A callback may have set another current row; the row the user moved to is put back before it
    // is looked up again.
    currentItemKey = key;
    if (!scrollBar.isVisible())
        return;
    const int current = currentItemIndex();
    if (current < 0)
        return;
    const auto& shownItem = rows[(size_t) current];
    const double start = scrollBar.getCurrentRangeStart();
    // A row above the view goes to its top edge, one below it to the bottom edge. With a start of
    // 100, a height of 300 and a row from 390 to 412, the new start is 112.
    if (start > shownItem.y)
        scrollBar.setCurrentRangeStart (shownItem.y, juce::sendNotificationAsync);
    else if (shownItem.y + shownItem.height > start + getHeight())
        scrollBar.setCurrentRangeStart (shownItem.y + shownItem.height - getHeight(), juce::sendNotificationAsync);
}

// Moves by step rows, or to the first row if there is no current one. Hints are passed over in the
// direction of the step. At either end nothing changes and the result is false.
bool ProjectTree::moveSelection (int step)
{
    const int a = currentItemIndex();
    int candidate = a < 0 ? 0 : a + step;
    while (candidate >= 0 && candidate < (int) rows.size() && rows[(size_t) candidate].isHint)
        candidate += step;
    if (candidate < 0 || candidate >= (int) rows.size() || candidate == a)
        return false;
    revealItem (candidate);
    return true;
}

// Only asks the owner to close the row; the flag changes with the next setItems(). The result
// tells whether there was something open to close, even if no callback is set.
bool ProjectTree::collapseCurrent()
{
    const int index = currentItemIndex();
    if (index < 0 || !rows[(size_t) index].expanded)
        return false;
    const auto& item = rows[(size_t) index];
    if (item.isFolder)
    {
        if (onFolderToggled)
            onFolderToggled (item.groupKey);
    }
    else if (item.isGroup && item.expandable && onGroupToggled)
        onGroupToggled (item.groupKey);
    return true;
}

// The counterpart of collapseCurrent(). It returns false for a row that is already open or cannot
// be opened, so the caller can use the key for something else.
bool ProjectTree::expandCurrent()
{
    const int index = currentItemIndex();
    if (index < 0)
        return false;
    const auto& item = rows[(size_t) index];
    if (item.expanded || !(item.isFolder || (item.isGroup && item.expandable)))
        return false;
    if (item.isFolder)
    {
        if (onFolderToggled)
            onFolderToggled (item.groupKey);
    }
    else if (onGroupToggled)
        onGroupToggled (item.groupKey);
    return true;
}

int ProjectTree::offset() const
{
    return (int) scrollBar.getCurrentRangeStart();
}

// The scroll bar's 8 pixels are taken off only while it is visible, so each position measured from
// the right edge moves when it appears.
int ProjectTree::rowWidth() const
{
    return juce::jmax (0, getWidth() - (scrollBar.isVisible() ? 8 : 0));
}

// Turns the content position of a row into component coordinates by taking off the scroll offset.
juce::Rectangle<int> ProjectTree::rowBounds (const ProjectTreeItem& item) const
{
    return {0, item.y - offset(), rowWidth(), item.height};
}

// Returns -1 for the gaps between rows and, unless hintsCount is set, for a hint too. That keeps
// hints out of hover, cursor and tooltip.
int ProjectTree::itemAt (juce::Point<int> point, bool hintsCount) const
{
    for (int i = 0; i < (int) rows.size(); ++i)
        if (rowBounds (rows[(size_t) i]).contains (point))
            return rows[(size_t) i].isHint && !hintsCount ? -1 : i;
    return -1;
}

// Gives the room at the right for the count and, left of it, the number of unreadable files. Since
// textBounds() ends where this begins, a change here also changes how names are cut.
juce::Rectangle<int> ProjectTree::countBounds (const ProjectTreeItem& item) const
{
    const auto font = uiFont (10.0f, false);
    // A heading without a count ("Imported folders") leaves the count's room to its text.
    int count = item.isGroup && item.countText.isEmpty() && item.failedCount <= 0
                    ? 0
                    : juce::jmax (42, (int) std::ceil (font.getStringWidthFloat (item.countText)) + 2);
    // The 18 are the 12 that paintRow() adds for the cross and the gap of 6 between it and the
    // count.
    if (item.failedCount > 0)
        count += (int) std::ceil (font.getStringWidthFloat (juce::String (item.failedCount))) + 18;
    // The right margin leaves 22 for the drag dots of a movable heading and 26 for the star of a
    // project that has a note. A project without a note needs only 10, because the minimum of 42
    // for the empty count already keeps its name clear of the star.
    const int inset = item.isGroup && isMovable (item.groupKey)                                 ? 22
                      : item.isProject() && item.projectKey.isNotEmpty() && item.countText.isNotEmpty() ? 26
                                                                                                : 10;
    const int e = juce::jmax (rowWidth() - inset, 0);
    const int width = juce::jmin (count, e);
    return {e - width, item.y - offset(), width, item.height};
}

// Tries 13, 12.5, 12 and 11.5 in turn and takes the first size that fits; 11 is the last resort
// and is returned without a test.
juce::Font ProjectTree::headingFont (const juce::String& heading, int room)
{
    // Drawn squeezed to 90 % at the most before it is cut.
    for (float size = 13.0f; size > 11.0f; size -= 0.5f)
    {
        const auto font = uiFont (size, true).withExtraKerningFactor (0.06f);
        if (font.getStringWidthFloat (heading) * 0.9f <= (float) room)
            return font;
    }
    return uiFont (11.0f, true).withExtraKerningFactor (0.06f);
}

// The left edge grows by 13 for each level below the first. A folder of depth 1 starts at 34, a
// project inside it at 13 + 40 = 53, and a workstation badge adds 28 for its width of 22 and a gap
// of 6.
juce::Rectangle<int> ProjectTree::textBounds (const ProjectTreeItem& item) const
{
    int x = (item.isGroup ? 0 : juce::jmax (item.depth - 1, 0) * 13) + (item.inFolder ? 40 : 34);
    if (item.isProject() && dawBadgeText (item.format).isNotEmpty())
        x += 28;
    // A hint has no count and may use the row up to 10 pixels from the right edge.
    const int keep = item.isHint ? 10 : rowWidth() - countBounds (item).getX();
    const int width = juce::jmax (juce::jmax (rowWidth() - x, 0) - keep, 0);
    return {x, item.y - offset(), width, item.height};
}

void ProjectTree::resized()
{
    scrollBar.setBounds (getWidth() - juce::jmin (getWidth(), 8), 0, juce::jmin (getWidth(), 8), getHeight());
    updateScrollBar();
}

// To be called whenever the height of the content or of the view changes. The changes are made
// silently, since the callers take care of painting.
void ProjectTree::updateScrollBar()
{
    const int content = contentHeight();
    scrollBar.setRangeLimits (0.0, (double) juce::jmax (getHeight(), content), juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), (double) getHeight(), juce::dontSendNotification);
    const bool visible = content > getHeight();
    scrollBar.setVisible (visible);
    // Without a bar the user could not scroll back, so the content returns to the top once it
    // fits.
    if (!visible && scrollBar.getCurrentRangeStart() != 0.0)
        scrollBar.setCurrentRangeStart (0.0, juce::dontSendNotification);
}

// After scrolling, another row lies under the pointer, so the hover is dropped until the mouse
// moves again.
void ProjectTree::scrollBarMoved (juce::ScrollBar*, double)
{
    hoverIndex = -1;
    repaint();
}

void ProjectTree::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!scrollBar.isVisible())
        return;
    // A deltaY of 0.25 moves the content by 56 pixels. The result is held between 0 and the last
    // position at which the content still fills the view.
    double start = scrollBar.getCurrentRangeStart() - wheel.deltaY * 224.0;
    start = start < 0.0 ? 0.0 : juce::jmin (start, (double) juce::jmax (contentHeight() - getHeight(), 0));
    scrollBar.setCurrentRangeStart (start, juce::sendNotificationAsync);
}

// Repaints only the row that loses the hover and the one that gains it.
void ProjectTree::setHover (int index)
{
    if (index == hoverIndex)
        return;
    if (hoverIndex >= 0 && hoverIndex < (int) rows.size())
        repaint (rowBounds (rows[(size_t) hoverIndex]));
    hoverIndex = index;
    if (hoverIndex >= 0)
        repaint (rowBounds (rows[(size_t) hoverIndex]));
}

void ProjectTree::mouseMove (const juce::MouseEvent& e)
{
    setHover (itemAt (e.getPosition()));
}

void ProjectTree::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the tree for a moment without the heading losing its
    // handle.
    if (!dragging)
        setHover (-1);
}

juce::MouseCursor ProjectTree::getMouseCursor()
{
    return itemAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

juce::String ProjectTree::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

// A folder shows its note, its path and, after a blank line, the files that could not be read.
// Projects and hints have no tooltip.
juce::String ProjectTree::tooltipAt (juce::Point<int> point) const
{
    const int index = itemAt (point);
    if (index >= 0 && rows[(size_t) index].isGroup)
    {
        // A heading cut short is whole in its tooltip.
        const auto& item = rows[(size_t) index];
        const auto heading = upperCaseText (shownName (item));
        const int room = textBounds (item).getWidth();
        // The same measure as in headingFont() and the same limit of 90 % as in paintRow(), so the
        // tooltip appears exactly when the heading does not fit.
        return headingFont (heading, room).getStringWidthFloat (heading) * 0.9f > (float) room ? heading : juce::String();
    }
    if (index < 0 || !rows[(size_t) index].isFolder)
        return {};
    const auto& item = rows[(size_t) index];
    auto tip = item.folderNote.isNotEmpty() ? item.folderNote + "\n" + item.groupKey : item.groupKey;
    if (item.failedNote.isNotEmpty())
        tip << "\n\n" << item.failedNote;
    return tip;
}

bool ProjectTree::isMovableHeader (const ProjectTreeItem& item) const
{
    return item.isGroup && isMovable (item.groupKey);
}

// Only remembers a possible drag. Clicks are handled in mouseUp(), as only then is it known that
// no drag came of the press.
void ProjectTree::mouseDown (const juce::MouseEvent& e)
{
    pressedGroupKey = {};
    draggedGroupKey = {};
    dragging = false;
    if (e.mods.isPopupMenu())
        return;
    const int index = itemAt (e.getPosition());
    if (index >= 0 && isMovableHeader (rows[(size_t) index]))
    {
        pressedGroupKey = rows[(size_t) index].groupKey;
        pressPosition = e.getPosition();
    }
}

void ProjectTree::mouseDrag (const juce::MouseEvent& e)
{
    dragPosition = e.getPosition();
    if (dragging)
    {
        updateDropTarget();
        return;
    }
    // The distance is cut to whole pixels, so a drag starts at 4 and a slightly shaky click
    // remains a click. A move by 3 in both directions gives 4.24 and is enough.
    if (pressedGroupKey.isNotEmpty() && (int) pressPosition.getDistanceFrom (dragPosition) >= 4)
    {
        draggedGroupKey = pressedGroupKey;
        dragging = true;
        updateDropTarget();
        repaint();
    }
}

// Sets at most one of the two keys. The target is the first other movable heading whose middle
// lies below the pointer; if there is none, the drop goes after the last one. Rows of projects and
// folders are not considered.
void ProjectTree::updateDropTarget()
{
    dropBeforeKey = {};
    dropAfterKey = {};
    juce::String last;
    for (const auto& item : rows)
    {
        if (!isMovableHeader (item) || item.groupKey == draggedGroupKey)
            continue;
        if (item.y - offset() + item.height / 2 > dragPosition.y)
        {
            dropBeforeKey = item.groupKey;
            break;
        }
        last = item.groupKey;
    }
    if (dropBeforeKey.isEmpty())
        dropAfterKey = last;
    repaint();
}

void ProjectTree::cancelDrag()
{
    pressedGroupKey = draggedGroupKey = dropBeforeKey = dropAfterKey = {};
    dragging = false;
    repaint();
}

// Moves the dragged group within the order, which also contains groups without a heading at the
// moment. The rows themselves follow when the owner calls setItems().
void ProjectTree::finishGroupDrop()
{
    auto next = order;
    int at = next.indexOf (draggedGroupKey);
    if (at >= 0)
    {
        const auto shown = [this] (const juce::String& key)
        {
            for (const auto& item : rows)
                if (item.isGroup && item.groupKey == key)
                    return true;
            return false;
        };
        // Hidden groups directly before the dragged one travel with it. With "recent" hidden,
        // dragging "favorites" before "all" moves both and gives "recent", "favorites", "all",
        // "folders".
        int first = at;
        while (first > 0 && !shown (next[first - 1]))
            --first;
        juce::StringArray block;
        for (int i = first; i <= at; ++i)
            block.add (next[i]);
        next.removeRange (first, at - first + 1);
        // The position is looked up after the block has been taken out, because the indices behind
        // it have shifted.
        int insert = next.size();
        if (dropBeforeKey.isNotEmpty())
        {
            if (next.contains (dropBeforeKey))
                insert = next.indexOf (dropBeforeKey);
        }
        else if (next.contains (dropAfterKey))
            insert = next.indexOf (dropAfterKey) + 1;
        for (int i = 0; i < block.size(); ++i)
            next.insert (insert + i, block[i]);
    }
    const bool changed = next != order;
    order = next;
    // The drag is ended before the callback, so a rebuild started there no longer finds one in
    // progress.
    pressedGroupKey = draggedGroupKey = dropBeforeKey = dropAfterKey = {};
    dragging = false;
    if (changed && onGroupOrderChanged)
    {
        std::vector<juce::String> keys (order.begin(), order.end());
        onGroupOrderChanged (keys);
    }
    repaint();
}

// Escape is used up only while a heading is pressed or dragged; otherwise false lets the key go on
// to others.
bool ProjectTree::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && (dragging || pressedGroupKey.isNotEmpty()))
    {
        cancelDrag();
        return true;
    }
    return false;
}

void ProjectTree::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Releasing the button outside the tree leaves the order as it was.
        if (getLocalBounds().contains (e.getPosition()))
            finishGroupDrop();
        else
            cancelDrag();
        return;
    }
    pressedGroupKey = {};
    const int index = itemAt (e.getPosition(), true);
    // The first click on a folder's name has already opened or closed it, so the second click of a
    // double click is ignored there and does not undo it. Left of the name, on the icon, each
    // click counts.
    if (e.getNumberOfClicks() >= 2 && e.mods.isLeftButtonDown() && index >= 0)
    {
        const auto& item = rows[(size_t) index];
        if (item.isFolder && e.x >= juce::jmax (item.depth - 1, 0) * 13 + 53)
            return;
    }
    handleClick (e.getPosition(), e.mods.isPopupMenu(), e.getScreenPosition(), e.mods);
}

// Handles headings that have no toggle and right clicks for which handleClick() found no menu. If
// the specific callback is not set, onShowAll takes its place.
void ProjectTree::fireGroupChoice (const ProjectTreeItem& item, bool right, juce::Point<int> screen)
{
    if (item.groupKey == "folders")
        return;
    if (!item.isRemovedGroup)
    {
        if (item.groupKey.isNotEmpty() && onGroupSelected)
            onGroupSelected (item.groupKey);
        else if (onShowAll)
            onShowAll();
        return;
    }
    if (right && onRemovedMenu)
        onRemovedMenu (screen);
    else if (onRemovedSelected)
        onRemovedSelected();
    else if (onShowAll)
        onShowAll();
}

// Sorts a click by the kind of row: folder, heading or project. Most branches end in a callback
// that can lead to new rows, which is why the row is copied first.
void ProjectTree::handleClick (juce::Point<int> point, bool right, juce::Point<int> screen, juce::ModifierKeys mods)
{
    const int index = itemAt (point, true);
    if (index < 0 || rows[(size_t) index].isHint)
        return;
    // Read before selectItem() moves the current row, as Shift selects from the previous row to
    // the clicked one.
    const int anchor = currentItemIndex();
    selectItem (index);
    const auto item = rows[(size_t) index];
    if (item.isFolder)
    {
        if (right && onFolderMenu)
            onFolderMenu (item.groupKey, screen);
        else if (point.x < juce::jmax (item.depth - 1, 0) * 13 + 53 && onFolderToggled)
            onFolderToggled (item.groupKey);
        else
        {
            if (onFolderSelected)
                onFolderSelected (item.groupKey);
            if (onFolderToggled)
                onFolderToggled (item.groupKey);
        }
        return;
    }
    if (item.isGroup)
    {
        if (!right && item.expandable)
        {
            // A click on a heading both selects the group and toggles it, except for the imported
            // folders, which can only be toggled.
            if (item.groupKey != "folders" && onGroupSelected)
                onGroupSelected (item.groupKey);
            if (onGroupToggled)
                onGroupToggled (item.groupKey);
            return;
        }
        if (right)
        {
            if (item.groupKey == "all")
            {
                if (onAllProjectsMenu)
                    onAllProjectsMenu (screen);
                return;
            }
            if (item.groupKey == "folders")
                return;
            if ((item.groupKey == "recent" || item.groupKey == "favorites" || item.groupKey == "earlier") && onGroupMenu)
            {
                onGroupMenu (item.groupKey, screen);
                return;
            }
        }
        fireGroupChoice (item, right, screen);
        return;
    }
    const auto chooseProject = [&]
    {
        setCurrentKey (item.projectKey);
        if (item.isRemoved && onRemovedProjectSelected)
            onRemovedProjectSelected (item.projectKey);
        else if (onProjectSelected)
            onProjectSelected (item.projectKey);
    };
    if (!right)
    {
        // The last 26 pixels hold the star. A click there changes the favourite and leaves the
        // selected projects alone.
        if (point.x >= rowWidth() - 26 && onFavoriteChanged)
        {
            onFavoriteChanged (item.projectKey, !item.favorite);
            return;
        }
        if (mods.isCtrlDown() || mods.isShiftDown())
        {
            selectByModifiers (index, anchor, mods);
            return;
        }
        chooseProject();
        return;
    }
    // A right click on one of several selected projects keeps the selection and opens the menu for
    // all of them; on any other project it first selects that one.
    const auto selection = getSelectedKeys();
    if (isSelected (item) && selection.size() >= 2)
    {
        if (onProjectContextMenu)
            onProjectContextMenu (selection, {}, screen);
        return;
    }
    chooseProject();
    if (onProjectContextMenu)
        onProjectContextMenu ({item.projectKey}, item.groupKey, screen);
}

// Shift adds a range and Ctrl switches a single project. No callback is fired, so the owner learns
// the result through getSelectedKeys().
void ProjectTree::selectByModifiers (int index, int anchor, juce::ModifierKeys mods)
{
    const auto& r = rows[(size_t) index];
    // A click on the other side, removed or not, starts a new selection, since the two kinds are
    // never mixed.
    if (!selectedKeys.empty() && r.isRemoved != selectionInRemoved)
    {
        selectedKeys.clear();
        selectedKeys.insert (r.projectKey);
    }
    else if (mods.isShiftDown() && anchor >= 0)
    {
        // Going from row 4 to row 7 adds the projects among rows 4 to 7; headings, folders and
        // projects of the other side are left out. What was selected before stays selected.
        for (int i = juce::jmin (anchor, index); i <= juce::jmax (anchor, index); ++i)
        {
            const auto& other = rows[(size_t) i];
            if (other.isProject() && other.projectKey.isNotEmpty() && other.isRemoved == r.isRemoved)
                selectedKeys.insert (other.projectKey);
        }
    }
    else if (selectedKeys.count (r.projectKey) > 0)
        selectedKeys.erase (r.projectKey);
    else
        selectedKeys.insert (r.projectKey);
    selectionInRemoved = r.isRemoved;
    repaint();
}

// Paints from back to front: row colour, guide line, name, then the icon or star, the note and the
// count. Its positions rely on textBounds() and countBounds(), which the hit zones of
// handleClick() match.
void ProjectTree::paintRow (juce::Graphics& g, const ProjectTreeItem& item, int index)
{
    auto bounds = rowBounds (item);
    const int W = rowWidth();
    const int cy = bounds.getY() + bounds.getHeight() / 2;
    int usable = W;
    // The second condition is for headings and folders. A project row may carry a folder's path as
    // its group key, so rows with a project key are excluded from it.
    const bool highlighted =
        isSelected (item) || (item.projectKey.isEmpty() && item.groupKey.isNotEmpty() && item.groupKey == activeGroupKey);
    if (highlighted)
    {
        g.setColour (juce::Colour (highlight));
        g.fillRect (bounds);
        g.setColour (juce::Colour (accent));
        g.fillRect (0, bounds.getY(), juce::jmin (2, W), bounds.getHeight());
        usable -= juce::jmin (2, W);
    }
    else if (index == hoverIndex)
    {
        g.setColour (juce::Colour (hover));
        g.fillRect (bounds);
    }
    if (item.inFolder)
    {
        g.setColour (juce::Colour (guide));
        // For depth 2 the line stands at x = 40, left of the names that start at 53.
        g.fillRect (juce::jmax (item.depth - 2, 0) * 13 + 40, bounds.getY(), 1, bounds.getHeight());
    }
    const auto font = item.isGroup ? headingFont (upperCaseText (shownName (item)), textBounds (item).getWidth())
                      : item.isHint ? uiFont (11.0f, false)
                                    : uiFont (12.0f, false);
    const auto textColour = juce::Colour (item.isGroup ? headerText : item.isHint ? dim : rowText);
    const int gap = item.label.indexOf ("  ");
    const auto name = shownName (item);
    auto label = textBounds (item);
    if (item.isProject() && dawBadgeText (item.format).isNotEmpty())
        drawDawBadge (g, {(float) label.getX() - 28.0f, (float) cy - 7.0f, 22.0f, 14.0f}, item.format, 9.0f);
    g.setFont (font);
    g.setColour (textColour);
    if (item.isFolder)
    {
        auto icon = folderIconPath (item.expanded);
        // The icon is scaled to 85 %, so half of its 16 units is 6.8, which centres it in the row.
        icon.applyTransform (juce::AffineTransform::scale (0.85f).translated (
            (float) label.getX(), (float) label.getY() + label.getHeight() * 0.5f - 6.8f));
        g.strokePath (icon, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        label.removeFromLeft (juce::jmin (label.getWidth(), 19));
        g.drawFittedText (shortenKeepingDifference (name, item.sharedEnds, font, label.getWidth()), label,
                          juce::Justification::centredLeft, 1, 0.9f);
    }
    else if (item.isHint)
        g.drawFittedText (name, label, juce::Justification::centredLeft, 2, 1.0f);
    else if (item.isProject())
        g.drawFittedText (shortenKeepingDifference (name, item.sharedEnds, font, label.getWidth()), label,
                          juce::Justification::centredLeft, 1, 0.9f);
    else
        g.drawFittedText (item.isGroup ? upperCaseText (name) : name, label, juce::Justification::centredLeft, 1, 0.9f);

    if (item.isGroup)
    {
        // Details inside the filled icons are painted in the row's own colour and so look cut out;
        // a highlighted row needs the other colour.
        const auto rowBackground = juce::Colour (highlighted ? highlight : background);
        if (isMovableHeader (item) && index == hoverIndex)
        {
            g.setColour (juce::Colour (dim));
            for (int x : {W - 15, W - 10})
                for (int dy : {-4, 0, 4})
                    g.fillRect (x, cy + dy, 2, 2);
        }
        if (item.expandable)
        {
            juce::Path chevron;
            const float c = (float) cy;
            if (item.expanded)
            {
                // The arrow lies between x = 26 and 32, right of the icon that ends at 24 and left
                // of the text at 34.
                chevron.startNewSubPath (26.0f, c - 1.5f);
                chevron.lineTo (29.0f, c + 1.5f);
                chevron.lineTo (32.0f, c - 1.5f);
            }
            else
            {
                chevron.startNewSubPath (27.5f, c - 3.0f);
                chevron.lineTo (30.5f, c);
                chevron.lineTo (27.5f, c + 3.0f);
            }
            g.setColour (juce::Colour (dim));
            g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        auto icon = groupIconPath (item.groupKey);
        icon.applyTransform (juce::AffineTransform::translation (8.0f, (float) cy - 8.0f));
        g.setColour (juce::Colour (headerText));
        g.fillPath (icon);
        if (item.groupKey == "folders")
            g.strokePath (icon, juce::PathStrokeType (1.35f));
        if (item.groupKey == "recent")
        {
            juce::Path hands;
            hands.startNewSubPath (8.0f + 8.0f, (float) cy - 8.0f + 4.4f);
            hands.lineTo (16.0f, (float) cy);
            hands.lineTo (18.8f, (float) cy + 1.7f);
            g.setColour (rowBackground);
            g.strokePath (hands, juce::PathStrokeType (1.6f));
        }
        if (item.groupKey == "removed")
        {
            g.setColour (rowBackground);
            g.fillRect (13.1f, (float) cy - 1.0f, 1.5f, 5.0f);
            g.fillRect (17.4f, (float) cy - 1.0f, 1.5f, 5.0f);
        }
    }
    else if (item.isProject() && (item.favorite || index == hoverIndex))
    {
        g.setFont (font);
        g.setColour (juce::Colour (item.favorite ? accent : dim));
        const auto star = juce::String::charToString ((juce::juce_wchar) (item.favorite ? 0x2605 : 0x2606));
        g.drawText (star, juce::jmax (0, W - juce::jmin (26, usable)), bounds.getY(), juce::jmin (26, usable),
                    bounds.getHeight(), juce::Justification::centred, false);
    }
    if (gap >= 0)
    {
        // The note starts 8 pixels after the full width of the name. If the name alone fills the
        // label, nothing is left and the note is not seen.
        const int n = (int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (name));
        g.setFont (font);
        g.setColour (juce::Colour (dim));
        g.drawFittedText (item.label.substring (gap + 2).trimStart(),
                          label.withTrimmedLeft (juce::jmin (label.getWidth(), n + 8)), juce::Justification::centredLeft,
                          1, 0.9f);
    }
    if (item.countText.isNotEmpty())
    {
        g.setFont (uiFont (10.0f, false));
        g.setColour (juce::Colour (dim));
        g.drawFittedText (item.countText, countBounds (item), juce::Justification::centredRight, 1, 0.9f);
    }
    if (item.failedCount > 0)
    {
        // The folder's unreadable files in red, left of its count: a cross and their number.
        const auto count = countBounds (item);
        const auto used = (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (item.countText));
        const auto text = juce::String (item.failedCount);
        const int w = (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (text)) + 12;
        const int right = count.getRight() - used - 6;
        // Drawn only if it fits into the room from countBounds(). With room from 166 to 232, a
        // count 12 wide and a number 6 wide, right is 214 and w is 18, so the cross starts at 196
        // and the number at 206.
        if (right - w >= count.getX())
        {
            const float x = (float) (right - w), y = (float) cy - 3.5f;
            g.setColour (juce::Colour (failedRed));
            g.drawLine (x, y, x + 7.0f, y + 7.0f, 1.4f);
            g.drawLine (x, y + 7.0f, x + 7.0f, y, 1.4f);
            g.setFont (uiFont (10.0f, false));
            g.drawText (text, right - w + 10, count.getY(), w - 10, count.getHeight(), juce::Justification::centredLeft, false);
        }
    }
}

void ProjectTree::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto bounds = rowBounds (rows[(size_t) i]);
        // Rows outside the view are skipped; a row only partly visible is still painted.
        if (bounds.getWidth() > 0 && bounds.getHeight() > 0 && bounds.intersects (getLocalBounds()))
            paintRow (g, rows[(size_t) i], i);
    }
    // The drag is painted after the rows so that it lies above them: the heading's old place is
    // faded, a line marks the target and a copy of the heading follows the pointer vertically.
    if (dragging)
        for (const auto& d : rows)
            if (d.isGroup && d.groupKey == draggedGroupKey)
            {
                const auto bounds = rowBounds (d);
                g.setColour (juce::Colour (background).withAlpha (0.62f));
                g.fillRect (bounds);
                // Without a target the line stays below the dragged heading itself.
                int y = bounds.getBottom();
                for (const auto& item : rows)
                    if (item.isGroup && item.groupKey == dropBeforeKey && dropBeforeKey.isNotEmpty())
                        y = rowBounds (item).getY();
                    else if (dropBeforeKey.isEmpty() && item.isGroup && item.groupKey == dropAfterKey &&
                             dropAfterKey.isNotEmpty())
                        y = rowBounds (item).getBottom();
                g.setColour (juce::Colour (accent));
                g.fillRect (0, y - 1, juce::jmax (getWidth() - 8, 0), 2);
                const juce::Rectangle<int> ghost (0, dragPosition.y - d.height / 2, rowWidth(), d.height);
                g.setColour (juce::Colour (ghostFill).withAlpha (0.88f));
                g.fillRect (ghost);
                g.setColour (juce::Colour (ghostLine));
                g.drawRect (ghost, 1);
                g.setFont (uiFont (13.0f, true));
                g.setColour (juce::Colour (headerText));
                g.drawFittedText (upperCaseText (d.label), ghost.withTrimmedLeft (34), juce::Justification::centredLeft, 1,
                                  0.9f);
                break;
            }
    g.setColour (juce::Colour (guide));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}
} // namespace sarnik
