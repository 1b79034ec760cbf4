#pragma once

// The list of projects of the library tab: one row per project row in the
// order the controller hands over, twelve columns under the shared sortable
// header, a master cell that plays a row's master or preview, a name cell with
// the arrow of a version group, and a text for the empty list. The current row
// is kept across reloads by its project key. A pure view: it sorts nothing
// itself and reports every action through its events.

#include "App/Content/Library/ProjectRows.h"
#include "UI/Controls/SarnikTableHeader.h"
#include "UI/Views/ProjectCells.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
/** A table list box that handles no keys: they travel up to the key commands. */
class KeylessTableListBox : public juce::TableListBox
{
public:
    using juce::TableListBox::TableListBox;
    bool keyPressed (const juce::KeyPress&) override { return false; }
};

class ProjectTable : public juce::Component, private juce::Timer
{
public:
    ProjectTable();
    ~ProjectTable() override;

    std::function<void (int columnId, bool forwards)> onSortChanged;
    std::function<void (juce::String)> onColumnStateChanged;
    /** Asked whenever a master cell is built, to fill the row's master fields; true keeps the
        200 ms refresh running. */
    std::function<bool (ProjectRow&)> onMasterNeeded;
    std::function<bool()> isMasterWorkPending;
    std::function<void (const ProjectRow&)> onPlayMaster;
    std::function<void (const ProjectRow&, double)> onSeekMaster;
    std::function<void (std::int64_t versionGroup, bool show)> onToggleVersions;
    std::function<void (const juce::String& projectKey)> onSelectionChanged;
    std::function<void (const ProjectRow&)> onOpenProject;
    std::function<void (const std::vector<juce::String>& projectKeys, juce::Point<int> screenPosition)> onContextMenu;

    void setProjects (std::vector<ProjectRow> rows);
    /** What a cell tells on hover: a reason, or its whole text where the column cuts it. */
    juce::String cellTooltip (int row, int column);
    void setEmptyText (const juce::String& text);
    juce::String emptyText() const { return empty; }
    void restoreColumnState (const juce::String& state);
    int getSortColumnId() const;
    bool isSortForwards() const;
    void setPlayingState (const juce::String& key, MasterPlayState state, const juce::String& label);
    juce::String getCurrentKey() const { return currentKey; }
    std::vector<juce::String> getSelectedKeys() const;
    int getSelectedRowIndex() const;
    void selectRow (int index);
    void selectAll();
    void selectProject (const juce::String& key);
    void selectAndShowProject (const juce::String& key);
    void scrollToRow (int index);
    void openRow (int index);
    juce::Rectangle<int> rowsArea (int rowCount) const;

    const std::vector<ProjectRow>& rows() const { return shown; }
    KeylessTableListBox& listBox() { return list; }
    SarnikTableHeader& header() { return *tableHeader; }

    /** Right click on a row (also from the master cell); (0, 0) puts the menu on the row. */
    void showContextMenu (int row, juce::Point<int> screenPosition);
    /** A single click at x in a master cell of these bounds: a seek inside the preview's
        picture, else play or stop. */
    void masterClicked (int row, int x, juce::Rectangle<int> cell);

    void paint (juce::Graphics& g) override;
    void resized() override;

    class NameCell;
    class MasterCell;

    static constexpr int headerHeight = 30;
    static constexpr int rowHeight = 32;

private:
    class Model;
    void timerCallback() override;
    bool isPlaying (const ProjectRow& row) const { return playingKey.isNotEmpty() && playingKey == row.key; }

    std::unique_ptr<Model> model;
    KeylessTableListBox list;
    SarnikTableHeader* tableHeader = nullptr;
    std::vector<ProjectRow> shown;
    juce::String currentKey;
    bool replacingRows = false;
    bool quietEmptySelection = false;
    juce::String playingKey;
    MasterPlayState playState;
    juce::String playingLabel;
    juce::String empty;
};
} // namespace sarnik
