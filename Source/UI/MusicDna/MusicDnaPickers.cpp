/*
 * Two pickers for narrowing a selection of songs, one by folder and one by year. The folder picker
 * derives its state in a fixed order: folders, then matches (indices into folders), then chips,
 * then their areas, so a change to the folders has to run refilter, buildChips and applyLayout in
 * that sequence. The year picker keeps one committed range that can be set by dragging over bars,
 * clicking period chips or typing, and reports it through onRangeChanged. In both, the preferred
 * height is computed apart from the painting and must follow the same layout rules.
 */
#include "UI/MusicDna/MusicDnaPickers.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour chipSelectedFill {0xff2a1f10};
const juce::Colour chipFill {0xff212429};
const juce::Colour lineColour {0xff333840};
const juce::Colour orange {0xffff8c00};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour dim {0xff8b9099};
const juce::Colour errorColour {0xffe04040};

// Rounded up so that a chip sized from it does not cut its own text. It has to be called with the
// font height used for drawing.
int textWidth (const juce::String& text, float height, bool bold = false)
{
    return (int) std::ceil (uiFont (height, bold).getStringWidthFloat (text));
}

void styleEditor (juce::TextEditor& field, const juce::String& placeholder)
{
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121417));
    field.setColour (juce::TextEditor::outlineColourId, lineColour);
    field.setColour (juce::TextEditor::focusedOutlineColourId, orange);
    field.setColour (juce::TextEditor::textColourId, bright);
    field.setFont (uiFont (11.0f, false));
    field.setTextToShowWhenEmpty (placeholder, dim);
}

// A selected chip uses its fill colour for the border too, so the outline disappears. The minimum
// scale of 1.0 keeps long text from being squeezed.
void drawChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool selected, int inset)
{
    const auto r = area.toFloat();
    g.setColour (selected ? chipSelectedFill : chipFill);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (selected ? chipSelectedFill : lineColour);
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (selected ? orange : bright);
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (text, area.reduced (inset, 0), juce::Justification::centred, 1, 1.0f);
}

/** Places chips of the given widths from (20, y) in lines of up to right; returns their areas. */
std::vector<juce::Rectangle<int>> flowChips (const std::vector<int>& widths, int y, int right, int height, int& lastTop)
{
    std::vector<juce::Rectangle<int>> areas;
    int x = 20;
    lastTop = y;
    bool first = true;
    for (const int w : widths)
    {
        // The first chip stays on the first line even when it is too wide; a wrap there would only
        // leave an empty line above it.
        if (! first && x + w > right)
        {
            x = 20;
            y += 30;
        }
        areas.emplace_back (x, y, w, height);
        lastTop = y;
        x += w + 6;
        first = false;
    }
    return areas;
}
} // namespace

juce::String dnaFolderLabel (const DnaFolderChoice& entry)
{
    if (entry.label.isNotEmpty())
        return entry.label;
    // Trailing separators go first, so "/music/rock/" still yields "rock". Both kinds of separator
    // are handled because a cut at a missing one returns the text unchanged. A path made only of
    // separators leaves nothing, and the path itself is shown.
    const auto trimmed = entry.path.trimCharactersAtEnd ("/\\");
    const auto last = trimmed.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return last.isNotEmpty() ? last : entry.path;
}

// ---------------------------------------------------------------------------

MusicDnaFolderPicker::MusicDnaFolderPicker()
{
    styleEditor (searchField, TRANS ("Search folders"));
    searchField.setVisible (false);
    // Typing changes the height as well, because matches switch between chips and rows, so the
    // owner is told to lay out again.
    searchField.onTextChange = [this] {
        refilter();
        buildChips();
        applyLayout();
        repaint();
        if (onLayoutChanged)
            onLayoutChanged();
    };
    addChildComponent (searchField);
}

// Only folders with a label count towards the limit of five above which the search field appears.
int MusicDnaFolderPicker::namedCount() const
{
    return (int) std::count_if (folders.begin(), folders.end(), [] (const auto& f) { return f.label.isNotEmpty(); });
}

// True while search hits are shown as rows instead of chips. Painting, clicks and tooltips ask
// this, so they agree on whether rows exist.
bool MusicDnaFolderPicker::listsRows() const
{
    return namedCount() > 5 && searchField.getText().trim().isNotEmpty();
}

