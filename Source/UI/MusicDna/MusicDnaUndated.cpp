/*
 * Lets the user review the year of each song and set or remove years by hand, one at a time or for
 * a selection. The list keeps the sorted rows, a filtered copy called shown that painting and hit
 * tests work on, and a selection of firstUid keys. An edit does not touch the rows: it is sent as
 * HandYearEntry values through the panel's onYearsSet, and the list changes when setSongs delivers
 * new rows. The panel adds the filters, search, actions and column header, and refreshes its
 * buttons whenever the list reports a selection change.
 */
#include "UI/MusicDna/MusicDnaUndated.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour orange {0xffff8c00};
const juce::Colour light {0xffffa12e};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour dim {0xff8b9099};
const juce::Colour faint {0xff6a7078};
const juce::Colour lineColour {0xff333840};
const juce::Colour errorColour {0xffe04040};
// Shared by the list height, painting, hit tests and editor position. The fixed offsets inside a
// row, such as the separator at 27, assume this value.
constexpr int rowHeight = 28;

struct OriginLook
{
    juce::uint32 pillOutline, pillText, boxOutline, yearText;
};

// Years set by hand stand out in orange, project and file dates share a neutral look, and anything
// else is faint.
OriginLook lookOf (int origin)
{
    switch (origin)
    {
        case 0: return {0xffa85c00, 0xffffa12e, 0xffa85c00, 0xffe6e8ea};
        case 1:
        case 2: return {0xff454b56, 0xffb4b9c0, 0xff333840, 0xffb4b9c0};
        default: return {0xff333840, 0xff6a7078, 0xff333840, 0xffb4b9c0};
    }
}

// Sets both the plain and the focused outline, so an error stays visible after the field loses
// focus.
void setOutline (juce::TextEditor& field, bool error)
{
    field.setColour (juce::TextEditor::outlineColourId, error ? errorColour : lineColour);
    field.setColour (juce::TextEditor::focusedOutlineColourId, error ? errorColour : orange);
    field.repaint();
}

// The tick's points are fixed offsets made for a 14 px box; the box passed in only moves them.
void drawCheck (juce::Graphics& g, juce::Rectangle<float> box, bool ticked)
{
    if (ticked)
    {
        g.setColour (orange);
        g.fillRoundedRectangle (box, 3.0f);
        juce::Path tick;
        tick.startNewSubPath (box.getX() + 3.5f, box.getY() + 7.0f);
        tick.lineTo (box.getX() + 6.0f, box.getY() + 10.0f);
        tick.lineTo (box.getX() + 11.0f, box.getY() + 4.0f);
        g.setColour (juce::Colour (0xff1c1206));
        g.strokePath (tick, juce::PathStrokeType (1.6f));
    }
    else
    {
        g.setColour (juce::Colour (0xff454b56));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    }
}
} // namespace

MusicDnaUndatedList::MusicDnaUndatedList()
{
    // Limits typing to four digits, which is not yet a valid year: isYearText still decides on
    // commit.
    yearEditor.setInputRestrictions (4, "0123456789");
    yearEditor.setFont (uiFont (12.0f, false));
    yearEditor.setJustification (juce::Justification::centred);
    setOutline (yearEditor, false);
    yearEditor.onTextChange = [this] {
        const auto text = yearEditor.getText();
        setOutline (yearEditor, text.isNotEmpty() && ! isYearText (text));
    };
    // Return and loss of focus may both arrive for one edit. The first commit clears the editing
    // key, so the second finds nothing to do.
    yearEditor.onReturnKey = [this] { commitEdit(); };
    yearEditor.onFocusLost = [this] { commitEdit(); };
    // Ends the edit without committing. endEdit clears the key before it hides the field, so a
    // focus loss caused by hiding cannot save the text.
    yearEditor.onEscapeKey = [this] {
        setOutline (yearEditor, false);
        endEdit();
    };
    addChildComponent (yearEditor);
}

// The one source of column positions for the rows, the header and the clicks. 254 px are fixed,
// and of the rest 58% goes to the song and the remainder to the folder. At width 704 the columns
// start at 30, 291, 480, 524 and 620. In a very narrow list the lower limits keep the first two
// from getting a negative length.
juce::Range<int> MusicDnaUndatedList::columnRange (int column, int width)
{
    const int e = (width - 254) * 58 / 100;
    const int f = e + 30;
    switch (column)
    {
        case 0: return {30, std::max (30, f)};
        case 1: return {f, std::max (f, width - 224)};
        case 2: return {width - 224, width - 180};
        case 3: return {width - 180, width - 84};
        default: return {width - 84, width};
    }
}

