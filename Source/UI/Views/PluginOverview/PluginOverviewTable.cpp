/*
 * Shows plugin rows in a sortable table without moving the rows themselves. The rows sit in a
 * shared, constant store; setRows takes that store with the indices to list, and resort sorts the
 * whole store into storeOrder, then picks the listed indices from it into shown. The nested model
 * answers the list box's questions about count, cells, tooltips and selection from the table's
 * current rows. A change of sort in the header leads back to resort, which ends by finding the
 * selected row again by its key.
 */
#include "UI/Views/PluginOverview/PluginOverviewTable.h"

#include "App/PluginOverview/PluginListFormats.h"
#include "App/PluginOverview/PluginRowTexts.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"

#include <cstdint>
#include <vector>

namespace sarnik
{
using namespace palette;

namespace
{
constexpr int headerHeight = 30;
constexpr int rowHeight = 28;

// The widths are lower bounds: the constructor raises them where the translated texts need more.
// The ids must match the table's column constants, since sorting, drawing and tooltips switch on
// them.
struct ColumnSetup
{
    int id;
    const char* title;
    int width;
    int minimum;
};

// Status has the highest id but stands after Projects.
const ColumnSetup columnSetups[] = {
    {1, "Plugin", 190, 70},         {2, "Maker", 130, 50},         {3, "Format", 100, 45},
    {4, "Projects", 70, 45},        {7, "Status", 150, 55},        {5, "Newest project", 110, 55},
    {6, "Installed on", 110, 60},
};

juce::String joinedFormats (const std::vector<juce::String>& formats)
{
    juce::StringArray list;
    for (const auto& format : formats)
        list.add (format);
    return list.joinIntoString (", ");
}

// Takes 64 bits so that callers can subtract two 32-bit values without overflow.
int sign (std::int64_t value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Three-way order by one column, then by name ignoring case, then by key.
int compareRows (const PluginOverviewRow& a, const PluginOverviewRow& b, int columnId)
{
    int value = 0;
    switch (columnId)
    {
    case PluginOverviewTable::makerColumn:
        value = sign (a.vendor.compareIgnoreCase (b.vendor));
        break;
    case PluginOverviewTable::formatColumn:
        value = sign (joinedFormats (a.formats).compareIgnoreCase (joinedFormats (b.formats)));
        break;
    case PluginOverviewTable::projectsColumn:
        value = sign ((std::int64_t) a.projects - b.projects);
        break;
    case PluginOverviewTable::newestColumn:
        // An unknown year counts as -1 and so sorts below known ones: unknown against 2020 gives
        // -1 - 2020 = -2021, hence -1.
        value = sign ((std::int64_t) (a.newestYearKnown ? a.newestYear : -1)
                      - (b.newestYearKnown ? b.newestYear : -1));
        break;
    case PluginOverviewTable::installedColumn:
        // Two undated rows stay equal here and fall through to the name. A dated row against an
        // undated one is settled in sortsBefore before this is called.
        if (a.installedTimeKnown && b.installedTimeKnown)
            value = a.installedTime < b.installedTime ? -1 : a.installedTime > b.installedTime ? 1 : 0;
        break;
    case PluginOverviewTable::pluginColumn:
        break;
    default:
        // Status sorts by its numeric code, not by the translated word, so the order is the same
        // in each language.
        value = sign ((std::int64_t) a.installState - b.installState);
        break;
    }
    // The tie-breaks are part of the result, so they turn with the direction too: with Projects
    // descending, rows with equal counts run from Z to A.
    if (value == 0)
        value = sign (a.name.compareIgnoreCase (b.name));
    if (value == 0)
        value = a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    return value;
}
} // namespace

// Holds only a reference to the table and no data of its own, so it needs no update when the rows
// change, but must not be used after the table is gone.
class PluginOverviewTable::Model : public juce::TableListBoxModel
{
public:
    explicit Model (PluginOverviewTable& owner) : table (owner) {}

    int getNumRows() override { return table.rowCount(); }

    void paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected) override
    {
        drawRowBackground (g, width, height, selected);
    }

    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override
    {
        // JUCE may ask for a row past the end of the data, so the range is checked before the row
        // is read.
        if (row < 0 || row >= table.rowCount())
            return;
        const auto& r = table.rowAt (row);
        juce::uint32 colour = text;
        auto justification = juce::Justification::centredLeft;
        switch (columnId)
        {
        case pluginColumn:
            colour = selected ? accentHi : text;
            break;
        case makerColumn:
            colour = textDim;
            break;
        case formatColumn:
            colour = textSoft;
            break;
        case projectsColumn:
            justification = juce::Justification::centred;
            break;
        case newestColumn:
            colour = textDim;
            justification = juce::Justification::centred;
            break;
        case installedColumn:
            colour = textDim;
            justification = juce::Justification::centredRight;
            break;
        case statusColumn:
            colour = pluginInstallColour (r.installState);
            break;
        default:
            break;
        }
        // cellTooltip measures with these same font sizes and the 6 px inset below to tell whether
        // a cell is cut, so both places must change together.
        g.setFont (uiFont (columnId == formatColumn ? 11.0f : 12.0f, false));
        g.setColour (juce::Colour (colour));
        g.drawText (table.cellText (row, columnId), juce::Rectangle<int> (6, 0, juce::jmax (0, width - 12), height),
                    justification, true);
    }