void MusicDnaFolderPicker::setFolders (std::vector<DnaFolderChoice> list)
{
    folders = std::move (list);
    const bool many = namedCount() > 5;
    // The field is about to be hidden, and a leftover query would go on filtering unseen. No
    // notification is sent, because the steps below do the same work as its handler.
    if (! many)
        searchField.setText ({}, juce::dontSendNotification);
    searchField.setVisible (many);
    refilter();
    buildChips();
    applyLayout();
    repaint();
    if (onLayoutChanged)
        onLayoutChanged();
}

// Collects the folders on offer, most songs first; the stable sort keeps the given order among
// equal counts. Selected folders are left out because they already have a chip. Folders without a
// label are not offered, so one that gets deselected vanishes from the picker. The indices are
// valid only until folders is replaced.
void MusicDnaFolderPicker::refilter()
{
    const auto query = searchField.getText().trim().toLowerCase();
    matches.clear();
    for (int i = 0; i < (int) folders.size(); ++i)
    {
        const auto& f = folders[(size_t) i];
        if (f.selected || f.label.isEmpty())
            continue;
        if (query.isNotEmpty() && ! dnaFolderLabel (f).toLowerCase().contains (query)
            && ! f.path.toLowerCase().contains (query))
            continue;
        matches.push_back (i);
    }
    std::stable_sort (matches.begin(), matches.end(),
                      [this] (int a, int b) { return folders[(size_t) a].count > folders[(size_t) b].count; });
    // Search rows are limited to eight; without a query buildChips applies its own limit.
    if (query.isNotEmpty() && matches.size() > 8)
        matches.resize (8);
}

// Puts the selected chips before the offered ones, the order in which computeLayout returns its
// areas. While a search is active only the selected chips remain, as the hits become rows.
void MusicDnaFolderPicker::buildChips()
{
    chips.clear();
    for (const auto& f : folders)
        if (f.selected)
            chips.push_back ({f.path, dnaFolderLabel (f), f.count, true, {}});
    const bool many = namedCount() > 5;
    if (many && searchField.getText().trim().isNotEmpty())
        return;
    // With more than five named folders, only the five with the most songs are offered.
    const size_t limit = many ? std::min<size_t> (5, matches.size()) : matches.size();
    for (size_t i = 0; i < limit; ++i)
    {
        const auto& f = folders[(size_t) matches[i]];
        chips.push_back ({f.path, dnaFolderLabel (f), f.count, false, {}});
    }
}

// Works out positions for any width without changing the picker, so preferredHeight can ask about
// a width that has not been applied yet.
MusicDnaFolderPicker::Layout MusicDnaFolderPicker::computeLayout (int width) const
{
    Layout layout;
    // 20 pixels of margin on the left and 12 on the right, the same limits flowChips gets.
    const int cap = std::max (width - 32, 1);
    const int right = width - 12;
    std::vector<int> selectedWidths, matchWidths;
    for (const auto& chip : chips)
    {
        if (chip.selected)
            selectedWidths.push_back (std::min (cap, textWidth (chip.label, 11.0f) + 30));
        else
            matchWidths.push_back (std::min (cap, textWidth (chip.label + "  " + juce::String (chip.songs), 11.0f) + 18));
    }
    int lastTop = 4;
    layout.chipAreas = flowChips (selectedWidths, 4, right, 24, lastTop);
    // The next part starts one line below the selected chips, or at the top when there are none.
    const int y0 = selectedWidths.empty() ? 4 : lastTop + 30;
    int y = y0;
    if (namedCount() > 5)
    {
        layout.searchArea = {20, y0, cap, 26};
        if (searchField.getText().trim().isNotEmpty())
        {
            // With one line of selected chips y0 is 34, so the search field covers 34 to 60 and
            // rows begin at 64. Three hits give a height of 34 + 30 + 84 + 4 = 152. Painting and
            // mouse handling reach the same 64 from the bottom of the search field plus 4.
            layout.rowsTop = y0 + 30;
            layout.height = y0 + 30 + 28 * (int) matches.size() + 4;
            return layout;
        }
        layout.mostUsedArea = {20, y0 + 30, cap, 16};
        // The heading ends at y0 + 46, and the chips follow 2 pixels below it.
        y = y0 + 48;
    }
    auto more = flowChips (matchWidths, y, right, 24, lastTop);
    layout.chipAreas.insert (layout.chipAreas.end(), more.begin(), more.end());
    layout.height = more.empty() ? y + 4 : lastTop + 24 + 4;
    return layout;
}

int MusicDnaFolderPicker::preferredHeight (int width) const
{
    return computeLayout (width).height;
}