juce::String MusicDnaUndatedList::originText (int origin)
{
    switch (origin)
    {
        case 0: return TRANS ("By hand");
        case 1: return TRANS ("Project");
        case 2: return TRANS ("File");
        default: return TRANS ("Unsure");
    }
}

juce::String MusicDnaUndatedList::originTooltip (int origin)
{
    switch (origin)
    {
        case 0: return TRANS ("Set by you. It applies to every version of the song.");
        case 1: return TRANS ("Date saved inside the project file");
        case 2: return TRANS ("File date, reliable: the song has several versions older than your first import");
        default: return TRANS ("Only a file date, which copying can change");
    }
}

// Replaces the songs but keeps the sort order, filter and search. The selection is cut down to
// songs that are still shown, so it must be worked out after refilter.
void MusicDnaUndatedList::setRows (std::vector<DnaSongYearRow> next)
{
    rows = std::move (next);
    sortRows();
    refilter();
    std::set<juce::String> kept;
    for (const auto& row : shown)
        if (selection.count (row.firstUid) > 0)
            kept.insert (row.firstUid);
    selection = std::move (kept);
    if (onSelectionChanged)
        onSelectionChanged();
}

// Kind 1 keeps songs whose yearKind is 3, kind 2 those whose yearKind is 0, and 0 keeps
// everything. The selection is dropped so that it never covers rows the user can no longer see.
void MusicDnaUndatedList::setFilter (int kind)
{
    filter = kind;
    selection.clear();
    refilter();
    if (onSelectionChanged)
        onSelectionChanged();
}

void MusicDnaUndatedList::setSearch (const juce::String& text)
{
    search = text.trim();
    selection.clear();
    refilter();
    if (onSelectionChanged)
        onSelectionChanged();
}

// The current column flips its direction, and another one starts ascending. The selection is kept,
// as it holds song keys and not row numbers.
void MusicDnaUndatedList::setSort (int column)
{
    if (column == sortBy)
        ascending = ! ascending;
    else
    {
        sortBy = column;
        ascending = true;
    }
    sortRows();
    refilter();
}

void MusicDnaUndatedList::sortRows()
{
    const auto compare = [this] (const DnaSongYearRow& a, const DnaSongYearRow& b) {
        switch (sortBy)
        {
            // Natural order puts "Song 2" before "Song 10", and case is ignored.
            case 0: return a.name.compareNatural (b.name, false);
            case 1: return a.folderName.compareNatural (b.folderName, false);
            case 2: return a.sourceFormat.compare (b.sourceFormat);
            case 3:
            {
                // A text without leading digits counts as 0, so such songs come before the dated
                // ones in ascending order.
                const int x = a.yearText.getIntValue(), y = b.yearText.getIntValue();
                return x < y ? -1 : x > y ? 1 : 0;
            }
            default: return a.yearKind < b.yearKind ? -1 : a.yearKind > b.yearKind ? 1 : 0;
        }
    };
    // Ties are settled by name, ascending even when the column is descending. Songs with equal
    // names keep their previous order.
    std::stable_sort (rows.begin(), rows.end(), [&] (const DnaSongYearRow& a, const DnaSongYearRow& b) {
        const int c = compare (a, b);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return a.name.compareNatural (b.name, false) < 0;
    });
}

// Rebuilds shown from the sorted rows, so it has to run after each change of rows, order, filter
// or search.
void MusicDnaUndatedList::refilter()
{
    shown.clear();
    for (const auto& row : rows)
    {
        if ((filter == 1 && row.yearKind != 3) || (filter == 2 && row.yearKind != 0))
            continue;
        if (search.isNotEmpty() && ! row.name.containsIgnoreCase (search) && ! row.folderName.containsIgnoreCase (search))
            continue;
        shown.push_back (row);
    }
    // An edit whose song is filtered out is dropped without being saved. The key is cleared before
    // the field is hidden, so a focus loss finds nothing to commit.
    if (editing.isNotEmpty()
        && std::none_of (shown.begin(), shown.end(), [this] (const auto& row) { return row.firstUid == editing; }))
    {
        editing = {};
        yearEditor.setVisible (false);
    }
    // The remembered index may now belong to another song.
    hovered = -1;
    // Keeps the height of one row when nothing matches, as room for the message that paint draws
    // there.
    setSize (getWidth(), std::max ((int) shown.size(), 1) * rowHeight);
    // Needed even when the size stays the same, because sorting can move the edited song to
    // another row.
    placeEditor();
    repaint();
}

