/*
 * Shows the import notes in a sortable table of two columns, with a line below that sums up how
 * many were losses. The rows, their order and the selected key live in the findings object, and
 * the table model reads them from there on each call. New notes and new sort orders are therefore
 * applied to findings first, and reselect then brings the table into line. Selection by the user
 * travels the other way, from the table through the model into findings.
 */
#include "UI/Views/ProjectDetail/FindingsView.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"

#include <algorithm>

namespace sarnik
{
namespace
{
constexpr int headerHeight = 30;
constexpr int rowHeight = 34;
constexpr int summaryHeight = 40;
} // namespace

// Keeps only a reference to the view, so it must not be called once the view is being taken apart;
// the view's destructor detaches it from the list first.
class FindingsView::Model : public juce::TableListBoxModel
{
public:
    explicit Model (FindingsView& v) : view (v) {}

    int getNumRows() override { return (int) view.findings.shownRows().size(); }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        const auto& shown = view.findings.shownRows();
        // The table may ask for rows past the end of the data, so the index is checked before use.
        if (row < 0 || row >= (int) shown.size())
            return;
        const auto& note = shown[(size_t) row];
        // The row is also matched by its key, not by its index, so the highlight stays with the
        // same note when sorting moves it.
        drawRowBackground (g, width, height, selected || FindingsRows::keyOf (note) == view.findings.selectionKey());
        if (note.loss)
        {
            // The loss mark is a thin bar at the left edge, 6 px short of the row at both ends: 22
            // px high in a row of 34.
            g.setColour (juce::Colour (palette::warning));
            g.fillRect (0, 6, 2, std::max (0, height - 12));
        }
    }

    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool) override
    {
        const auto& shown = view.findings.shownRows();
        if (row < 0 || row >= (int) shown.size())
            return;
        const auto& note = shown[(size_t) row];
        if (columnId == 1)
        {
            g.setFont (uiFont (12.0f, false));
            g.setColour (juce::Colour (note.catalogued ? palette::text : palette::textFaint));
        }
        else
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textDim));
        }
        g.drawFittedText (columnId == 1 ? note.text : note.detail, 8, 0, std::max (0, width - 16), std::max (0, height),
                          juce::Justification::centredLeft, 2);
        g.setColour (juce::Colour (palette::line));
        g.fillRect (0, height - 1, width, 1);
    }

    // The table reports header clicks to its model. They are passed on to the header, which was
    // given sortBy as its callback.
    void sortOrderChanged (int columnId, bool forwards) override
    {
        if (view.tableHeader != nullptr)
            view.tableHeader->sortOrderChanged (columnId, forwards);
    }

    void selectedRowsChanged (int lastRow) override
    {
        // The view's own reselection reports rows too; they name the kept key already.
        if (!view.reselecting)
            view.findings.rowSelected (lastRow);
    }

private:
    FindingsView& view;
};

// The model stores just the reference here, so it can be made before the view is complete. The
// header is set up through a plain pointer kept before ownership passes to the list; that pointer
// is valid only as long as the list holds the header.
FindingsView::FindingsView() : model (std::make_unique<Model> (*this))
{
    setTitle (TRANS ("Import notes"));
    auto header = std::make_unique<SarnikTableHeader> (
        [] (int id) { return id == 1 || id == 2; }, TRANS ("Import notes"),
        [this] (int id, bool forwards) { sortBy (id, forwards); },
        [this]
        {
            if (onColumnStateChanged && tableHeader != nullptr)
                onColumnStateChanged (tableHeader->toString());
        },
        [] (int) { return juce::String(); }, 0);
    tableHeader = header.get();
    tableHeader->addColumn (TRANS ("Note"), 1, 610, 100, 1200, juce::TableHeaderComponent::defaultFlags);
    tableHeader->addColumn (TRANS ("Details"), 2, 374, 100, 1200, juce::TableHeaderComponent::defaultFlags);
    // No column has the id 0, so the table starts with neither column marked as sorted.
    tableHeader->setSortColumnId (0, true);
    tableHeader->setFocusColumn (1);
    tableHeader->refreshSortTitle();
    list.setHeader (std::move (header));
    list.setHeaderHeight (headerHeight);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::background));
    list.setModel (model.get());
    addAndMakeVisible (list);
}