void MusicDnaFolderPicker::applyLayout()
{
    const auto layout = computeLayout (getWidth());
    // Areas are matched to chips by position, which holds only because both lists have the
    // selected ones first.
    for (size_t i = 0; i < chips.size() && i < layout.chipAreas.size(); ++i)
        chips[i].area = layout.chipAreas[i];
    searchArea = layout.searchArea;
    mostUsed = layout.mostUsedArea;
    rowsTop = layout.rowsTop;
    if (searchField.isVisible())
        searchField.setBounds (searchArea);
}

void MusicDnaFolderPicker::resized()
{
    applyLayout();
}

int MusicDnaFolderPicker::selectedCount() const
{
    return (int) std::count_if (folders.begin(), folders.end(), [] (const auto& f) { return f.selected; });
}

// Gives the first selected folder in list order, or an empty string when nothing is selected.
juce::String MusicDnaFolderPicker::selectedName() const
{
    for (const auto& f : folders)
        if (f.selected)
            return dnaFolderLabel (f);
    return {};
}

void MusicDnaFolderPicker::paint (juce::Graphics& g)
{
    for (const auto& chip : chips)
        drawChip (g, chip.area, chip.selected ? chip.label + "  x" : chip.label + "  " + juce::String (chip.songs),
                  chip.selected, 7);
    if (listsRows())
    {
        g.setFont (uiFont (11.0f, false));
        int y = searchArea.getBottom() + 4;
        for (const int index : matches)
        {
            const auto& f = folders[(size_t) index];
            const juce::Rectangle<int> row (26, y, getWidth() - 44, 28);
            g.setColour (bright);
            g.drawFittedText (dnaFolderLabel (f), row, juce::Justification::centredLeft, 1);
            g.setColour (dim);
            g.drawText (juce::String (f.count), row, juce::Justification::centredRight);
            y += 28;
        }
    }
    if (! mostUsed.isEmpty())
    {
        g.setFont (uiFont (10.0f, false));
        g.setColour (dim);
        g.drawText (TRANS ("Most used"), mostUsed, juce::Justification::centredLeft);
    }
}

// Flips the folder, rebuilds what is shown and then reports the full list of selected paths. The
// argument may refer to a string inside chips, which buildChips clears, so it must not be read
// after the first loop.
void MusicDnaFolderPicker::toggle (const juce::String& path)
{
    for (auto& f : folders)
        if (f.path == path)
            f.selected = ! f.selected;
    refilter();
    buildChips();
    applyLayout();
    repaint();
    if (onSelectionChanged)
    {
        juce::StringArray paths;
        for (const auto& f : folders)
            if (f.selected)
                paths.add (f.path);
        onSelectionChanged (paths);
    }
    if (onLayoutChanged)
        onLayoutChanged();
}

void MusicDnaFolderPicker::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    for (const auto& chip : chips)
        if (chip.area.contains (p))
            return toggle (chip.path);
    // The check on y is needed because integer division rounds towards zero: a click 5 pixels
    // above the rows would otherwise give -5 / 28 = 0 and hit the first row. With rows starting at
    // 64, a click at y 100 gives 36 / 28 = 1, the second row.
    if (listsRows() && p.y >= searchArea.getBottom() + 4)
    {
        const int row = (p.y - searchArea.getBottom() - 4) / 28;
        if (row >= 0 && row < (int) matches.size())
            toggle (folders[(size_t) matches[(size_t) row]].path);
    }
}

void MusicDnaFolderPicker::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    juce::String tip;
    for (const auto& chip : chips)
        if (chip.area.contains (p))
            tip = chip.path;
    if (tip.isEmpty() && listsRows() && p.y >= searchArea.getBottom() + 4)
    {
        const int row = (p.y - searchArea.getBottom() - 4) / 28;
        if (row >= 0 && row < (int) matches.size())
            tip = folders[(size_t) matches[(size_t) row]].path;
    }
    // Also runs with an empty text, which removes the tip once the mouse leaves a chip or row.
    setTooltip (tip);
}

// ---------------------------------------------------------------------------

MusicDnaYearPicker::MusicDnaYearPicker()
{
    // Both fields commit on Return and on losing focus. The flag tells commitFields which one was
    // edited, so that a wrong order is marked in that field.
    for (auto* field : {&fromField, &untilField})
    {
        styleEditor (*field, {});
        field->setInputRestrictions (4, "0123456789");
        const bool isFrom = field == &fromField;
        field->onReturnKey = [this, isFrom] { commitFields (isFrom); };
        field->onFocusLost = [this, isFrom] { commitFields (isFrom); };
        addAndMakeVisible (*field);
    }
}

