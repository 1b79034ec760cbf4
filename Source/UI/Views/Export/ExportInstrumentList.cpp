/*
 * Builds a flat vector of row entries from the items, the search text and the shared sort mode,
 * then sizes, scrolls and paints the body from it. Entries from 0 up are indexes into the caller's
 * item vector, and negative ones are special rows. Changes to the search, sort order, selection or
 * size all end in rebuildRows, which also updates the status line. Clicks travel from the body
 * through chooseRow to onChoose, and the highlight moves only once setSelection is called.
 */
#include "UI/Views/Export/ExportInstrumentList.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FormatBadge.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Shared by both sort buttons, so JUCE switches one off when the other goes on. It must not be 0,
// which means no group.
constexpr int sortRadioGroup = 3701;
const juce::Colour dimText { 0xff8b9099 };
const juce::Colour lineColour { 0xff333840 };
const juce::Colour selectedFill { 0xff2a1f10 };
const juce::Colour accent { 0xffff8c00 };
const juce::Colour selectedText { 0xffffa12e };

// 47 is the last pixel line of a 48 px row, so it has to change along with rowHeight.
void drawLine (juce::Graphics& g, int y, int width)
{
    g.setColour (lineColour);
    g.fillRect (0, y + 47, width, 1);
}

// Covers the whole row, so call it before drawing the row's text, badge or tick.
void fillSelected (juce::Graphics& g, int y, int width)
{
    g.setColour (selectedFill);
    g.fillRect (0, y, width, ExportInstrumentList::rowHeight);
    g.setColour (accent);
    g.fillRect (0, y, 2, ExportInstrumentList::rowHeight);
}

juce::String badgeText (const ExportInstrumentItem& item)
{
    return item.isStock() ? juce::String() : upperCaseText (item.format);
}
} // namespace

// The maximum is applied last and wins if the two limits cross. A text 60 px wide gives 88, which
// a minimum of 100 raises to 100.
int columnWidthForText (const juce::String& text, int minimum, int maximum)
{
    const int width = juce::roundToInt (juce::Font (12.0f).getStringWidthFloat (text)) + 28;
    return std::min (std::max (width, minimum), maximum);
}

// Keeps a reference to the offered vector, so that vector must outlive the list. The selection is
// copied, and the three callbacks may be empty.
ExportInstrumentList::ExportInstrumentList (const std::vector<ExportInstrumentItem>& offered,
                                            ExportInstrumentSelection chosen, std::function<bool (int)> choose,
                                            std::function<void()> cancel, std::function<void()> destroyed)
    : onChoose (std::move (choose)), onCancel (std::move (cancel)), onDestroyed (std::move (destroyed)),
      items (offered), selection (std::move (chosen))
{
    search.setTextToShowWhenEmpty (TRANS ("Search instruments"), dimText);
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121417));
    search.setColour (juce::TextEditor::outlineColourId, lineColour);
    search.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    search.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe6e8ea));
    search.onTextChange = [this]
    {
        searchText = search.getText().toLowerCase();
        rebuildRows (false);
    };
    // The focused search field consumes Escape by default, so the list's keyPressed wouldn't see
    // it; both routes end in onCancel.
    search.onEscapeKey = [this]
    {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible (search);

    // Being in a radio group, a button that is already on stays on when clicked again, so one sort
    // order always remains marked.
    for (auto* button : { &byName, &byUse })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (sortRadioGroup, juce::dontSendNotification);
        addAndMakeVisible (button);
    }
    byName.onClick = [this] { setSortMode (ExportInstrumentPicker::alphabetic); };
    byUse.onClick = [this] { setSortMode (ExportInstrumentPicker::mostUsed); };

    // False leaves ownership with this object: body is a member, and the viewport must not delete
    // it.
    view.setViewedComponent (&body, false);
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (4);
    addAndMakeVisible (view);

    status.setColour (juce::Label::textColourId, dimText);
    status.setJustificationType (juce::Justification::centredLeft);
    // Added hidden; rebuildRows decides when it shows.
    addChildComponent (status);

    syncSortButtons();
    rebuildRows (false);
    search.grabKeyboardFocus();
}

// The callback runs while the members still exist, since they are destroyed after this body.
ExportInstrumentList::~ExportInstrumentList()
{
    if (onDestroyed)
        onDestroyed();
}

// Rebuilds rather than repaints, because the selection decides whether the missing-choice row
// exists and where the view scrolls.
void ExportInstrumentList::setSelection (const ExportInstrumentSelection& newSelection)
{
    selection = newSelection;
    rebuildRows (false);
}

// Call after the referenced items change: rows holds indexes into them, and both order and headers
// may be out of date.
void ExportInstrumentList::refreshRows()
{
    rebuildRows (false);
}

