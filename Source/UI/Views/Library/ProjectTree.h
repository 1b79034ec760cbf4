#pragma once

// The column of the library tab that lists the library by group: all projects,
// the recently opened ones, the favourites, the import folders with their
// projects, the projects imported earlier and the removed ones. It rebuilds its
// items on every setItems and never changes the library itself: expanding,
// reordering and starring are reported to the controller, which answers with
// the next setItems. It keeps its own selection of projects (several with Ctrl
// or Shift), a current item for the keyboard, a hover row and the dragging of
// the four movable groups.

#include "App/Content/Library/LibraryRecords.h"
#include "UI/Views/Library/DistinctNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

namespace sarnik
{
/** One visible row of the tree. */
struct ProjectTreeItem
{
    juce::String label;
    juce::String countText;
    juce::String projectKey;
    int depth = 0;
    bool isGroup = false;
    bool isRemovedGroup = false;
    bool isRemoved = false;
    bool isFolder = false;
    bool expandable = false;
    bool favorite = false;
    /** A header's group key, a folder's path, or the folder of a project shown in its place. */
    juce::String groupKey;
    int y = 0;
    int height = 0;
    bool isHint = false;
    bool expanded = false;
    bool inFolder = false;
    juce::String folderNote;
    juce::String format;
    /** A folder's files that its last read could not read, and their lines for the tooltip. */
    int failedCount = 0;
    juce::String failedNote;
    /** What a folder's or project's name shares with the most alike other name of the tree. */
    SharedNameEnds sharedEnds;

    bool isProject() const { return !isGroup && !isFolder && !isHint; }
};

/** The icon of a group ("all", "recent", "favorites", "folders", "removed") in a 16 px box. */
juce::Path groupIconPath (const juce::String& groupKey);

/** The tooltip lines of a folder's files that could not be read: a heading, at most eight
    files with their reasons and how many more there are. */
juce::String failedFilesNote (const std::vector<std::pair<juce::String, juce::String>>& files);

/** The status of a missing folder: "drive missing" or "folder missing". */
juce::String missingFolderStatus (const juce::String& path);

class ProjectTree : public juce::Component, public juce::TooltipClient, private juce::ScrollBar::Listener
{
public:
    ProjectTree();
    ~ProjectTree() override;

    std::function<void (const juce::String&)> onProjectSelected;
    std::function<void()> onShowAll;
    std::function<void (const juce::String&)> onGroupSelected;
    std::function<void (const juce::String&)> onGroupToggled;
    std::function<void (const std::vector<juce::String>&)> onGroupOrderChanged;
    std::function<void (juce::Point<int>)> onAllProjectsMenu;
    std::function<void (const juce::String&, juce::Point<int>)> onGroupMenu;
    std::function<void()> onRemovedSelected;
    std::function<void (juce::Point<int>)> onRemovedMenu;
    std::function<void (const juce::String&)> onRemovedProjectSelected;
    std::function<void (const std::vector<juce::String>&, const juce::String&, juce::Point<int>)> onProjectContextMenu;
    std::function<void (const juce::String&)> onFolderSelected;
    std::function<void (const juce::String&)> onFolderToggled;
    std::function<void (const juce::String&, juce::Point<int>)> onFolderMenu;
    std::function<void (const juce::String&, bool)> onFavoriteChanged;
    std::function<void (const juce::String&)> onProjectNavigated;

    void setItems (const std::vector<ProjectTreeRow>& all, const std::vector<ProjectTreeRow>& recent,
                   const std::vector<ProjectTreeRow>& favorites, const std::vector<ProjectTreeFolder>& folders,
                   const std::vector<ProjectTreeRow>& earlier, const std::vector<ProjectTreeRow>& removed,
                   const juce::String& activeGroupKey, int totalCount, const std::set<juce::String>& expandedGroups,
                   int shownCount);
    void setGroupOrder (const juce::StringArray& order);
    void setCurrentKey (const juce::String& key);
    void setSelectedKeys (const std::vector<juce::String>& keys);
    std::vector<juce::String> getSelectedKeys() const;
    juce::String currentKey() const;
    int currentItemIndex() const;
    void selectItem (int index);
    void revealItem (int index);
    bool moveSelection (int step);
    bool collapseCurrent();
    bool expandCurrent();
    /** "folder:", "removed:", "root:" or "project:" and the item's group key or project key. */
    static juce::String itemKey (const ProjectTreeItem& item);

    const std::vector<ProjectTreeItem>& items() const { return rows; }
    const juce::StringArray& groupOrder() const { return order; }
    int contentHeight() const;
    int rowWidth() const;
    juce::Rectangle<int> rowBounds (const ProjectTreeItem& item) const;
    int itemAt (juce::Point<int> point, bool hintsCount = false) const;
    bool isSelected (const ProjectTreeItem& item) const;
    juce::Rectangle<int> textBounds (const ProjectTreeItem& item) const;
    juce::Rectangle<int> countBounds (const ProjectTreeItem& item) const;
    /** The font of a section heading (its text in capitals) in the room of its row: 13 px bold,
        smaller down to 11 px where the language's words ask it, before the heading is cut. */
    static juce::Font headingFont (const juce::String& heading, int room);
    juce::ScrollBar& scroller() { return scrollBar; }
    bool isDragging() const { return dragging; }

    /** A click as the mouse-up handles it (for the mouse and for tests). */
    void handleClick (juce::Point<int> point, bool right, juce::Point<int> screen, juce::ModifierKeys mods);
    /** Drops the dragged group at its target and reports a changed order. */
    void finishGroupDrop();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    juce::String getTooltip() override;
    /** The tooltip at the point: a folder's place and notes, or a heading cut short whole. */
    juce::String tooltipAt (juce::Point<int> point) const;

private:
    void scrollBarMoved (juce::ScrollBar*, double) override;
    void layoutItems();
    void markSharedNameEnds();
    void updateScrollBar();
    int offset() const;
    void setHover (int index);
    void selectByModifiers (int index, int anchor, juce::ModifierKeys mods);
    void fireGroupChoice (const ProjectTreeItem& item, bool right, juce::Point<int> screen);
    void updateDropTarget();
    void cancelDrag();
    bool isMovableHeader (const ProjectTreeItem& item) const;
    void addProjectRow (const ProjectTreeRow& row, int depth, const juce::String& countText = {},
                        const juce::String& groupKey = {}, bool inFolder = false);
    void addFolderItems (const ProjectTreeFolder& folder);
    void paintRow (juce::Graphics& g, const ProjectTreeItem& item, int index);

    std::vector<ProjectTreeItem> rows;
    int hoverIndex = -1;
    juce::StringArray order{"all", "recent", "favorites", "folders"};
    juce::String pressedGroupKey, draggedGroupKey, dropBeforeKey, dropAfterKey;
    juce::Point<int> pressPosition, dragPosition;
    bool dragging = false;
    std::set<juce::String> selectedKeys;
    bool selectionInRemoved = false;
    juce::String activeGroupKey;
    juce::String currentItemKey;
    int currentIndexHint = -1;
    juce::ScrollBar scrollBar{true};
};
} // namespace sarnik