void MusicDnaYearPicker::styleField (juce::TextEditor& field, bool error)
{
    field.setColour (juce::TextEditor::outlineColourId, error ? errorColour : lineColour);
    field.setColour (juce::TextEditor::focusedOutlineColourId, error ? errorColour : orange);
    field.repaint();
}

void MusicDnaYearPicker::setData (const std::vector<DnaYearChoice>& counts, const std::vector<DnaPeriodChoice>& list,
                                  std::optional<int> from, std::optional<int> until)
{
    perYear.clear();
    if (! counts.empty())
    {
        // Relies on counts being sorted by year, as the ends of the list set the range.
        const int first = counts.front().year;
        const int last = std::max (first, counts.back().year);
        // A gap of centuries would make thousands of bars; the years are real years.
        if (last - first <= 500)
            for (int year = first; year <= last; ++year)
                perYear.push_back ({year, 0});
        // Missing years stay at 0, so a year's position is its distance from the first: 1990 with
        // 3 songs and 1993 with 5 become 3, 0, 0, 5. Repeated years are added up, and years
        // outside the range are skipped.
        for (const auto& c : counts)
            if (c.year >= first && c.year <= last && last - first <= 500)
                perYear[(size_t) (c.year - first)].count += c.count;
    }
    periods = list;
    rangeFrom = from;
    rangeUntil = until;
    // A drag in progress refers to the old years and is dropped. The new range is only shown, not
    // reported through onRangeChanged.
    dragging = false;
    fromError = untilError = false;
    styleField (fromField, false);
    styleField (untilField, false);
    fromField.setText (from ? juce::String (*from) : juce::String(), juce::dontSendNotification);
    untilField.setText (until ? juce::String (*until) : juce::String(), juce::dontSendNotification);
    resized();
    repaint();
}

// Stacks the bars, the year labels, the two fields and the period chips. Without years the fields
// move up to the top and the period chips are left out.
void MusicDnaYearPicker::layoutParts (int width)
{
    const int w = std::max (width - 32, 1);
    const bool any = ! perYear.empty();
    bars = any ? juce::Rectangle<int> (20, 4, w, 46) : juce::Rectangle<int>();
    labels = any ? juce::Rectangle<int> (20, 50, width - 32, 16) : juce::Rectangle<int>();
    const int y = any ? 70 : 4;
    // The two words take their measured widths; the fields give up what they need.
    const int fromWidth = std::max (32, textWidth (TRANS ("From"), 10.0f) + 2);
    const int toWidth = std::max (20, textWidth (TRANS ("to"), 10.0f) + 4);
    // At a width of 300 with the minimum label widths, w is 268 and both fields get (268 - 92) / 2
    // = 88. Wider translated words are taken off the fields, down to 28.
    const int f = std::max ((w - 92 - (fromWidth - 32) - (toWidth - 20)) / 2, 28);
    fromLabel = {20, y, fromWidth, 26};
    fromField.setBounds (fromLabel.getRight() + 2, y, f, 26);
    toLabel = {fromField.getRight() + 2, y, toWidth, 26};
    // The minimum keeps the right margin of 12 on narrow widths, where the fields can shrink no
    // further.
    untilField.setBounds (std::min (toLabel.getRight() + 8, width - f - 12), y, f, 26);
    periodChips.clear();
    if (any)
    {
        std::vector<int> widths;
        for (const auto& p : periods)
            widths.push_back (textWidth (juce::String (p.firstYear) + "-" + juce::String (p.lastYear), 11.0f) + 18);
        int lastTop = 0;
        periodChips = flowChips (widths, y + 36, width - 12, 24, lastTop);
    }
}

void MusicDnaYearPicker::resized()
{
    layoutParts (getWidth());
}

// Repeats the line breaking of flowChips without placing anything, so both must change together.
// At a width of 232 a line holds 200 pixels; three chips of 70 need 70, 146 and then 222, so the
// third wraps and the height is 106 + 60 - 2 = 164.
int MusicDnaYearPicker::preferredHeight (int width) const
{
    if (perYear.empty())
        return 40;
    if (periods.empty())
        return 106;
    int lines = 1, lineWidth = 0;
    for (const auto& p : periods)
    {
        const int w = textWidth (juce::String (p.firstYear) + "-" + juce::String (p.lastYear), 11.0f) + 18;
        if (lineWidth > 0 && w + 6 + lineWidth > width - 32)
        {
            ++lines;
            lineWidth = 0;
        }
        lineWidth += w + (lineWidth > 0 ? 6 : 0);
    }
    return 106 + 30 * lines - 2;
}

