/*
 * Shows the library's project rows in a JUCE table and turns clicks on them into events.
 * setProjects stores the rows in shown; the inner Model answers the list's questions from that
 * vector, painting plain cells and supplying components for the master and name cells. Clicks come
 * back through the Model or the master cell to showContextMenu, openRow and masterClicked, which
 * check the row index before they call an event. The list owns the selection, while currentKey
 * remembers the current project by key so that it survives a reload. Two flags, replacingRows and
 * quietEmptySelection, silence selection reports while the code itself changes the selection.
 */
#include "UI/Views/ProjectTable.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
namespace
{
struct ColumnSetup
{
    const char* title;
    int id, width, minimum;
};

// The order here is the order in which the columns are added; the ids do not follow it (Samples is
// 11 but stands third). restoreColumnState looks the ids up in a saved state, so a changed id
// would no longer match states saved earlier.
const ColumnSetup columns[] = {{"Master", 1, 150, 40},  {"Name", 2, 240, 120},   {"Samples", 11, 70, 40},
                              {"MIDI", 12, 70, 40},    {"Key", 3, 80, 40},      {"Tempo", 4, 72, 40},
                              {"Time sig.", 5, 84, 36}, {"Edited", 6, 124, 60}, {"DAW", 7, 110, 50},
                              {"Plugins", 10, 90, 60}, {"Version", 8, 70, 40},  {"Content", 9, 160, 60}};

// Used twice by the constructor, for the header's own check and for the column flags, so both
// agree on which columns sort.
bool sortable (int id)
{
    return id != projectColumns::master && id != projectColumns::content;
}
} // namespace

// --- cells -------------------------------------------------------------------

class ProjectTable::NameCell : public juce::Component
{
public:
    class Arrow : public juce::Button
    {
    public:
        explicit Arrow (NameCell& owner) : juce::Button ("versions"), cell (owner)
        {
            // A click on the arrow must not take the keyboard focus away from where it was.
            setWantsKeyboardFocus (false);
            setMouseClickGrabsKeyboardFocus (false);
        }
        void paintButton (juce::Graphics& g, bool highlighted, bool) override
        {
            drawVersionsArrow (g, getLocalBounds(), cell.row.versionsShown, highlighted);
        }
        void clicked() override
        {
            // The arrow does not flip its own state. It asks for the opposite of what the row
            // shows now and keeps its look until setRow brings a row with a changed versionsShown.
            if (cell.table.onToggleVersions)
                cell.table.onToggleVersions (cell.row.versionGroup, !cell.row.versionsShown);
        }

    private:
        NameCell& cell;
    };

    explicit NameCell (ProjectTable& owner) : table (owner), arrow (*this)
    {
        // Clicks on the cell itself pass through to the table, so the Model still sees selection,
        // double clicks and right clicks there; only the arrow child takes its own.
        setInterceptsMouseClicks (false, true);
        addChildComponent (arrow);
    }

    void setRow (const ProjectRow& r)
    {
        row = r;
        setTitle (row.name);
        arrow.setVisible (row.olderVersions > 0);
        const auto tip = row.versionsShown ? TRANS ("Hide older versions") : TRANS ("Show older versions");
        arrow.setTooltip (tip);
        arrow.setTitle (tip);
        repaint();
    }

    void paint (juce::Graphics& g) override { drawNameCell (g, getLocalBounds(), row); }
    void resized() override
    {
        // At most 20 pixels wide, less in a narrow cell: a cell of 240 gives 20, one of 20 gives
        // 8, and one of 12 or less gives 0, never a negative width.
        arrow.setBounds (6, 0, juce::jmin (juce::jmax (getWidth() - 12, 0), 20), juce::jmax (getHeight(), 0));
    }

    ProjectTable& table;
    ProjectRow row;
    Arrow arrow;
};

