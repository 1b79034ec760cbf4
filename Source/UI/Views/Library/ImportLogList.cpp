/*
 * Shows the log of a read as a scrolling list whose rows differ in height, because a failed row
 * wraps its whole reason below the name. New rows or a new size lead to a measuring pass that
 * stores the top and height of each row; scrolling, painting and hit testing all work from these
 * two lists, less the scroll position. They must therefore be measured again whenever the rows or
 * the usable width change. Measuring and painting share the same text helpers and distances, so
 * what is drawn fits the height reserved for it.
 */
#include "UI/Views/Library/ImportLogList.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Both strings are compared with the detail of a row and also serve as translation keys. They have
// to match the text in the records letter for letter, or the row falls back to showing its detail
// untranslated.
const char* const putBack = "put back in library";
const char* const removedSkipped = "removed, skipped";

// Used by rowHeight to measure and by paintRow to draw, so both get the same line breaks. A width
// below 1 is raised to 1.
juce::TextLayout wrapped (const juce::String& text, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, uiFont (11.0f, false), juce::Colour (0xffb4b9c0));
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) juce::jmax (1, width));
    return layout;
}

// Such rows get the tall form with wrapped text; headers and failures without a reason stay on one
// line.
bool isFailedWithDetail (const ImportLogRow& row)
{
    return row.status == ImportLogRow::failed && !row.header && row.detail.isNotEmpty();
}

/** A name as the list draws it: a control in a file name would show as a box or break the line. */
juce::String shownName (const ImportLogRow& row)
{
    return importLineText (row.name);
}

juce::String shownStatus (const ImportLogRow& row)
{
    return importLineText (logRowStatusText (row));
}

// Two lines at most, even for a name that would need three; the painting then has to fit it into
// those two.
int nameLines (const ImportLogRow& row, int width)
{
    return uiFont (12.0f, false).getStringWidthFloat (shownName (row)) > (float) width ? 2 : 1;
}
} // namespace

// The known details are translated here at display time, and others pass through as they are. A
// read row with a duration appends the seconds, so a detail followed by 2500 ms ends in 2.5 s;
// without a detail the separating space is dropped too. Skipped rows with no detail read
// "unchanged".
juce::String logRowStatusText (const ImportLogRow& row)
{
    switch (row.status)
    {
    case ImportLogRow::reading:
        return TRANS ("reading");
    case ImportLogRow::read:
        if (row.hasDuration)
            return row.detail + (row.detail.isNotEmpty() ? " " : "") +
                   TRANS ("SECONDS s").replace ("SECONDS", interfaceFixedText (row.duration / 1000.0, 1));
        return row.detail == putBack ? TRANS (putBack) : row.detail;
    case ImportLogRow::skipped:
        if (row.detail == putBack)
            return TRANS (putBack);
        if (row.detail == removedSkipped)
            return TRANS (removedSkipped);
        return row.detail.isNotEmpty() ? row.detail : TRANS ("unchanged");
    default:
        return row.detail == putBack ? TRANS (putBack) : row.detail;
    }
}

juce::MouseCursor searchCursor()
{
    // Built on the first call and kept, so later calls cost no drawing.
    static const juce::MouseCursor cursor = []
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        const juce::String icon = "<circle cx=\"10.5\" cy=\"10.5\" r=\"6\" stroke-width=\"2.2\"/>"
                                  "<line x1=\"14.9\" y1=\"14.9\" x2=\"18\" y2=\"18\" stroke-width=\"2.2\"/>";
        // Four dark copies, each shifted by 2 pixels, form an outline that keeps the light icon
        // visible on bright ground. The light one has to be drawn last, on top of them.
        for (const auto& shift : {juce::Point<float> (-2, 0), {2, 0}, {0, -2}, {0, 2}})
            drawStrokeIcon (g, icon, juce::Rectangle<float> (48.0f, 48.0f) + shift, juce::Colour (0xff121417));
        drawStrokeIcon (g, icon, {48.0f, 48.0f}, juce::Colour (0xffe6e8ea));
        // The scale of 2 turns the 48 pixel image into a cursor 24 units wide that stays sharp on
        // dense screens.
        return juce::MouseCursor (juce::ScaledImage (image, 2.0), {10, 10});
    }();
    return cursor;
}

ImportLogList::ImportLogList()
{
    setTitle (TRANS ("Reading projects"));
    // The bar's own hiding is switched off because updateScrollBar decides its visibility; it is
    // added hidden until there is something to scroll.
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    addChildComponent (scrollBar);
}

ImportLogList::~ImportLogList()
{
    scrollBar.removeListener (this);
}

bool ImportLogList::hasRevealableFile (const ImportLogRow& row)
{
    return row.status == ImportLogRow::failed && !row.header && row.file != juce::File();
}