FindingsView::~FindingsView()
{
    list.setModel (nullptr);
}

void FindingsView::setNotes (std::vector<ImportNoteRow> rows)
{
    findings.setNotes (std::move (rows));
    reselect();
}

void FindingsView::restoreColumns (const juce::String& state)
{
    tableHeader->restoreState (state, 1);
    // The rows are put in the order the restored header shows. With any other id, such as 0 for no
    // sorting, this step leaves the order alone.
    const int column = tableHeader->getSortColumnId();
    if (column == 1 || column == 2)
        sortBy (column, tableHeader->isSortedForwards());
}

void FindingsView::sortBy (int column, bool forwards)
{
    if (column != 1 && column != 2)
        return;
    findings.sortBy (column, forwards);
    reselect();
}

// Call this after every change to the rows or their order. The flag must be set around all the
// list calls, because the list reports selection changes at once: the -1 from deselecting would
// otherwise reach findings before selectedRow is read.
void FindingsView::reselect()
{
    reselecting = true;
    // The list has to learn the new row count first, as it ignores a selection beyond the rows it
    // knows.
    list.updateContent();
    list.deselectAllRows();
    const int row = findings.selectedRow();
    // The first true keeps the list from scrolling to the row, so a sort does not move the user's
    // place.
    if (row >= 0)
        list.selectRow (row, true, true);
    reselecting = false;
    repaint();
}

juce::String FindingsView::summaryText() const
{
    // With no notes at all there is nothing for "these" to speak of: the empty table says it.
    if (findings.shownRows().empty())
        return {};
    const int count = findings.leftOutCount();
    // One loss has a sentence of its own because the grammar changes with the number, and whole
    // sentences can be translated where joined pieces could not.
    if (count == 1)
        return TRANS ("1 of these means something was actually left out; it is marked. The rest say what Sarnik did not "
                      "take over.");
    if (count > 0)
        return interfaceCountedText (
            TRANS ("COUNT of these mean something was actually left out; they are marked. The rest say what Sarnik "
                   "did not take over."),
            count);
    return TRANS ("None of these is a loss. Sarnik says what it did not take over instead of quietly leaving it out.");
}

void FindingsView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    const auto bounds = getLocalBounds();
    // The summary takes the bottom 40 px, the same band resized leaves free: in a view 600 px high
    // the list ends at 560. A lower view gives the text whatever height there is.
    const int height = std::min (summaryHeight, bounds.getHeight());
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textFaint));
    g.drawFittedText (summaryText(), bounds.getX() + 16, bounds.getBottom() - height, std::max (0, bounds.getWidth() - 32),
                      height, juce::Justification::centredLeft, 2);
}

// The message for an empty table is painted here because the list covers its area with its own
// background and would hide anything drawn in paint.
void FindingsView::paintOverChildren (juce::Graphics& g)
{
    if (!findings.shownRows().empty())
        return;
    const auto t = list.getBounds();
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    // The text starts 16 px below the header and ends 16 px above the list's bottom: for a list
    // 560 px high, from 46 to 544. The inner limits keep the height from going negative in a very
    // small view.
    g.drawFittedText (TRANS ("Nothing was reported while importing this project.") + "\n"
                          + TRANS ("That is not the same as nothing being left out: it means nothing was flagged."),
                      t.getX() + 16, t.getY() + 46, std::max (0, t.getWidth() - 32),
                      std::max (0, std::max (0, t.getHeight() - headerHeight) - 32), juce::Justification::centred, 3);
}

void FindingsView::resized()
{
    auto bounds = getLocalBounds();
    list.setBounds (bounds.withHeight (std::max (0, bounds.getHeight() - summaryHeight)));
}

} // namespace sarnik
