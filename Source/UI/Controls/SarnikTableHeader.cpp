/*
 * Extends JUCE's table header with wider resize grips, filter buttons, keyboard sorting and a
 * title that speaks the sort order. A mouse press is claimed by a grip, then by a filter button,
 * and otherwise goes to the base class; resizing and pressedFilter remember the claim until
 * release, so drag and release follow the same route. The last reported sort is kept in sortColumn
 * and ascending, and a sort equal to it is not reported again. Column id 0 means none throughout,
 * so real columns need other ids.
 */
#include "UI/Controls/SarnikTableHeader.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

// sortColumn starts with the caller's id, so the owner is not told of a sort it already asked for,
// provided the direction matches too.
SarnikTableHeader::SarnikTableHeader (std::function<bool (int)> predicate, const juce::String& title,
                                      std::function<void (int, bool)> sortChanged, std::function<void()> columnsChanged,
                                      std::function<juce::String (int)> text, int sortColumnId)
    : columnPredicate (std::move (predicate)), onSortChanged (std::move (sortChanged)),
      onColumnsChanged (std::move (columnsChanged)), columnText (std::move (text)), baseTitle (title),
      sortColumn (sortColumnId)
{
    setTitle (title);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void SarnikTableHeader::addColumn (const juce::String& name, int columnId, int width, int minimumWidth,
                                   int maximumWidth, int propertyFlags, int insertIndex)
{
    // The ids are collected here because gripColumnAt offers a grip only for columns added with
    // this flag.
    if ((propertyFlags & juce::TableHeaderComponent::resizable) != 0)
        resizableColumns.insert (columnId);
    // A column is wide enough for its title in the interface language, also as a column state
    // stored before restores it; the look draws the title in 10 px type with 8 px on either side.
    if (name.isNotEmpty())
    {
        // The maximum width wins over the title. A title 50.3 wide needs 51 + 16 = 67, so a width
        // of 40 and a minimum of 30 both rise to 67, but with a maximum of 60 they stop at 60.
        const int title = juce::jmin (maximumWidth, (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (name)) + 16);
        width = juce::jmax (width, title);
        minimumWidth = juce::jmax (minimumWidth, title);
    }
    juce::TableHeaderComponent::addColumn (name, columnId, width, minimumWidth, maximumWidth, propertyFlags,
                                           insertIndex);
}

juce::Array<int> SarnikTableHeader::visibleColumns() const
{
    juce::Array<int> ids;
    for (int i = 0; i < getNumColumns (true); ++i)
        ids.add (getColumnIdOfIndex (i, true));
    return ids;
}

void SarnikTableHeader::restoreState (const juce::String& state, int defaultSortColumn)
{
    // While this is set, sortOrderChanged stays silent, so bringing back a stored state does not
    // look like a choice of the user.
    restoring = true;
    restoreFromString (state);
    for (int i = 0; i < getNumColumns (false); ++i)
    {
        const int id = getColumnIdOfIndex (i, false);
        setColumnWidth (id, getColumnWidth (id));
    }
    const int restored = getSortColumnId();
    // The stored sort is kept only if there is one, the predicate accepts its column and that
    // column is visible. Without a predicate the default is used.
    if (restored == 0 || !columnPredicate || !columnPredicate (restored) || !isColumnVisible (restored))
        setSortColumnId (defaultSortColumn, true);
    // Recording the outcome also silences a sort notice that arrives after restoring is cleared,
    // since it then equals the recorded sort.
    sortColumn = getSortColumnId();
    ascending = isSortedForwards();
    const auto visible = visibleColumns();
    // The keyboard starts on the default sort column, or on the first visible one if that is
    // hidden: with columns 3 and 5 showing and default 1, it starts on 3. With nothing visible the
    // default id is kept.
    focus = visible.contains (defaultSortColumn) || visible.isEmpty() ? defaultSortColumn : visible.getFirst();
    refreshSortTitle();
    restoring = false;
}

void SarnikTableHeader::setFocusColumn (int columnId)
{
    const auto visible = visibleColumns();
    focus = visible.contains (columnId) || visible.isEmpty() ? columnId : visible.getFirst();
}

// The title is refreshed before the early return, so it is right even for sorts that are not
// reported. The comparison also drops a sort that keyPressed has already recorded and reported.
void SarnikTableHeader::sortOrderChanged (int columnId, bool isAscending)
{
    refreshSortTitle();
    if (restoring || (columnId == sortColumn && isAscending == ascending))
        return;
    sortColumn = columnId;
    ascending = isAscending;
    if (onSortChanged)
        onSortChanged (columnId, isAscending);
}

void SarnikTableHeader::refreshSortTitle()
{
    const int id = getSortColumnId();
    if (id == 0)
    {
        setTitle (baseTitle);
        return;
    }
    // COLUMN is a placeholder replaced after translation, so each language can put the column name
    // where its grammar needs it.
    setTitle (TRANS ("Sort by COLUMN").replace ("COLUMN", getColumnName (id)) + " " +
              (isSortedForwards() ? TRANS ("ascending") : TRANS ("descending")));
}

void SarnikTableHeader::setFilterColumns (std::set<int> ids)
{
    filters = std::move (ids);
    repaint();
}

void SarnikTableHeader::setFilterActive (int columnId, bool active)
{
    if (active)
        activeFilters.insert (columnId);
    else
        activeFilters.erase (columnId);
    repaint();
}

// A hidden column gives an empty rectangle, which contains no point, so its button cannot be hit.
// For a cell ending at 120 in a header 28 high the button covers x 90 to 114 and y 3 to 25.
juce::Rectangle<int> SarnikTableHeader::filterButtonBounds (int columnId) const
{
    if (!isColumnVisible (columnId))
        return {};
    const auto cell = getColumnPosition (getIndexOfColumnId (columnId, true));
    return {cell.getRight() - 30, (getHeight() - 22) / 2, 24, 22};
}

// Finds the nearest right edge less than 7 pixels away: an edge at 100 answers from 94 to 106. At
// equal distance the column further left wins because the comparison is strict.
int SarnikTableHeader::gripColumnAt (int x) const
{
    int best = 0;
    int bestDistance = 7;
    for (int i = 0; i < getNumColumns (true); ++i)
    {
        const int id = getColumnIdOfIndex (i, true);
        if (resizableColumns.count (id) == 0)
            continue;
        const int distance = std::abs (getColumnPosition (i).getRight() - x);
        if (distance < bestDistance)
        {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

int SarnikTableHeader::filterAt (juce::Point<int> point) const
{
    for (int id : filters)
        if (filterButtonBounds (id).contains (point))
            return id;
    return 0;
}

void SarnikTableHeader::mouseMove (const juce::MouseEvent& event)
{
    juce::TableHeaderComponent::mouseMove (event);
    const int grip = gripColumnAt (event.x);
    // Repaints only when the grip under the mouse changes, not on every move.
    if (grip != hoveredGrip)
    {
        hoveredGrip = grip;
        repaint();
    }
    // Beyond the last column the id is 0, so columnText has to cope with an id that names no
    // column.
    const int column = getColumnIdAtX (event.x);
    if (isFilterColumn (column))
        setTooltip (TRANS ("Filter COLUMN").replace ("COLUMN", getColumnName (column)));
    else
        setTooltip (columnText ? columnText (column) : juce::String());
    const int filter = filterAt (event.getPosition());
    if (filter != hoveredFilter)
    {
        hoveredFilter = filter;
        repaint();
    }
}

void SarnikTableHeader::mouseExit (const juce::MouseEvent& event)
{
    juce::TableHeaderComponent::mouseExit (event);
    hoveredGrip = 0;
    hoveredFilter = 0;
    repaint();
}

void SarnikTableHeader::mouseDown (const juce::MouseEvent& event)
{
    // Clears a claim left by an earlier press before this one is sorted out.
    pressedFilter = 0;
    // The right button goes straight to the base class, which handles the column menu, even over a
    // grip or filter button.
    if (event.mods.isRightButtonDown())
    {
        resizing = 0;
        juce::TableHeaderComponent::mouseDown (event);
        return;
    }
    resizing = gripColumnAt (event.x);
    if (resizing == 0)
        pressedFilter = filterAt (event.getPosition());
    // The base class never sees a press on a filter button, so it neither sorts nor starts to move
    // the column.
    if (pressedFilter != 0)
        return;
    if (resizing == 0)
        juce::TableHeaderComponent::mouseDown (event);
    else
        widthAtStart = getColumnWidth (resizing);
}

void SarnikTableHeader::mouseDrag (const juce::MouseEvent& event)
{
    if (pressedFilter != 0)
        return;
    if (resizing != 0)
    {
        // Adds the whole drag distance to the width at the press instead of summing small steps,
        // so nothing drifts when a limit is reached: 120 dragged by -30 asks for 90, and
        // setColumnWidth applies the column's limits.
        setColumnWidth (resizing, widthAtStart + event.getDistanceFromDragStartX());
        repaint();
        return;
    }
    juce::TableHeaderComponent::mouseDrag (event);
}

void SarnikTableHeader::mouseUp (const juce::MouseEvent& event)
{
    if (pressedFilter != 0)
    {
        const int id = pressedFilter;
        // Cleared before the callback, so the press is over even if the callback opens something
        // that takes the mouse. The click counts only if released on the same button.
        pressedFilter = 0;
        if (filterButtonBounds (id).contains (event.getPosition()) && onFilterClicked)
            onFilterClicked (id, filterButtonBounds (id));
        return;
    }
    // The base class did not get the press of a grip drag, so it does not get the release either;
    // a resize thus does not end as a sort click.
    if (resizing != 0)
    {
        resizing = 0;
        repaint();
    }
    else
    {
        juce::TableHeaderComponent::mouseUp (event);
    }
    // Runs after every release except that of a filter press, so it also follows plain clicks that
    // changed no column.
    if (onColumnsChanged)
        onColumnsChanged();
}

juce::MouseCursor SarnikTableHeader::getMouseCursor()
{
    const auto position = getMouseXYRelative();
    const bool buttonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // The resize cursor stays during a drag even when the mouse leaves the edge. With a button
    // held for something else, grips and filter buttons do not change the cursor.
    if (resizing != 0 || (!buttonDown && gripColumnAt (position.x) != 0))
        return juce::MouseCursor::LeftRightResizeCursor;
    if (!buttonDown && filterAt (position) != 0)
        return juce::MouseCursor::PointingHandCursor;
    return juce::TableHeaderComponent::getMouseCursor();
}

bool SarnikTableHeader::keyPressed (const juce::KeyPress& key)
{
    const auto visible = visibleColumns();
    if (visible.isEmpty())
        return false;
    const int n = visible.size();
    // A focus column that is no longer visible gives -1, which becomes the first position.
    int position = juce::jmax (0, visible.indexOf (focus));

    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        // Wraps round at both ends; adding n keeps the remainder from going negative. Left from
        // position 0 of 4 gives (-1 + 4) % 4 = 3.
        position = ((position + (key == juce::KeyPress::leftKey ? -1 : 1)) % n + n) % n;
        focus = visible[position];
        repaint();
        return true;
    }
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        const int column = visible[juce::jlimit (0, n - 1, position)];
        // A column that cannot be sorted still consumes the key.
        if (!columnPredicate || !columnPredicate (column))
            return true;
        // The column already sorted by flips its direction; another one starts ascending.
        const bool forwards = column == getSortColumnId() ? !isSortedForwards() : true;
        setSortColumnId (column, forwards);
        refreshSortTitle();
        // The sort is recorded before it is reported, so that sortOrderChanged, if it follows with
        // the same values, finds nothing new.
        if (!restoring && (column != sortColumn || forwards != ascending))
        {
            sortColumn = column;
            ascending = forwards;
            if (onSortChanged)
                onSortChanged (column, forwards);
        }
        if (onColumnsChanged)
            onColumnsChanged();
        return true;
    }
    return false;
}

void SarnikTableHeader::focusGained (FocusChangeType cause)
{
    focusFromTab = cause == focusChangedByTabKey;
    repaint();
}

void SarnikTableHeader::focusLost (FocusChangeType)
{
    focusFromTab = false;
    repaint();
}

void SarnikTableHeader::paintOverChildren (juce::Graphics& g)
{
    for (int id : filters)
        SarnikLookAndFeel::drawFilterButton (g, filterButtonBounds (id), activeFilters.count (id) > 0,
                                             id == hoveredFilter);
    // The grip being dragged stays marked even while the mouse is over another one.
    const int grip = resizing != 0 ? resizing : hoveredGrip;
    // A hidden column has no visible index, so its position must not be asked for; the focus frame
    // below is guarded likewise.
    if (grip != 0 && isColumnVisible (grip))
    {
        const auto cell = getColumnPosition (getIndexOfColumnId (grip, true));
        g.setColour (colour (textDim));
        g.fillRect (cell.getRight() - 1, 4, 2, getHeight() - 8);
    }
    if (focusFromTab && isColumnVisible (focus))
    {
        g.setColour (colour (accent));
        g.drawRect (getColumnPosition (getIndexOfColumnId (focus, true)).reduced (1), 1);
    }
}

void SarnikTableHeader::reactToMenuItem (int menuReturnId, int columnIdClicked)
{
    // The base class acts on the menu choice first, so the callback finds the columns as they are
    // after it.
    juce::TableHeaderComponent::reactToMenuItem (menuReturnId, columnIdClicked);
    if (onColumnsChanged)
        onColumnsChanged();
}
} // namespace sarnik