// Returns 24 for a plain row. A failed row with a reason adds the wrapped reason, 16 per line of
// the name and 12 of spacing: a reason 28 high under a one-line name gives 56. Wrapping is costly,
// so the result is cached.
int ImportLogList::rowHeight (const ImportListRow& item)
{
    const auto& row = item.row;
    if (!isFailedWithDetail (row))
        return 24;
    const bool revealable = hasRevealableFile (row);
    // Text width: 26 for the figure cell and its gap, and 118 for the button of 110 and its gap of
    // 8. At a usable width of 500 with a button, 356 remain. paintRow uses the same numbers, and
    // both must change together.
    const int a = usableWidth() - (revealable ? 118 : 0) - 26;
    if (a <= 0)
        return 24;
    // The button belongs in the key because it narrows the text. The width does not, which is why
    // measure empties the cache when the width changes.
    const auto key = row.name + "\n" + row.detail + (revealable ? "\n+" : "");
    if (const auto found = heightCache.find (key); found != heightCache.end())
        return found->second;
    const int height =
        (int) std::ceil (wrapped (shownStatus (row), a).getHeight()) + 16 * nameLines (row, a) + 12;
    heightCache[key] = height;
    return height;
}

// Fills tops and heights in step with rows, so one index serves all three. Heights of 24, 56 and
// 24 give tops of 0, 24 and 80.
void ImportLogList::measure()
{
    if (usableWidth() != cacheWidth)
    {
        heightCache.clear();
        cacheWidth = usableWidth();
    }
    tops.clear();
    heights.clear();
    int y = 0;
    for (const auto& row : rows)
    {
        const int h = rowHeight (row);
        tops.push_back (y);
        heights.push_back (h);
        y += h;
    }
}

int ImportLogList::contentHeight() const
{
    return tops.empty() ? 0 : tops.back() + heights.back();
}

void ImportLogList::updateScrollBar()
{
    const int content = contentHeight();
    // The limits go first, since the bar confines its current range to them. They span at least
    // the height of the view, so short content leaves nothing to scroll.
    scrollBar.setRangeLimits (0.0, (double) juce::jmax (getHeight(), content), juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), (double) getHeight(), juce::dontSendNotification);
    scrollBar.setVisible (content > getHeight());
}

// Finds the last row starting at or above y, in content coordinates. With tops of 0, 24 and 80, a
// y of 60 gives row 1. A point below the last row still yields that row, so callers check further;
// -1 means an empty list or a negative y.
int ImportLogList::rowAt (int y) const
{
    int found = -1;
    for (int i = 0; i < (int) tops.size() && tops[(size_t) i] <= y; ++i)
        found = i;
    return found;
}

// Replaces the rows and then goes to the end, to the top, or keeps the row at the upper edge where
// it was.
void ImportLogList::setRows (std::vector<ImportListRow> next, int scrollMode)
{
    // The anchor must be taken before the rows are replaced, while the old tops still apply. At
    // position 30 with a row starting at 24 the offset is 6; if that row now starts at 72, the
    // list moves to 78. The source index identifies the row, as its place in the list may have
    // shifted. If it is gone, the old position is kept.
    const int position = scrollPosition();
    const int anchor = rowAt (position);
    const int anchorSource = anchor >= 0 ? rows[(size_t) anchor].sourceIndex : -1;
    const int anchorOffset = anchor >= 0 ? position - tops[(size_t) anchor] : 0;
    rows = std::move (next);
    measure();
    updateScrollBar();
    int target = position;
    if (scrollMode == followEnd)
        target = contentHeight() - getHeight();
    else if (scrollMode == toTop)
        target = 0;
    else if (anchor >= 0)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].sourceIndex == anchorSource)
            {
                target = tops[i] + anchorOffset;
                break;
            }
    scrollBar.setCurrentRangeStart ((double) juce::jmax (0, target), juce::dontSendNotification);
    repaint();
}

void ImportLogList::setEmptyText (const juce::String& text)
{
    emptyText = text;
    repaint();
}

// In view coordinates, right-aligned, and shared by painting and clicking so that the visible
// button and its active area coincide. Empty for a bad index or a row without a file to reveal.
juce::Rectangle<int> ImportLogList::revealButtonBounds (int index) const
{
    if (index < 0 || index >= (int) rows.size() || !hasRevealableFile (rows[(size_t) index].row) ||
        heights[(size_t) index] <= 0 || usableWidth() <= 0)
        return {};
    const int w = juce::jmin (usableWidth(), 110);
    return {usableWidth() - w, tops[(size_t) index] - scrollPosition() + 3, w, 18};
}

void ImportLogList::mouseUp (const juce::MouseEvent& e)
{
    const int index = rowAt (e.y + scrollPosition());
    if (index >= 0 && revealButtonBounds (index).contains (e.getPosition()) && onShowInExplorer)
        onShowInExplorer (rows[(size_t) index].row.file);
}

void ImportLogList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!scrollBar.isVisible())
        return;
    // A positive delta moves towards the top: 0.5 scrolls up by 112 pixels. The bounds stop it at
    // both ends.
    const double next = juce::jlimit (0.0, (double) juce::jmax (0, contentHeight() - getHeight()),
                                      scrollBar.getCurrentRangeStart() - wheel.deltaY * 224.0);
    scrollBar.setCurrentRangeStart (next, juce::sendNotificationAsync);
}