// The field is set without a notification, so onTextChange doesn't run and the rows are rebuilt
// just once. That is why searchText is filled here too.
void ExportInstrumentList::setSearchText (const juce::String& text)
{
    searchText = text.toLowerCase();
    search.setText (text, false);
    rebuildRows (false);
}

// The mode is stored quietly first, so this list's buttons and rows are already up to date when
// the notification goes out. The scroll position is kept as far as the selected row allows.
void ExportInstrumentList::setSortMode (ExportInstrumentPicker::SortMode mode)
{
    ExportInstrumentPicker::setSortModeQuietly (mode);
    syncSortButtons();
    rebuildRows (true);
    ExportInstrumentPicker::notifySortMode();
}

// The mode lives in ExportInstrumentPicker, not in the list. The toggles change without
// notification, as a click callback would lead back into setSortMode.
void ExportInstrumentList::syncSortButtons()
{
    const auto mode = ExportInstrumentPicker::sortMode();
    byName.setToggleState (mode == ExportInstrumentPicker::alphabetic, juce::dontSendNotification);
    byUse.setToggleState (mode == ExportInstrumentPicker::mostUsed, juce::dontSendNotification);
}

// Returns false for rows that can't be picked and otherwise passes on the owner's answer, or true
// without a handler. The default row reaches onChoose as -1.
bool ExportInstrumentList::chooseRow (int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const int entry = rows[(size_t) row];
    // The index is checked against the current items because rows may have been built before they
    // changed.
    if (entry >= 0 && (entry >= (int) items.size() || !items[(size_t) entry].usable))
        return false;
    // Headers, the missing choice and the nothing-found row end here.
    if (entry < 0 && entry != defaultEntry)
        return false;
    return onChoose ? onChoose (entry) : true;
}

bool ExportInstrumentList::isItemSelected (int index) const
{
    return isInstrumentItemSelected (items, index, selection);
}

// Doesn't check the row, so callers must pass 0 to rowCount() - 1. The default row counts only
// when nothing is named and neither flag is set, so an unavailable choice doesn't look like the
// default.
bool ExportInstrumentList::rowCountsAsSelected (int row) const
{
    const int entry = rows[(size_t) row];
    if (entry == defaultEntry)
        return selection.pluginId.isEmpty() && selection.name.isEmpty() && !selection.choiceMissing
               && !selection.choiceUnavailable;
    if (entry == missingChoice)
        return selection.choiceMissing;
    return entry >= 0 && isItemSelected (entry);
}

int ExportInstrumentList::selectedRow() const
{
    for (int row = 0; row < rowCount(); ++row)
        if (rowCountsAsSelected (row))
            return row;
    return -1;
}

// Example: two stock items and three plugins, with no search and no missing choice, give default,
// header, two items, header, three items. That is 8 rows, or 384 px.
void ExportInstrumentList::rebuildRows (bool keepScroll)
{
    // Read before the body is resized, since a shorter body can make the viewport move.
    const int before = view.getViewPositionY();
    // The default row and the missing choice ignore the search and stay on top.
    rows = { defaultEntry };
    if (selection.choiceMissing)
        rows.push_back (missingChoice);
    // Looks at all items, not just the matches: the plugin header still appears when a search
    // hides every stock item. Without stock items there are no headers at all.
    const bool anyStock = std::any_of (items.begin(), items.end(), [] (const auto& item) { return item.isStock(); });
    bool stockHeaded = false, pluginsHeaded = false;
    matches = 0;
    // Each header goes in before the first match of its kind, so this relies on the sorted order
    // keeping stock items together ahead of the plugins.
    for (const int index : ExportInstrumentPicker::sortedInstrumentIndices (items, ExportInstrumentPicker::sortMode()))
    {
        const auto& item = items[(size_t) index];
        // Both sides are lower-cased, so case doesn't matter. The name or the shown vendor may
        // match, and an empty search matches everything.
        const bool match = searchText.isEmpty() || item.name.toLowerCase().contains (searchText)
                           || item.shownVendor().toLowerCase().contains (searchText);
        if (!match)
            continue;
        if (item.isStock() && !stockHeaded)
        {
            rows.push_back (stockHeader);
            stockHeaded = true;
        }
        else if (!item.isStock() && anyStock && !pluginsHeaded)
        {
            rows.push_back (pluginHeader);
            pluginsHeaded = true;
        }
        rows.push_back (index);
        ++matches;
    }
    // Also covers an empty item list. A missing choice suppresses the row, so the list then ends
    // with that choice.
    if (matches == 0 && !selection.choiceMissing)
        rows.push_back (nothingFound);

    const int viewHeight = view.getHeight();
    // Filling at least the view lets clicks below the last row reach the body, where chooseRow
    // turns them down. The lower limit of 1 covers a list that has no size yet.
    body.setSize (std::max (1, view.getWidth() - 14), std::max (viewHeight, rowCount() * rowHeight));
    body.repaint();

    int chosen = -1;
    for (int row = 0; row < rowCount(); ++row)
        if (rowCountsAsSelected (row))
            chosen = row;
    // Without a selected row the scroll position is left alone. Otherwise the row is centred, or
    // with keepScroll moved into view by the shortest way. For row 10 (top 480) in a view 336
    // high, centring gives 336; keeping the scroll from 0 gives 192, which puts the row at the
    // bottom edge.
    if (chosen >= 0)
    {
        const int top = chosen * rowHeight;
        int position = before;
        if (!keepScroll)
            position = top - (viewHeight - rowHeight) / 2;
        else if (top >= before)
        {
            if (top + rowHeight > before + viewHeight)
                position = top - viewHeight + rowHeight;
        }
        else
            position = top;
        view.setViewPosition (0, std::max (0, position));
    }

    // The missing-choice warning takes precedence over the match count, even during a search.
    if (selection.choiceMissing)
        status.setText (selection.defaultSynthAvailable
                            ? TRANS ("Your last choice is not installed. Export uses 3x Osc.")
                            : TRANS ("Your last choice is not installed. Export adds no instrument."),
                        juce::dontSendNotification);
    else if (searchText.isNotEmpty())
        status.setText (matches == 1 ? TRANS ("1 match") : TRANS ("COUNT matches").replace ("COUNT", juce::String (matches)),
                        juce::dontSendNotification);
    else
        status.setText ({}, juce::dontSendNotification);
    status.setVisible (selection.choiceMissing || searchText.isNotEmpty());
}