// Takes its mouse clicks itself, because a seek needs the x position inside the cell. The table
// therefore does not see them, and the cell has to repeat the context menu and the opening that
// the Model handles for other columns.
class ProjectTable::MasterCell : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MasterCell (ProjectTable& owner) : table (owner) {}

    // The list reuses cells for other rows, so the index is stored anew with each row; the mouse
    // handlers act on the index, while painting uses the copied row.
    void setRow (const ProjectRow& r, int index)
    {
        row = r;
        rowIndex = index;
        setTitle (row.hasPreview ? TRANS ("Preview") : TRANS ("Master"));
        const auto tip = row.hasPreview ? row.previewTip : row.masterText;
        setDescription (tip);
        setTooltip (tip);
        repaint();
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            table.showContextMenu (rowIndex, e.getScreenPosition());
            return;
        }
        // Only the first click of a series counts. A double click thus runs masterClicked once and
        // then openRow, and does not start and stop the playback again.
        if (!e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() == 1)
            table.masterClicked (rowIndex, e.x, getLocalBounds());
    }

    void mouseDoubleClick (const juce::MouseEvent&) override { table.openRow (rowIndex); }

    void paint (juce::Graphics& g) override
    {
        const bool playing = table.isPlaying (row);
        // A copy, so that the playing label replaces the row's own label in the drawing only and
        // the own label is back once playback ends.
        auto shownRow = row;
        if (playing && row.hasPreview)
            shownRow.previewLabel = table.playingLabel;
        drawMasterCell (g, getLocalBounds(), shownRow, playing, playing ? table.playState : MasterPlayState{});
    }

    ProjectTable& table;
    ProjectRow row;
    int rowIndex = -1;
};

// --- model ---------------------------------------------------------------------

class ProjectTable::Model : public juce::TableListBoxModel
{
public:
    explicit Model (ProjectTable& owner) : table (owner) {}

    int getNumRows() override { return (int) table.shown.size(); }

    void paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected) override
    {
        drawRowBackground (g, width, height, selected);
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        // The list may ask for a row that shown no longer has, so the index is checked before it
        // is used.
        if (row >= 0 && row < getNumRows())
            drawProjectCell (g, column, {0, 0, width, height}, table.shown[(size_t) row]);
    }

    // Follows JUCE's ownership rule: the existing component is either returned or deleted here,
    // and a returned one belongs to the list. Columns without a component delete it and return
    // null. A failed cast covers both a null pointer and a cell of the wrong type, and deleting
    // null is harmless.
    juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
    {
        if (row < 0 || row >= getNumRows() || (column != projectColumns::master && column != projectColumns::name))
        {
            delete existing;
            return nullptr;
        }
        const auto& r = table.shown[(size_t) row];
        if (column == projectColumns::name)
        {
            auto* cell = dynamic_cast<NameCell*> (existing);
            if (cell == nullptr)
            {
                delete existing;
                cell = new NameCell (table);
            }
            cell->setRow (r);
            return cell;
        }
        auto* cell = dynamic_cast<MasterCell*> (existing);
        if (cell == nullptr)
        {
            delete existing;
            cell = new MasterCell (table);
        }
        // The callback gets the row inside shown, not a copy, and may fill its master fields. It
        // has to run before setRow, which copies that same row into the cell. When it returns
        // true, the timer comes back after 200 ms to ask again.
        if (table.onMasterNeeded && table.onMasterNeeded (table.shown[(size_t) row]))
            table.startTimer (200);
        cell->setRow (r, row);
        return cell;
    }

    void cellClicked (int row, int, const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
            table.showContextMenu (row, e.getScreenPosition());
    }

    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override { table.openRow (row); }

    void sortOrderChanged (int column, bool forwards) override
    {
        if (table.tableHeader != nullptr)
            table.tableHeader->sortOrderChanged (column, forwards);
    }

    juce::String getCellTooltip (int row, int column) override
    {
        if (row < 0 || row >= getNumRows())
            return {};
        const auto& r = table.shown[(size_t) row];
        switch (column)
        {
        case projectColumns::name:
            return r.available ? r.shownPath : TRANS ("the file is missing") + "\n" + r.shownPath;
        case projectColumns::key:
            return r.keyTip;
        case projectColumns::edited:
            return r.dateTip;
        case projectColumns::content:
            return r.contentText + "\n" + r.contentDetail;
        case projectColumns::plugins:
            return r.pluginTip;
        case projectColumns::tempo:
            return r.tempoValue.isNotEmpty() ? r.tempoText : juce::String();
        case projectColumns::timeSig:
            return r.timeSigValue.isNotEmpty() ? r.timeSigText : juce::String();
        // A version or program name cut to its column shows whole on hover.
        case projectColumns::version:
            return cellTextCut (r.versionText, table.header().getColumnWidth (column)) ? r.versionText : juce::String();
        case projectColumns::daw:
            // The text has 28 pixels less than the column, so at a width of 110 the tooltip
            // appears once the name no longer fits into 82.
            return cellTextCut (r.applicationText, table.header().getColumnWidth (column) - 28) ? r.applicationText
                                                                                                : juce::String();
        default:
            return {};
        }
    }

    // The list calls this for selections by the user and by code alike. While setProjects swaps
    // the rows it is ignored, which is what keeps currentKey alive across a reload.
    void selectedRowsChanged (int last) override
    {
        if (table.replacingRows)
            return;
        if (last >= 0 && last < getNumRows())
        {
            table.currentKey = table.shown[(size_t) last].key;
            if (table.onSelectionChanged)
                table.onSelectionChanged (table.currentKey);
            return;
        }
        table.currentKey = {};
        // The quiet flag holds back only the report of an empty selection; currentKey is cleared
        // all the same, and a selected row is still reported.
        if (!table.quietEmptySelection && table.onSelectionChanged)
            table.onSelectionChanged ({});
    }