// Uses the same kinds as setFilter but counts all rows, so the numbers on the filter buttons do
// not depend on the search.
int MusicDnaUndatedList::countOf (int kind) const
{
    return (int) std::count_if (rows.begin(), rows.end(), [kind] (const auto& row) {
        return kind == 0 || (kind == 1 && row.yearKind == 3) || (kind == 2 && row.yearKind == 0);
    });
}

// False for an empty list, so the header box is not ticked when there is nothing to select.
bool MusicDnaUndatedList::allVisibleSelected() const
{
    return ! shown.empty()
           && std::all_of (shown.begin(), shown.end(), [this] (const auto& row) { return selection.count (row.firstUid) > 0; });
}

void MusicDnaUndatedList::toggleAllVisible()
{
    if (allVisibleSelected())
        selection.clear();
    else
    {
        selection.clear();
        for (const auto& row : shown)
            selection.insert (row.firstUid);
    }
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

// Builds one entry per selected song, covering its versionUids. With fileYear set, each song gets
// the year of its own file date and songs without one are skipped: selected songs with 2014,
// nothing and 2019 give two entries. Otherwise the given year goes to the whole selection, and an
// empty year stands for removal.
std::vector<HandYearEntry> MusicDnaUndatedList::collectSelected (bool fileYear, std::optional<int> year) const
{
    std::vector<HandYearEntry> changes;
    for (const auto& row : shown)
    {
        if (selection.count (row.firstUid) == 0)
            continue;
        if (fileYear)
        {
            if (row.fileYearText.isEmpty())
                continue;
            changes.push_back ({row.versionUids, row.fileYearText.getIntValue()});
        }
        else
            changes.push_back ({row.versionUids, year});
    }
    return changes;
}

void MusicDnaUndatedList::report (std::vector<HandYearEntry> changes)
{
    if (! changes.empty() && onYearsChanged)
        onYearsChanged (changes);
}

// Puts the field over the year box of the edited song, so the fourth row gives y = 87. It ends at
// width - 120, just left of the area for the remove cross.
void MusicDnaUndatedList::placeEditor()
{
    if (editing.isEmpty())
        return;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].firstUid == editing)
            yearEditor.setBounds (getWidth() - 176, (int) i * rowHeight + 3, 56, 22);
}

void MusicDnaUndatedList::resized()
{
    placeEditor();
}

// Commits an edit still open on another row first; if its text is not a valid year, that text is
// discarded here. The field starts empty with the current year as a hint, so leaving it untouched
// changes nothing.
void MusicDnaUndatedList::startEdit (const DnaSongYearRow& row, int)
{
    if (editing.isNotEmpty())
        commitEdit();
    editing = row.firstUid;
    yearEditor.setText ({}, juce::dontSendNotification);
    yearEditor.setTextToShowWhenEmpty (row.yearText, faint);
    setOutline (yearEditor, false);
    placeEditor();
    // Shown before the focus is requested, since a hidden component cannot take it.
    yearEditor.setVisible (true);
    yearEditor.grabKeyboardFocus();
    repaint();
}

void MusicDnaUndatedList::endEdit()
{
    editing = {};
    yearEditor.setVisible (false);
    repaint();
}

// An empty text closes the field without a change. An invalid one keeps it open with the error
// outline.
void MusicDnaUndatedList::commitEdit()
{
    if (editing.isEmpty())
        return;
    const auto text = yearEditor.getText();
    if (text.isNotEmpty() && ! isYearText (text))
    {
        setOutline (yearEditor, true);
        return;
    }
    // Copied because endEdit clears editing, and the key is still needed to find the song.
    const auto key = editing;
    endEdit();
    if (text.isEmpty())
        return;
    // Searches the full rows and not shown, so the result does not depend on the filter.
    for (const auto& row : rows)
        if (row.firstUid == key)
            return report ({{row.versionUids, text.getIntValue()}});
}

// A 20 by 22 px target around the small cross, present only for years set by hand.
bool MusicDnaUndatedList::inRemoveGlyph (const DnaSongYearRow& row, juce::Point<int> p, int top) const
{
    const int w = getWidth();
    return row.yearKind == 0 && p.x >= w - 118 && p.x < w - 98 && p.y >= top + 3 && p.y < top + 25;
}

