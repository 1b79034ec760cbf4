/*
 * Declares a table header that keys everything by column id and hands what happens to its owner
 * through std::function members. The MarkedColumns overrides answer from the id sets, so code that
 * knows only that interface can ask which columns carry a filter button or centred text. The sort
 * is held here a second time, beside the framework's own, and is read through storedSortColumn and
 * storedAscending. The framework accepts no column with id 0, which leaves 0 free to mean no
 * column.
 */
#pragma once

// The header of every table, over the framework's table header: sort and
// column callbacks for saving the column state, filter buttons, a resize grip
// with a wider catch area, keyboard sorting and a sort-telling title.

#include "UI/Look/SarnikLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace sarnik
{
class SarnikTableHeader : public juce::TableHeaderComponent,
                          public juce::SettableTooltipClient,
                          public MarkedColumns
{
public:
    SarnikTableHeader (std::function<bool (int)> columnPredicate, const juce::String& title,
                       std::function<void (int, bool)> onSortChanged, std::function<void()> onColumnsChanged,
                       std::function<juce::String (int)> columnText, int sortColumnId);

    std::function<void (int, juce::Rectangle<int>)> onFilterClicked;
    std::function<bool (int)> columnPredicate;
    std::function<void (int, bool)> onSortChanged;
    std::function<void()> onColumnsChanged;
    std::function<juce::String (int)> columnText;

    // Hides the framework's addColumn, which is not virtual: a call through a TableHeaderComponent
    // reference or pointer runs the base version and skips this one.
    void addColumn (const juce::String& name, int columnId, int width, int minimumWidth, int maximumWidth,
                    int propertyFlags, int insertIndex = -1);
    void restoreState (const juce::String& state, int defaultSortColumn);
    void setFocusColumn (int columnId);
    int focusColumn() const { return focus; }
    void sortOrderChanged (int columnId, bool ascending);
    void refreshSortTitle();
    void setFilterColumns (std::set<int> ids);
    void setFilterActive (int columnId, bool active);
    // Replaces the whole set instead of adding to it, and asks for no repaint itself.
    void setCentredColumns (std::set<int> ids) { centred = std::move (ids); }
    juce::Rectangle<int> filterButtonBounds (int columnId) const;
    bool isFilterColumn (int columnId) const override { return filters.count (columnId) > 0; }
    bool isCentredColumn (int columnId) const override { return centred.count (columnId) > 0; }

    /** The resizable visible column whose right edge lies within 7 px of x; 0 for none. */
    int gripColumnAt (int x) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics& g) override;
    void reactToMenuItem (int menuReturnId, int columnIdClicked) override;

    // Reads this class's own copy of the sort, not the framework's getSortColumnId.
    int storedSortColumn() const { return sortColumn; }
    bool storedAscending() const { return ascending; }

private:
    juce::Array<int> visibleColumns() const;
    int filterAt (juce::Point<int> point) const;

    juce::String baseTitle;
    int sortColumn = 0;
    bool ascending = true;
    int focus = 0;
    bool restoring = false;
    // Holds column ids, not positions, so the entries stay right when columns are moved or hidden.
    std::set<int> resizableColumns, filters, activeFilters, centred;
    int pressedFilter = 0, hoveredFilter = 0, resizing = 0, widthAtStart = 0, hoveredGrip = 0;
    bool focusFromTab = false;
};
} // namespace sarnik