// Clamps x to the bars, so a drag past either end selects the first or last year. The width is
// split evenly, which means gaps between bars also belong to a year: with 10 years on 200 pixels,
// 50 pixels in gives 2.5 and so index 2.
int MusicDnaYearPicker::yearAt (int x) const
{
    if (perYear.empty())
        return 0;
    const int n = (int) perYear.size();
    const int bw = bars.getWidth();
    x = juce::jlimit (bars.getX(), bars.getX() + std::max (0, bw - 1), x);
    const double widthUsed = bw < 2 ? 1.0 : (double) bw;
    const int index = juce::jlimit (0, n - 1, (int) ((x - bars.getX()) / widthUsed * n));
    return perYear[(size_t) index].year;
}

juce::Rectangle<float> MusicDnaYearPicker::barRect (int index) const
{
    const int n = (int) perYear.size();
    const float bw = (float) bars.getWidth();
    // Gaps are drawn only while a year has more than 4 pixels; with many years the bars touch.
    const float gap = 4 * n < bars.getWidth() ? 3.0f : 0.0f;
    const float barWidth = std::max ((bw - (float) (n - 1) * gap) / (float) n, 0.2f);
    const float x = (float) bars.getX() + (float) index * (barWidth + gap);
    int largest = 0;
    for (const auto& y : perYear)
        largest = std::max (largest, y.count);
    const int songs = perYear[(size_t) index].count;
    // Empty years keep a line of one pixel so the time axis has no holes.
    if (songs <= 0 || largest <= 0)
        return {x, (float) bars.getBottom() - 1.0f, barWidth, 1.0f};
    // The fullest year is 44 high and the others are in proportion: 5 songs against a maximum of
    // 20 give 11.
    const float h = (float) songs * 44.0f / (float) largest;
    return {x, (float) bars.getBottom() - h, barWidth, h};
}

// During a drag the range being drawn replaces the committed one, in either direction. A missing
// end is open, but with both ends missing no bar is highlighted.
bool MusicDnaYearPicker::barInside (int index) const
{
    std::optional<int> lo = rangeFrom, hi = rangeUntil;
    if (dragging)
    {
        lo = std::min (anchor, current);
        hi = std::max (anchor, current);
    }
    if (! lo && ! hi)
        return false;
    const int year = perYear[(size_t) index].year;
    return (! lo || year >= *lo) && (! hi || year <= *hi);
}