// Takes the same path as a real key press that reaches the list.
void ExportInstrumentList::pressEscape()
{
    keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// A partly visible row counts, one that only touches the edge doesn't: in an unscrolled view 336
// high, row 6 (top 288) is visible and row 7 (top 336) isn't.
bool ExportInstrumentList::isSelectedRowVisible() const
{
    const int row = selectedRow();
    if (row < 0)
        return false;
    const int top = row * rowHeight, start = view.getViewPositionY();
    return top < start + view.getHeight() && top + rowHeight > start;
}

int ExportInstrumentList::badgeWidth (const ExportInstrumentItem& item)
{
    return formatBadgeWidth (badgeText (item));
}

// Gives an empty rectangle for special rows and items without a badge. The result is in the list's
// coordinates, so it moves with the scroll position. The 46 px gap and 15 px height repeat those
// in Rows::paint and must change with them.
juce::Rectangle<int> ExportInstrumentList::badgeBounds (int row) const
{
    if (row < 0 || row >= rowCount() || rows[(size_t) row] < 0 || rows[(size_t) row] >= (int) items.size())
        return {};
    const int width = badgeWidth (items[(size_t) rows[(size_t) row]]);
    if (width == 0)
        return {};
    const juce::Rectangle<int> inRows (body.getWidth() - width - 46, row * rowHeight + (rowHeight - 15) / 2, width, 15);
    return getLocalArea (&body, inRows);
}

int ExportInstrumentList::sortButtonWidth (const juce::Button& button)
{
    return juce::roundToInt (uiFont (11.0f, false).getStringWidthFloat (button.getButtonText())) + 18;
}

// The buttons are laid out from the right edge, so byUse has to be placed before byName. Of the
// height, 84 px above and 30 px below stay free of rows: a list 400 high gets a view of 286.
void ExportInstrumentList::resized()
{
    const int width = getWidth(), height = getHeight();
    const int useWidth = sortButtonWidth (byUse), nameWidth = sortButtonWidth (byName);
    byUse.setBounds (width - useWidth - 8, 9, useWidth, 22);
    byName.setBounds (byUse.getX() - 4 - nameWidth, 9, nameWidth, 22);
    search.setBounds (12, 48, width - 20, 30);
    view.setBounds (0, 84, width, std::max (0, height - 114));
    status.setBounds (8, view.getBottom() + 2, width - 16, 26);
    // The body's size and the centred scroll position both depend on the view's new bounds.
    rebuildRows (false);
}

// Escape is reported as handled even without a cancel handler, so it goes no further up; other
// keys are passed on.
bool ExportInstrumentList::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (onCancel)
        onCancel();
    return true;
}