    void sortOrderChanged (int columnId, bool forwards) override
    {
        if (table.header != nullptr)
            table.header->sortOrderChanged (columnId, forwards);
    }

    juce::String getCellTooltip (int row, int columnId) override { return table.cellTooltip (row, columnId); }

    void selectedRowsChanged (int lastRowSelected) override
    {
        // While reselect works, muteSelection keeps its own changes from being reported as the
        // user's. A negative row, as after deselecting, leaves selectedKey as it was, so the row
        // can be found again later.
        if (table.muteSelection || lastRowSelected < 0 || lastRowSelected >= table.rowCount())
            return;
        table.selectedKey = table.rowAt (lastRowSelected).key;
        if (table.onSelectionChanged)
            table.onSelectionChanged (table.selectedKey);
    }

private:
    PluginOverviewTable& table;
};

PluginOverviewTable::PluginOverviewTable() : model (std::make_unique<Model> (*this))
{
    list.setName ({});
    setTitle (TRANS ("Plugins"));
    auto made = std::make_unique<SarnikTableHeader> (
        [] (int) { return true; }, TRANS ("Plugins"), [this] (int, bool) { resort(); },
        [this]
        {
            if (onColumnsChanged && header != nullptr)
                onColumnsChanged (header->toString());
        },
        [] (int id)
        {
            if (id == newestColumn)
                return TRANS ("Year of the newest project that uses this plugin.");
            if (id == installedColumn)
                return TRANS ("Date of the plugin file on this computer.");
            return juce::String();
        },
        projectsColumn);
    // A plain pointer for later use; ownership passes to the list with setHeader below, after
    // which made is empty and only header may be used.
    header = made.get();
    header->onFilterClicked = [this] (int id, juce::Rectangle<int> area)
    {
        if (!onFilterButton || header == nullptr)
            return;
        // The button's area comes in header coordinates. Only its position is turned into screen
        // coordinates; the size stays.
        onFilterButton (id, area.withPosition (header->localPointToGlobal (area.getPosition())));
    };

    const auto titleFont = uiFont (10.0f, false);
    for (const auto& column : columnSetups)
    {
        const auto title = TRANS (column.title);
        // Raised below from the translated title: one 40 px wide needs 40 + 66 = 106, well above
        // the 45 set for Projects.
        int minimum = column.minimum;
        // Room for the title, the sort arrow and the filter button.
        if (column.id >= makerColumn && column.id <= installedColumn)
            minimum = juce::jmax (minimum, (int) std::ceil (titleFont.getStringWidthFloat (title)) + 66);
        // The status words whole in the interface language; only "Installed as FORMATS" may be cut.
        if (column.id == statusColumn)
            for (const int state : {0, 1, 3, 4})
            {
                // A row with nothing but its state set is enough to get the status word that cells
                // of that state show.
                PluginOverviewRow sample;
                sample.installState = state;
                // The 13 px are the 6 px inset on each side in paintCell plus one to spare.
                minimum = juce::jmax (minimum, (int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (pluginInstallText (sample))) + 13);
            }
        const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                          | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::sortable;
        // The starting width follows a raised minimum, so Projects, set to 70, opens at 106 when
        // its minimum has grown to that.
        header->addColumn (title, column.id, juce::jmax (column.width, minimum), minimum, 1000, flags);
    }
    header->setCentredColumns ({projectsColumn, newestColumn});
    header->setPopupMenuActive (false);
    header->setStretchToFitActive (true);
    header->setSortColumnId (projectsColumn, false);
    header->setFocusColumn (projectsColumn);
    header->refreshSortTitle();

    list.setHeader (std::move (made));
    list.setHeaderHeight (headerHeight);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (background));
    list.setModel (model.get());
    header->sortOrderChanged (projectsColumn, false);
    addAndMakeVisible (list);
}

PluginOverviewTable::~PluginOverviewTable()
{
    // Detaches the model first, so the list cannot call into it while the members are being
    // destroyed.
    list.setModel (nullptr);
}