void MusicDnaUndatedList::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // Integer division rounds towards zero, so without this check y = -5 would count as the first
    // row.
    if (p.y < 0)
        return;
    const int index = p.y / rowHeight;
    if (index >= (int) shown.size())
        return;
    // A copy, because committing or reporting calls out to the owner, which may replace the rows
    // and leave a reference dangling.
    const auto row = shown[(size_t) index];
    const int top = index * rowHeight;
    // Tested before the year column, because the cross lies inside it and the click would
    // otherwise open the editor. The empty year asks for removal.
    if (inRemoveGlyph (row, p, top))
        return report ({{row.versionUids, std::nullopt}});
    const auto year = columnRange (3, getWidth());
    if (p.x >= year.getStart() && p.x < year.getEnd())
        return startEdit (row, top);
    // A click outside the year column toggles the song, not just one on its check box.
    if (selection.count (row.firstUid) > 0)
        selection.erase (row.firstUid);
    else
        selection.insert (row.firstUid);
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

void MusicDnaUndatedList::mouseMove (const juce::MouseEvent& event)
{
    const int now = event.y >= 0 ? event.y / rowHeight : -1;
    // Repaints only when the pointer enters another row. The index may lie past the last row,
    // where it matches nothing in paint.
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void MusicDnaUndatedList::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

juce::String MusicDnaUndatedList::getTooltip()
{
    const auto p = getMouseXYRelative();
    if (p.y < 0 || p.y / rowHeight >= (int) shown.size())
        return {};
    const auto& row = shown[(size_t) (p.y / rowHeight)];
    if (inRemoveGlyph (row, p, p.y / rowHeight * rowHeight))
        return TRANS ("Remove the year set by hand");
    if (columnRange (4, getWidth()).contains (p.x))
        return originTooltip (row.yearKind);
    return {};
}

void MusicDnaUndatedList::paint (juce::Graphics& g)
{
    const int w = getWidth();
    if (shown.empty())
    {
        g.setFont (uiFont (12.0f, false));
        g.setColour (dim);
        g.drawText (TRANS ("No songs match"), getLocalBounds(), juce::Justification::centred);
        return;
    }
    const auto clip = g.getClipBounds();
    const auto song = columnRange (0, w), folder = columnRange (1, w);
    // Draws only the rows that touch the clip area: a clip from y = 280 to 392 covers rows 10 to
    // 13.
    for (int i = std::max (0, clip.getY() / rowHeight); i < (int) shown.size() && i * rowHeight < clip.getBottom(); ++i)
    {
        const auto& row = shown[(size_t) i];
        const int top = i * rowHeight;
        const float topF = (float) top;
        const bool chosen = selection.count (row.firstUid) > 0;
        if (chosen)
        {
            g.setColour (juce::Colour (0xff1a1d21));
            g.fillRect (0, top, w, rowHeight);
        }
        else if (i == hovered)
        {
            g.setColour (juce::Colour (0x09ffffff));
            g.fillRect (0, top, w, rowHeight);
        }
        g.setColour (lineColour);
        g.fillRect (0, top + 27, w, 1);
        drawCheck (g, {8.0f, topF + 7.0f, 14.0f, 14.0f}, chosen);
        g.setFont (uiFont (12.0f, false));
        g.setColour (bright);
        g.drawText (row.name, 34, top, song.getEnd() - 38, rowHeight, juce::Justification::centredLeft, true);
        g.setFont (uiFont (11.0f, false));
        g.setColour (faint);
        g.drawText (row.folderName, folder.getStart() + 4, top, folder.getLength() - 8, rowHeight,
                    juce::Justification::centredLeft, true);
        drawDawBadge (g, {(float) w - 218.0f, topF + 7.0f, 22.0f, 14.0f}, row.sourceFormat, 10.0f);
        const auto look = lookOf (row.yearKind);
        // The box is left out while the editor covers the same place.
        if (row.firstUid != editing)
        {
            // The half pixels put the 1 px outline exactly on pixels, and its outer edge matches
            // the bounds from placeEditor.
            const juce::Rectangle<float> box ((float) w - 175.5f, topF + 3.5f, 55.0f, 21.0f);
            g.setColour (juce::Colour (look.boxOutline));
            g.drawRoundedRectangle (box, 4.0f, 1.0f);
            g.setFont (uiFont (12.0f, false));
            g.setColour (juce::Colour (look.yearText));
            g.drawText (row.yearText, box, juce::Justification::centred);
        }
        if (row.yearKind == 0)
        {
            g.setColour (faint);
            g.drawLine ((float) w - 112.0f, topF + 10.0f, (float) w - 104.0f, topF + 18.0f, 1.4f);
            g.drawLine ((float) w - 104.0f, topF + 10.0f, (float) w - 112.0f, topF + 18.0f, 1.4f);
        }
        const auto pill = originText (row.yearKind);
        const auto pillFont = uiFont (10.0f, false);
        // At most 76 px, so the pill ends 4 px before the right edge and a long translation is
        // shortened.
        const float pillWidth = std::min (std::ceil (pillFont.getStringWidthFloat (pill) + 10.0f), 76.0f);
        const juce::Rectangle<float> pillBox ((float) w - 80.0f, topF + 6.5f, pillWidth, 15.0f);
        g.setColour (juce::Colour (look.pillOutline));
        g.drawRoundedRectangle (pillBox, 3.0f, 1.0f);
        g.setFont (pillFont);
        g.setColour (juce::Colour (look.pillText));
        g.drawText (pill, pillBox, juce::Justification::centred, true);
    }
}

// ---------------------------------------------------------------------------

MusicDnaUndatedPanel::MusicDnaUndatedPanel (const std::vector<DnaSongYearRow>& rows)
    : setButton (TRANS ("Set for selection"), 0), removeButton (TRANS ("Remove year set by hand"), 1),
      fileButton (TRANS ("Use file date"), 1)
{
    // The button index is the filter kind, so this order must match setFilter and the captions in
    // setSongs.
    for (int kind = 0; kind < 3; ++kind)
    {
        filterButtons[(size_t) kind] = std::make_unique<SarnikButton> (juce::String(), 1);
        filterButtons[(size_t) kind]->onClick = [this, kind] { chooseFilter (kind); };
        addAndMakeVisible (*filterButtons[(size_t) kind]);
    }
    search.setTextToShowWhenEmpty (TRANS ("Search song or folder"), faint);
    search.onTextChange = [this] { songList.setSearch (search.getText()); };
    year.setInputRestrictions (4, "0123456789");
    year.onTextChange = [this] {
        const auto text = year.getText();
        setOutline (year, text.isNotEmpty() && ! isYearText (text));
        updateActions();
    };
    // The button is enabled only with a selection and a valid year, so Return obeys the same
    // conditions as a click.
    year.onReturnKey = [this] {
        if (setButton.isEnabled())
            setButton.triggerClick();
    };
    // The first Escape empties the field and the next one closes the dialog. The notification is
    // needed so that the search or the buttons follow the emptied text.
    for (auto* field : {&search, &year})
        field->onEscapeKey = [this, field] {
            if (field->getText().isNotEmpty())
                field->setText ({}, juce::sendNotification);
            else
                SarnikDialog::cancelOpen (this);
        };
    fileButton.setTooltip (TRANS ("Saves the year of each file's date as a year set by hand"));
    setButton.onClick = [this] {
        if (isYearText (year.getText()))
            send (songList.collectSelected (false, year.getText().getIntValue()));
    };
    fileButton.onClick = [this] { send (songList.collectSelected (true, std::nullopt)); };
    removeButton.onClick = [this] { send (songList.collectSelected (false, std::nullopt)); };
    // Single edits in the list leave through the same send as the buttons.
    songList.onYearsChanged = [this] (const std::vector<HandYearEntry>& changes) { send (changes); };
    songList.onSelectionChanged = [this] { updateActions(); };
    for (auto* child : std::initializer_list<juce::Component*>{&search, &year, &setButton, &removeButton, &fileButton})
        addAndMakeVisible (child);
    viewport.setViewedComponent (&songList, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setSize (720, 432);
    // The songs must be in the list before chooseFilter, which opens on those without a reliable
    // year if there are any and on the full list otherwise.
    setSongs (rows);
    chooseFilter (songList.countOf (1) > 0 ? 1 : 0);
}

void MusicDnaUndatedPanel::send (std::vector<HandYearEntry> changes)
{
    if (! changes.empty() && onYearsSet)
        onYearsSet (changes);
}

// The counts change the captions and so the button widths, which is why the layout runs again.
// setRows reports the selection, and through that the action buttons are updated.
void MusicDnaUndatedPanel::setSongs (const std::vector<DnaSongYearRow>& rows)
{
    songList.setRows (rows);
    filterButtons[0]->setButtonText (interfaceCountedText (TRANS ("All (COUNT)"), songList.countOf (0)));
    filterButtons[1]->setButtonText (interfaceCountedText (TRANS ("No reliable year (COUNT)"), songList.countOf (1)));
    filterButtons[2]->setButtonText (interfaceCountedText (TRANS ("By hand (COUNT)"), songList.countOf (2)));
    resized();
}

void MusicDnaUndatedPanel::chooseFilter (int kind)
{
    filterChoice = kind;
    for (int k = 0; k < 3; ++k)
        filterButtons[(size_t) k]->setSelected (k == kind);
    songList.setFilter (kind);
    // The new filter may give a much shorter list, so it starts again from the top.
    viewport.setViewPosition (0, 0);
}

void MusicDnaUndatedPanel::updateActions()
{
    const bool any = songList.selectedCount() > 0;
    setButton.setEnabled (any && isYearText (year.getText()));
    fileButton.setEnabled (any);
    removeButton.setEnabled (any);
    // Covers y 34 to 96, the count of selected songs and the header's check box, which both depend
    // on the selection.
    repaint (0, 34, getWidth(), 62);
}

// Stacks fixed bands: filters and search down to 34, actions to 70, the column header to 96 and
// the list below.
void MusicDnaUndatedPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int band = std::min (h, 34);
    int x = 4;
    for (auto& button : filterButtons)
    {
        const int bw = button->getIdealWidth();
        button->setBounds (x, (band - 26) / 2, bw, 26);
        x += bw + 4;
    }
    x += 4;
    search.setBounds (x, (band - 32) / 2, std::max (0, w - 4 - x), 32);
    const int second = std::max (0, std::min (h - 34, 36));
    const int cy = 34 + second / 2;
    int right = w - 4;
    // Placed from the right edge inwards, so the first in this list is the rightmost.
    for (auto* button : {&setButton, &removeButton, &fileButton})
    {
        const int bw = button->getIdealWidth();
        button->setBounds (right - bw, cy - 13, bw, 26);
        right -= bw + 6;
    }
    // Takes back the gap after the last button, so the year field ends exactly 8 px before it.
    right += 6;
    year.setBounds (right - 8 - 70, cy - 16, 70, 32);
    viewport.setBounds (0, 96, w, std::max (0, h - 96));
    // Only the width is set here, as refilter controls the height. The list's own resized then
    // moves an open editor along.
    songList.setSize (viewport.getMaximumVisibleWidth(), songList.getHeight());
}

void MusicDnaUndatedPanel::paint (juce::Graphics& g)
{
    const int count = songList.selectedCount();
    g.setFont (uiFont (11.0f, count > 0));
    g.setColour (count > 0 ? light : faint);
    g.drawText (interfaceCountedText (TRANS ("COUNT selected"), count), 8, 34, 120, 36,
                juce::Justification::centredLeft, true);
    // Uses the list's width, which leaves out the scroll bar, so that the titles line up with the
    // columns below.
    const int w = songList.getWidth() > 0 ? songList.getWidth() : getWidth();
    drawCheck (g, {8.0f, 76.0f, 14.0f, 14.0f}, songList.allVisibleSelected());
    const juce::String titles[] = {TRANS ("Song"), TRANS ("Folder"), TRANS ("DAW"), TRANS ("Year"), TRANS ("Origin")};
    g.setFont (uiFont (11.0f, false));
    for (int c = 0; c < 5; ++c)
    {
        const auto range = MusicDnaUndatedList::columnRange (c, w);
        auto title = titles[c];
        const bool sorted = songList.sortColumn() == c;
        if (sorted)
            title += juce::String::fromUTF8 (songList.sortAscending() ? " \xe2\x96\xb2" : " \xe2\x96\xbc");
        g.setColour (sorted ? light : dim);
        g.drawText (title, range.getStart() + 4, 70, range.getLength() - 4, 26, juce::Justification::centredLeft, true);
    }
    g.setColour (lineColour);
    g.fillRect (0, 95, getWidth(), 1);
}

void MusicDnaUndatedPanel::mouseUp (const juce::MouseEvent& event)
{
    // Only the header band reacts; the space above and below it belongs to other controls.
    if (event.y < 70 || event.y > 95)
        return;
    // Left of 30 is the check box, as the first column starts there.
    if (event.x < 30)
        songList.toggleAllVisible();
    else
    {
        const int w = songList.getWidth();
        for (int c = 0; c < 5; ++c)
            if (MusicDnaUndatedList::columnRange (c, w).contains (event.x))
            {
                songList.setSort (c);
                break;
            }
    }
    repaint (0, 70, getWidth(), 26);
}
} // namespace sarnik