void ImportLogList::resized()
{
    scrollBar.setBounds (getWidth() - juce::jmin (getWidth(), 8), 0, juce::jmin (getWidth(), 8), getHeight());
    // A new width can change the wrapping and so the heights, which the scroll bar then needs for
    // its range.
    measure();
    updateScrollBar();
}

void ImportLogList::paint (juce::Graphics& g)
{
    if (rows.empty())
    {
        if (emptyText.isNotEmpty())
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (0xff8b9099));
            g.drawText (emptyText, 26, 0, juce::jmax (0, getWidth() - 34), 24, juce::Justification::centredLeft, true);
        }
        return;
    }
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const int top = tops[(size_t) i] - scrollPosition();
        // Tops ascend, so the first row below the view ends the loop; rows wholly above it are
        // skipped.
        if (top >= getHeight())
            break;
        if (top + heights[(size_t) i] > 0)
            paintRow (g, i);
    }
}

void ImportLogList::paintRow (juce::Graphics& g, int index)
{
    const auto& row = rows[(size_t) index].row;
    juce::Rectangle<int> area (0, tops[(size_t) index] - scrollPosition(), usableWidth(), heights[(size_t) index]);
    if (row.header)
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        g.drawText (shownName (row), area, juce::Justification::centredLeft, true);
        return;
    }
    const int cell = juce::jmin (area.getWidth(), 18);
    const float fx = (float) area.getX() + (cell - 9) / 2.0f;
    const float fy = (float) area.getY() + 7.0f;
    switch (row.status)
    {
    case ImportLogRow::reading:
        g.setColour (juce::Colour (0xffff8c00));
        g.fillEllipse (fx + 1.0f, fy + 1.0f, 7.0f, 7.0f);
        break;
    case ImportLogRow::read:
    {
        juce::Path tick;
        tick.startNewSubPath (fx, fy + 4.5f);
        tick.lineTo (fx + 3.5f, fy + 9.0f);
        tick.lineTo (fx + 9.0f, fy);
        g.setColour (juce::Colour (0xff4caf50));
        g.strokePath (tick, juce::PathStrokeType (1.6f));
        break;
    }
    case ImportLogRow::skipped:
        g.setColour (juce::Colour (0xff6a7078));
        g.fillRect (fx, fy + 4.0f, 9.0f, 1.0f);
        break;
    default:
    {
        g.setColour (juce::Colour (0xffe04040));
        g.drawLine (fx, fy, fx + 9.0f, fy + 9.0f, 1.6f);
        g.drawLine (fx + 9.0f, fy, fx, fy + 9.0f, 1.6f);
        break;
    }
    }
    auto text = area.withTrimmedLeft (cell + 8);
    if (hasRevealableFile (row))
    {
        const auto button = revealButtonBounds (index);
        g.setColour (juce::Colour (0xff1a1d21));
        g.fillRoundedRectangle (button.toFloat(), 3.0f);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xffe6e8ea));
        g.drawText (revealInFileBrowserLabel(), button, juce::Justification::centred, true);
        text.removeFromRight (juce::jmin (text.getWidth(), 118));
    }
    const auto status = shownStatus (row);
    const auto name = shownName (row);
    // A height of 24 here means rowHeight found no width left for wrapping, and the row is then
    // drawn on one line like the others.
    if (isFailedWithDetail (row) && heights[(size_t) index] > 24)
    {
        const int a = usableWidth() - (hasRevealableFile (row) ? 118 : 0) - 26;
        const int lines = nameLines (row, a);
        g.setFont (uiFont (12.0f, false));
        g.setColour (juce::Colour (0xff8b9099));
        g.drawFittedText (name, {text.getX(), area.getY() + 4, text.getWidth(), 16 * lines},
                          juce::Justification::topLeft, lines, 1.0f);
        // The reason starts 2 pixels under the name: 22 below the row's top for one line, 38 for
        // two. Together with the 4 above the name, this leaves 6 of the 12 spare pixels at the
        // bottom.
        const int y = area.getY() + 4 + 16 * lines + 2;
        wrapped (status, a).draw (g, juce::Rectangle<int> (text.getX(), y, a, area.getBottom() - y).toFloat());
        return;
    }
    // The status takes 200 pixels at most, so a long detail cannot push the name out of a wide
    // row; the name gets the rest after a gap of 8.
    const int statusWidth = juce::jmin ((int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (status)) + 2, 200);
    g.setFont (uiFont (12.0f, false));
    g.setColour (juce::Colour (row.status == ImportLogRow::failed ? 0xffe04040 : 0xff8b9099));
    g.drawText (status, text.removeFromRight (juce::jmin (statusWidth, text.getWidth())), juce::Justification::centredRight,
                true);
    text.removeFromRight (juce::jmin (8, text.getWidth()));
    g.setColour (juce::Colour (row.status == ImportLogRow::read ? 0xffe6e8ea : 0xff8b9099));
    g.drawText (name, text, juce::Justification::centredLeft, true);
}
} // namespace sarnik