private:
    ProjectTable& table;
};

// --- table ---------------------------------------------------------------------

ProjectTable::ProjectTable() : model (std::make_unique<Model> (*this)), empty (TRANS ("No projects in this folder yet."))
{
    setTitle (TRANS ("Project list"));
    auto header = std::make_unique<SarnikTableHeader> (
        [] (int id) { return sortable (id); }, TRANS ("Project list"),
        [this] (int id, bool forwards)
        {
            if (onSortChanged)
                onSortChanged (id, forwards);
        },
        [this]
        {
            if (onColumnStateChanged && tableHeader != nullptr)
                onColumnStateChanged (tableHeader->toString());
        },
        [] (int) { return juce::String(); }, 2);
    // The list takes ownership of the header below; this plain pointer stays valid as long as the
    // list keeps that header.
    tableHeader = header.get();
    for (const auto& c : columns)
    {
        int flags = juce::TableHeaderComponent::defaultFlags;
        if (!sortable (c.id))
            flags &= ~juce::TableHeaderComponent::sortable;
        int width = c.width;
        // A changing tempo with its decimals ("120.761 varies") shows whole, squeezed as the cells squeeze.
        if (c.id == projectColumns::tempo)
            width = juce::jmax (width, (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (
                                                            TRANS ("VALUE varies").replace ("VALUE", interfaceNumberOf ("120.761")))
                                                        * 0.9f)
                                           + 13);
        tableHeader->addColumn (TRANS (c.title), c.id, width, c.minimum, 2000, flags);
    }
    tableHeader->setSortColumnId (2, true);
    tableHeader->setFocusColumn (2);
    tableHeader->refreshSortTitle();
    list.setHeader (std::move (header));
    list.setHeaderHeight (headerHeight);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff17191c));
    list.setMultipleSelectionEnabled (true);
    list.setModel (model.get());
    addAndMakeVisible (list);
}

ProjectTable::~ProjectTable()
{
    stopTimer();
    // shown is declared after list and so is destroyed before it. Without its model the list can
    // no longer ask for rows that are gone.
    list.setModel (nullptr);
}