void PluginOverviewTable::setRows (std::vector<PluginOverviewRow>&& newRows)
{
    // Lists every row by its index. The indices are made before newRows is moved from, as its size
    // is needed here.
    std::vector<std::int32_t> all (newRows.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = (std::int32_t) i;
    setRows (std::make_shared<const std::vector<PluginOverviewRow>> (std::move (newRows)), std::move (all));
}

void PluginOverviewTable::setRows (RowStore newStore, std::vector<std::int32_t> newListed)
{
    // resort dereferences the store without a check, so a null one becomes an empty store.
    if (newStore == nullptr)
        newStore = std::make_shared<const std::vector<PluginOverviewRow>>();
    // The old store is still held here, so a new one cannot have its address.
    if (newStore != store)
        storeOrderValid = false;
    store = std::move (newStore);
    // Indices into the store just set, so the two must be replaced together. A new list on the
    // same store keeps the cached order, and resort then only has to filter.
    listed = std::move (newListed);
    resort();
    // The list's height depends on whether any row is shown, which resort may just have changed.
    resized();
    repaint();
}

std::vector<PluginOverviewRow> PluginOverviewTable::getRows() const
{
    std::vector<PluginOverviewRow> result;
    result.reserve (shown.size());
    for (const auto index : shown)
        result.push_back ((*store)[(size_t) index]);
    return result;
}

void PluginOverviewTable::setEmptyText (const juce::String& text)
{
    emptyText = text;
    repaint();
}

void PluginOverviewTable::setSelectedKey (const std::string& key)
{
    // The key is kept even when no shown row has it; the row gets selected once a later resort
    // brings it back. Selecting this way does not call onSelectionChanged.
    selectedKey = key;
    reselect();
}

std::string PluginOverviewTable::keyAt (int row) const
{
    return row >= 0 && row < rowCount() ? rowAt (row).key : std::string();
}

void PluginOverviewTable::sortRows (std::vector<PluginOverviewRow>& toSort) const
{
    const int column = header != nullptr ? header->getSortColumnId() : projectsColumn;
    const bool ascending = header == nullptr || header->isSortedForwards();
    // The order is found on indices and the rows moved once: a row is large, and a merge sort
    // moves each one many times.
    std::vector<std::int32_t> order (toSort.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (std::int32_t) i;
    std::stable_sort (order.begin(), order.end(), [&toSort, column, ascending] (std::int32_t a, std::int32_t b)
                      { return sortsBefore (toSort[(size_t) a], toSort[(size_t) b], column, ascending); });
    std::vector<PluginOverviewRow> sorted;
    sorted.reserve (toSort.size());
    // The rows left in toSort are moved from and must not be read again; the assignment below
    // replaces them.
    for (const auto index : order)
        sorted.push_back (std::move (toSort[(size_t) index]));
    toSort = std::move (sorted);
}

bool PluginOverviewTable::sortsBefore (const PluginOverviewRow& a, const PluginOverviewRow& b, int columnId,
                                       bool ascending)
{
    // Undated rows go last in both directions, so this decides before the direction applies.
    if (columnId == installedColumn && a.installedTimeKnown != b.installedTimeKnown)
        return a.installedTimeKnown;
    // Example with dates 5 and 9 and one undated row: ascending gives 5, 9, undated, and
    // descending 9, 5, undated. Equal rows give false in both directions, as std::stable_sort
    // requires of its comparison.
    const int value = compareRows (a, b, columnId);
    return ascending ? value < 0 : value > 0;
}

void PluginOverviewTable::resort()
{
    const int column = header != nullptr ? header->getSortColumnId() : projectsColumn;
    const bool ascending = header == nullptr || header->isSortedForwards();
    const auto& all = *store;
    // The order covers the whole store and depends only on store, column and direction, so
    // changing the listed rows costs no new sort.
    if (! storeOrderValid || storeOrderColumn != column || storeOrderForwards != ascending)
    {
        storeOrder.resize (all.size());
        for (size_t i = 0; i < storeOrder.size(); ++i)
            storeOrder[i] = (std::int32_t) i;
        std::stable_sort (storeOrder.begin(), storeOrder.end(), [&all, column, ascending] (std::int32_t a, std::int32_t b)
                          { return sortsBefore (all[(size_t) a], all[(size_t) b], column, ascending); });
        storeOrderValid = true;
        storeOrderColumn = column;
        storeOrderForwards = ascending;
    }
    // A stable sort of the listed rows is the whole order with the others left out.
    shown.clear();
    // Equal sizes are taken to mean that all rows are listed, so listed must hold no index twice.
    if (listed.size() == all.size())
        shown = storeOrder;
    else
    {
        // Marks the listed rows, then walks the full order once. With storeOrder 2, 0, 3, 1 and
        // listed 0, 1, 2, shown becomes 2, 0, 1. The order within listed does not matter, and
        // indices outside the store are ignored.
        std::vector<bool> isListed (all.size(), false);
        for (const auto index : listed)
            if (index >= 0 && (size_t) index < all.size())
                isListed[(size_t) index] = true;
        shown.reserve (listed.size());
        for (const auto index : storeOrder)
            if (isListed[(size_t) index])
                shown.push_back (index);
    }
    // The list must learn the new row count before reselect picks a row. The repaint is needed
    // because the same number of rows may now have other contents.
    list.updateContent();
    reselect();
    list.repaint();
}

// Row numbers change with each sort or filter, so the selection is found again by key, by a linear
// search that stops at the first match.
void PluginOverviewTable::reselect()
{
    // The earlier value is put back at the end rather than false, so a caller that has already
    // muted the selection stays muted.
    const bool wasMuted = muteSelection;
    muteSelection = true;
    int found = -1;
    for (int i = 0; i < rowCount() && found < 0; ++i)
        if (rowAt (i).key == selectedKey)
            found = i;
    // The first true keeps the list from scrolling to the row, so a new sort or filter does not
    // move the view for it.
    if (found >= 0)
        list.selectRow (found, true, true);
    else
        list.deselectAllRows();
    muteSelection = wasMuted;
}

void PluginOverviewTable::restoreColumns (const juce::String& state, bool moveStatus)
{
    if (header == nullptr)
        return;
    header->restoreState (state, projectsColumn);
    // Both columns must be visible, because the indices below count visible columns only.
    if (moveStatus && header->isColumnVisible (statusColumn) && header->isColumnVisible (projectsColumn))
    {
        const int projectsIndex = header->getIndexOfColumnId (projectsColumn, true);
        const int statusIndex = header->getIndexOfColumnId (statusColumn, true);
        // Moving Status from the left takes it out first and shifts Projects down by one. With
        // Status 0, Plugin 1, Projects 2 the target is 2, giving Plugin, Projects, Status. From
        // the right nothing shifts, so the target is one past Projects.
        if (statusIndex != projectsIndex + 1)
            header->moveColumn (statusColumn, statusIndex < projectsIndex ? projectsIndex : projectsIndex + 1);
    }
    // The restored state may bring another sort column or direction.
    resort();
}

void PluginOverviewTable::setFilterColumns (std::set<int> columnIds)
{
    if (header != nullptr)
        header->setFilterColumns (std::move (columnIds));
}

void PluginOverviewTable::setFilterActive (int columnId, bool active)
{
    if (header != nullptr)
        header->setFilterActive (columnId, active);
}

juce::String PluginOverviewTable::cellText (int row, int columnId) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto& r = rowAt (row);
    switch (columnId)
    {
    case pluginColumn:
        return r.name;
    case makerColumn:
        return r.vendor;
    case formatColumn:
        return joinedFormats (r.formats);
    case projectsColumn:
        return juce::String (r.projects);
    case newestColumn:
        return r.newestYearKnown ? juce::String (r.newestYear) : juce::String();
    case installedColumn:
        return r.installedTimeKnown ? pluginListDate (r.installedTime) : juce::String ("-");
    case statusColumn:
        return pluginInstallText (r);
    default:
        return {};
    }
}

juce::String PluginOverviewTable::cellTooltip (int row, int columnId) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (columnId == pluginColumn)
        return rowAt (row).name;
    // A cut cell is whole in its tooltip, as it is drawn: 6 px in from each side.
    const auto text = cellText (row, columnId);
    // A column 110 px wide leaves 98 px for text, so a text of 98.3 px rounds up to 99 and counts
    // as cut.
    const bool cut = header != nullptr
                     && std::ceil (uiFont (columnId == formatColumn ? 11.0f : 12.0f, false).getStringWidthFloat (text))
                            > (float) (header->getColumnWidth (columnId) - 12);
    // Status shows its hint even when the cell is whole; a cut cell puts the full text on a line
    // above it.
    if (columnId == statusColumn)
    {
        const auto hint = pluginInstallHint (rowAt (row));
        return cut ? (hint.isEmpty() ? text : text + "\n" + hint) : hint;
    }
    return cut ? text : juce::String();
}

void PluginOverviewTable::paint (juce::Graphics& g)
{
    // The text goes below the header, in the space resized frees by shrinking the list when no row
    // is shown. A full-size list is a child and would be painted over it.
    if (!shown.empty() || emptyText.isEmpty())
        return;
    g.setFont (uiFont (12.0f, false));
    g.setColour (juce::Colour (textDim));
    g.drawFittedText (emptyText, getLocalBounds().withTrimmedTop (headerHeight), juce::Justification::centred, 2);
}

void PluginOverviewTable::resized()
{
    if (shown.empty())
        list.setBounds (getLocalBounds().withHeight (juce::jmin (headerHeight, getHeight())));
    else
        list.setBounds (getLocalBounds());
}

} // namespace sarnik