void ExportInstrumentList::Rows::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const auto& selection = list.selection;
    for (int row = 0; row < list.rowCount(); ++row)
    {
        const int y = row * rowHeight;
        // Skips rows outside the area being redrawn, which keeps scrolling cheap in long lists.
        if (!g.clipRegionIntersects ({ 0, y, width, rowHeight }))
            continue;
        const int entry = list.rows[(size_t) row];
        if (entry == nothingFound)
        {
            g.setColour (dimText);
            g.setFont (uiFont (11.0f, false));
            g.drawText (TRANS ("No instruments found"), 9, y, width - 18, rowHeight, juce::Justification::centredLeft, true);
        }
        else if (entry == stockHeader || entry == pluginHeader)
        {
            g.setColour (juce::Colour (0xff1a1d21));
            g.fillRect (0, y, width, rowHeight);
            drawLine (g, y, width);
            g.setColour (juce::Colour (0xff6a7078));
            g.setFont (uiFont (10.0f, true));
            const auto text = entry == stockHeader ? TRANS ("Stock instruments") : TRANS ("Installed plugins");
            g.drawText (upperCaseText (text), 14, y, width - 28, rowHeight, juce::Justification::centredLeft, true);
        }
        else if (entry == defaultEntry)
        {
            const bool chosen = list.rowCountsAsSelected (row);
            // The fill comes before the tick and text, which would otherwise be covered.
            if (chosen)
            {
                fillSelected (g, y, width);
                juce::Path tick;
                tick.startNewSubPath ((float) width - 20.0f, (float) y + 24.0f);
                tick.lineTo ((float) width - 16.0f, (float) y + 28.0f);
                tick.lineTo ((float) width - 9.0f, (float) y + 20.0f);
                g.setColour (accent);
                g.strokePath (tick, juce::PathStrokeType (1.8f));
            }
            g.setColour (chosen ? selectedText : juce::Colour (0xffb4b9c0));
            g.setFont (uiFont (11.0f, chosen));
            const auto text = selection.defaultSynthAvailable ? TRANS ("3x Osc (default)") : TRANS ("No instrument (default)");
            g.drawText (text, 14, y, width - 50, rowHeight, juce::Justification::centredLeft, true);
            drawLine (g, y, width);
        }
        else if (entry == missingChoice)
        {
            // The name ends 146 px from the right edge and the vendor starts at 137, so the two
            // can't overlap.
            g.setColour (juce::Colour (0xffecd23c));
            g.setFont (uiFont (11.0f, false));
            g.drawText (TRANS ("NAME (not found)").replace ("NAME", selection.name), 14, y, width - 160, rowHeight,
                        juce::Justification::centredLeft, true);
            if (selection.vendor.isNotEmpty())
            {
                g.setColour (dimText);
                g.setFont (uiFont (10.0f, false));
                g.drawText (selection.vendor, width - 137, y, 129, rowHeight, juce::Justification::centredRight, true);
            }
        }
        else if (entry >= 0 && entry < (int) list.items.size())
        {
            // The index was checked just above, since the items may have changed after the rows
            // were built.
            const auto& item = list.items[(size_t) entry];
            const bool chosen = list.isItemSelected (entry);
            if (chosen)
                fillSelected (g, y, width);
            const int badge = badgeWidth (item);
            g.setColour (chosen ? selectedText : juce::Colour (0xffe6e8ea));
            g.setFont (uiFont (11.0f, chosen));
            // Leaves 6 px before whatever comes next. At width 300 without a badge the name ends
            // at 252 and the count starts at 258; with a 40 px badge it ends at 208 and the badge
            // starts at 214.
            g.drawText (instrumentDisplayName (item.name), 10, y + 3, badge == 0 ? width - 58 : width - badge - 62, 23,
                        juce::Justification::centredLeft, true);
            if (badge > 0)
            {
                const juce::Rectangle<float> box ((float) (width - badge - 46), (float) y + (rowHeight - 15) / 2.0f,
                                                  (float) badge, 15.0f);
                paintFormatBadge (g, box.reduced (0.5f), box.toNearestInt(), badgeText (item));
            }
            g.setColour (dimText);
            g.setFont (uiFont (10.0f, false));
            g.drawText (item.shownVendor(), 10, y + 26, width - 48, 14, juce::Justification::centredLeft, true);
            // A negative count draws nothing, while 0 is drawn as a number.
            if (item.projectCount >= 0)
                g.drawText (juce::String (item.projectCount), width - 42, y, 30, rowHeight,
                            juce::Justification::centredRight, false);
            drawLine (g, y, width);
        }
    }
}

void ExportInstrumentList::Rows::mouseUp (const juce::MouseEvent& event)
{
    // Rounds down rather than towards zero: releasing the mouse at y -5 gives row -1, which
    // chooseRow rejects, where a plain cast would pick row 0. A release at y 100 gives row 2.
    list.chooseRow ((int) std::floor (event.position.y / (float) rowHeight));
}
} // namespace sarnik