void MusicDnaYearPicker::paint (juce::Graphics& g)
{
    const int n = (int) perYear.size();
    for (int i = 0; i < n; ++i)
    {
        const bool empty = perYear[(size_t) i].count <= 0;
        g.setColour (empty ? juce::Colour (0xff454b56) : barInside (i) ? orange : juce::Colour (0xff454b56));
        g.fillRect (barRect (i));
    }
    if (n > 0)
    {
        g.setFont (uiFont (9.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        const int first = perYear.front().year, last = perYear.back().year;
        g.drawText (juce::String (first), labels, juce::Justification::centredLeft);
        const int middle = perYear[(size_t) ((n - 1) / 2)].year;
        // With one or two years the middle entry is the first one, and its label would be printed
        // twice.
        if (middle != first && middle != last)
            g.drawText (juce::String (middle), labels, juce::Justification::centred);
        if (last != first)
            g.drawText (juce::String (last), labels, juce::Justification::centredRight);
    }
    g.setFont (uiFont (10.0f, false));
    g.setColour (dim);
    g.drawText (TRANS ("From"), fromLabel, juce::Justification::centredLeft);
    g.drawText (TRANS ("to"), toLabel, juce::Justification::centred);
    for (size_t i = 0; i < periodChips.size() && i < periods.size(); ++i)
    {
        const auto& p = periods[i];
        // Highlights a period only when both ends match it exactly.
        const bool chosen = rangeFrom && rangeUntil && *rangeFrom == p.firstYear && *rangeUntil == p.lastYear;
        drawChip (g, periodChips[i], juce::String (p.firstYear) + "-" + juce::String (p.lastYear), chosen, 6);
    }
}

// Accepts the years in either order. The fields are updated without notification, and before the
// callback, so whoever listens sees text and range in agreement.
void MusicDnaYearPicker::setRange (int a, int b)
{
    rangeFrom = std::min (a, b);
    rangeUntil = std::max (a, b);
    fromField.setText (juce::String (*rangeFrom), juce::dontSendNotification);
    untilField.setText (juce::String (*rangeUntil), juce::dontSendNotification);
    fromError = untilError = false;
    styleField (fromField, false);
    styleField (untilField, false);
    if (onRangeChanged)
        onRangeChanged (rangeFrom, rangeUntil);
    repaint();
}

// Takes over what was typed, where an empty field means an open end. Any error leaves the last
// good range in force and makes no call. A valid commit does call onRangeChanged even if nothing
// changed, so listeners must cope with repeats.
void MusicDnaYearPicker::commitFields (bool fromEdited)
{
    const auto read = [] (juce::TextEditor& field, bool& valid) -> std::optional<int> {
        auto text = field.getText();
        if (text.length() > 4)
        {
            text = text.substring (0, 4);
            field.setText (text, juce::dontSendNotification);
        }
        valid = true;
        if (text.isEmpty())
            return std::nullopt;
        const int value = text.getIntValue();
        valid = text.containsOnly ("0123456789") && value >= 1900 && value <= 2100;
        return valid ? std::optional<int> (value) : std::nullopt;
    };
    bool fromValid = true, untilValid = true;
    const auto a = read (fromField, fromValid);
    const auto b = read (untilField, untilValid);
    const bool wrongOrder = a && b && *a > *b;
    // With 2005 in the first field and 1999 in the second, only the field just edited turns red; a
    // year outside 1900 to 2100 marks its own field regardless.
    fromError = ! fromValid || (wrongOrder && fromEdited);
    untilError = ! untilValid || (wrongOrder && ! fromEdited);
    styleField (fromField, fromError);
    styleField (untilField, untilError);
    if (fromValid && untilValid && ! wrongOrder)
    {
        rangeFrom = a;
        rangeUntil = b;
        if (onRangeChanged)
            onRangeChanged (rangeFrom, rangeUntil);
    }
    repaint();
}

void MusicDnaYearPicker::mouseDown (const juce::MouseEvent& event)
{
    if (! perYear.empty() && bars.contains (event.getPosition()))
    {
        dragging = true;
        anchor = current = yearAt (event.x);
        repaint();
        return;
    }
    // A press outside the bars ends a drag that was still open, and the repaint takes its preview
    // away.
    if (dragging)
        repaint();
    dragging = false;
}

void MusicDnaYearPicker::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;
    // Moves only the preview; the range is committed and reported in mouseUp.
    current = yearAt (event.x);
    repaint();
}

void MusicDnaYearPicker::mouseUp (const juce::MouseEvent& event)
{
    // Chips are checked before the drag, so releasing over a period chip picks that period even if
    // the press began on the bars.
    for (size_t i = 0; i < periodChips.size() && i < periods.size(); ++i)
        if (periodChips[i].contains (event.getPosition()))
        {
            dragging = false;
            return setRange (periods[i].firstYear, periods[i].lastYear);
        }
    if (! dragging)
        return;
    current = yearAt (event.x);
    // Cleared before setRange, so that barInside goes back to the committed range.
    dragging = false;
    // A second click on another year extends a single-year range: with 1995 chosen, clicking 2003
    // gives 1995 to 2003. The next click on 2010 starts afresh with 2010 alone, because the range
    // then spans more than one year.
    if (anchor == current && rangeFrom && rangeUntil && *rangeFrom == *rangeUntil && current != *rangeFrom)
        return setRange (*rangeFrom, current);
    setRange (anchor, current);
}

void MusicDnaYearPicker::mouseMove (const juce::MouseEvent& event)
{
    if (! perYear.empty() && bars.contains (event.getPosition()))
    {
        hoveredYear = yearAt (event.x);
        int songs = 0;
        for (const auto& y : perYear)
            if (y.year == hoveredYear)
                songs = y.count;
        // YEAR is filled in after translation, so translated texts must keep that word in
        // capitals.
        setTooltip ((songs == 1 ? TRANS ("YEAR: 1 song") : interfaceCountedText (TRANS ("YEAR: COUNT songs"), songs))
                        .replace ("YEAR", juce::String (hoveredYear)));
        return;
    }
    setTooltip ({});
}

void MusicDnaYearPicker::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
}
} // namespace sarnik