// Replaces the rows and selects the current project again at its new place, without an event. If
// "b" moves from row 1 to row 4, row 4 becomes selected, and a former multiple selection shrinks
// to it. If the key is missing from the new rows, nothing is selected but currentKey stays, so a
// later reload that contains it selects it again.
void ProjectTable::setProjects (std::vector<ProjectRow> rows)
{
    const bool wasReplacing = replacingRows;
    // Has to be set before the list is touched, since both updateContent and the selection calls
    // can report a changed selection. The former value is put back at the end, so a nested call
    // does not lift the guard early.
    replacingRows = true;
    shown = std::move (rows);
    int found = -1;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (currentKey.isNotEmpty() && shown[(size_t) i].key == currentKey)
            found = i;
    list.updateContent();
    if (found >= 0)
        list.selectRow (found, true, true);
    else
        list.deselectAllRows();
    // A change between an empty and a filled table changes the height of the list.
    resized();
    repaint();
    replacingRows = wasReplacing;
}

void ProjectTable::setEmptyText (const juce::String& text)
{
    empty = text;
    repaint();
}

// Applies a saved layout, then places those of the columns 10, 11 and 12 that the state does not
// mention, so that they appear beside their neighbours. A state that cannot be parsed leaves ids
// empty, and all three are placed.
void ProjectTable::restoreColumnState (const juce::String& state)
{
    tableHeader->restoreState (state, 2);
    std::set<int> ids;
    if (auto xml = juce::parseXML (state))
        for (auto* child : xml->getChildIterator())
            ids.insert (child->getIntAttribute ("id"));
    const auto placeAfter = [this] (int id, int after)
    {
        // Made visible first, because the target position counts visible columns only.
        tableHeader->setColumnVisible (id, true);
        tableHeader->moveColumn (id, tableHeader->getIndexOfColumnId (after, true) + 1);
    };
    if (ids.count (10) == 0)
        placeAfter (10, 7);
    if (ids.count (11) == 0)
        placeAfter (11, 2);
    // Comes after column 11 because it depends on it: MIDI goes right behind Samples when that
    // column is visible, else behind Name.
    if (ids.count (12) == 0)
        placeAfter (12, tableHeader->isColumnVisible (11) ? 11 : 2);
}

int ProjectTable::getSortColumnId() const
{
    return tableHeader->getSortColumnId();
}

bool ProjectTable::isSortForwards() const
{
    return tableHeader->isSortedForwards();
}

void ProjectTable::setPlayingState (const juce::String& key, MasterPlayState state, const juce::String& label)
{
    // Nothing played before and nothing plays now, so idle updates cause no repaint.
    if (key.isEmpty() && playingKey.isEmpty())
        return;
    const bool same = key == playingKey;
    playingKey = key;
    playState = state;
    playingLabel = label;
    // A new key changes two rows, the one that stops and the one that starts, so the whole list is
    // painted. Mere progress of the same key repaints just its own row.
    if (!same)
    {
        list.repaint();
        return;
    }
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].key == key)
            list.repaintRow (i);
}

// The keys come in row order, not in the order in which the rows were selected.
std::vector<juce::String> ProjectTable::getSelectedKeys() const
{
    std::vector<juce::String> keys;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (list.isRowSelected (i))
            keys.push_back (shown[(size_t) i].key);
    return keys;
}

// Gives -1 when there is no current key, and also when the kept key is not among the shown rows.
int ProjectTable::getSelectedRowIndex() const
{
    for (int i = 0; i < (int) shown.size(); ++i)
        if (currentKey.isNotEmpty() && shown[(size_t) i].key == currentKey)
            return i;
    return -1;
}

void ProjectTable::selectRow (int index)
{
    if (index >= 0 && index < (int) shown.size())
        list.selectRow (index, true, true);
}

void ProjectTable::selectAll()
{
    if (!shown.empty())
        list.selectRangeOfRows (0, (int) shown.size() - 1, true);
}

// An unknown key leaves the selection as it is, unlike in selectAndShowProject, which then clears
// it.
void ProjectTable::selectProject (const juce::String& key)
{
    const bool before = quietEmptySelection;
    quietEmptySelection = true;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].key == key)
        {
            list.selectRow (i, true, true);
            break;
        }
    quietEmptySelection = before;
}

void ProjectTable::selectAndShowProject (const juce::String& key)
{
    const bool before = quietEmptySelection;
    quietEmptySelection = true;
    int found = -1;
    for (int i = 0; i < (int) shown.size() && found < 0; ++i)
        if (shown[(size_t) i].key == key)
            found = i;
    if (found >= 0)
    {
        list.selectRow (found, false, true);
        // selectRow does nothing for a row that is already the only selected one, so the scrolling
        // is asked for separately.
        list.scrollToEnsureRowIsOnscreen (found);
    }
    else
    {
        list.deselectAllRows();
        // Cleared by hand, because deselectAllRows reports nothing when no row was selected, and
        // currentKey may still hold a project that left the rows.
        currentKey = {};
    }
    quietEmptySelection = before;
}

void ProjectTable::scrollToRow (int index)
{
    if (index >= 0 && index < (int) shown.size())
        list.scrollToEnsureRowIsOnscreen (index);
}

void ProjectTable::openRow (int index)
{
    if (index >= 0 && index < (int) shown.size() && onOpenProject)
        onOpenProject (shown[(size_t) index]);
}

// The header plus the given rows, cut at the table's height: 3 rows give 3 * 32 + 30 = 126. A
// negative count is taken as 0.
juce::Rectangle<int> ProjectTable::rowsArea (int rowCount) const
{
    return {0, 0, getWidth(), juce::jmin (juce::jmax (rowCount, 0) * rowHeight + headerHeight, getHeight())};
}

void ProjectTable::showContextMenu (int row, juce::Point<int> screenPosition)
{
    if (row < 0 || row >= (int) shown.size())
        return;
    // A right click inside a multiple selection keeps it, so the menu applies to all its rows; one
    // outside selects just the clicked row.
    if (!list.isRowSelected (row))
        list.selectRow (row, true, true);
    if (!onContextMenu)
        return;
    if (screenPosition.isOrigin())
        screenPosition = list.localPointToGlobal (list.getRowPosition (row, true).getCentre());
    onContextMenu (getSelectedKeys(), screenPosition);
}

void ProjectTable::masterClicked (int row, int x, juce::Rectangle<int> cell)
{
    if (row < 0 || row >= (int) shown.size())
        return;
    // The row is selected even when it has nothing to play.
    list.selectRow (row, true, true);
    const auto& r = shown[(size_t) row];
    if (!r.available || (!r.hasMaster && !r.hasPreview))
        return;
    // A press in the preview's picture or the master's waveform seeks there; anywhere
    // else in the cell plays or stops.
    const auto wave = masterWaveArea (cell);
    // Only x decides, with the right edge excluded: a picture at 40 with a width of 100 seeks for
    // 40 to 139, and 140 plays or stops.
    const bool inside = wave.getWidth() > 0 && wave.getHeight() > 0 && x >= wave.getX() && x < wave.getRight();
    const bool drawn = r.hasPreview ? hasPreviewPicture (r) : !r.masterColumns.empty();
    if (drawn && inside && onSeekMaster)
    {
        onSeekMaster (r, fractionAcross (wave, x));
        return;
    }
    if (onPlayMaster)
        onPlayMaster (r);
}

void ProjectTable::timerCallback()
{
    // Makes the list refresh its cells, which asks onMasterNeeded again. This runs before the
    // pending check, so results that arrived since the last tick are shown before the timer stops.
    // The check has the last word, even if a cell has just restarted the timer.
    list.updateContent();
    list.repaint();
    if (!isMasterWorkPending || !isMasterWorkPending())
        stopTimer();
}

void ProjectTable::paint (juce::Graphics& g)
{
    if (!shown.empty())
        return;
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (12.0f, false));
    g.drawFittedText (empty, {0, headerHeight, getWidth(), juce::jmax (getHeight() - headerHeight, 0)},
                      juce::Justification::centred, 2);
}

void ProjectTable::resized()
{
    // Without rows the list shrinks to its header, since as a child it would otherwise cover the
    // text that paint draws below.
    if (!shown.empty())
        list.setBounds (getLocalBounds());
    else
        list.setBounds (getLocalBounds().removeFromTop (juce::jmin (getHeight(), headerHeight)));
}
juce::String ProjectTable::cellTooltip (int row, int column)
{
    return model->getCellTooltip (row, column);
}
} // namespace sarnik
