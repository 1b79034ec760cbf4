/*
 * Draws a list of rows under a fixed heading band and handles clicks and wheel scrolling itself,
 * without child components. Everything is placed from the row height and the scroll offset:
 * rowArea turns a row into a position, and mouseDown reverses the same sum. New rows go in through
 * setRows, which also drops the selection and returns to the top. A click selects its row first
 * and then tells the owner.
 */
#include "UI/Views/ProjectDetail/DetailRowsPage.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t panel = 0xff1e2125;
constexpr std::uint32_t missingRed = 0xffe0524a;
} // namespace

void DetailRowsPage::setColumns (juce::StringArray newTitles, juce::Array<int> newWidths)
{
    titles = std::move (newTitles);
    widths = std::move (newWidths);
    repaint();
}

void DetailRowsPage::setRows (std::vector<Row> rows, const juce::String& emptyText)
{
    shown = std::move (rows);
    empty = emptyText;
    selected = -1;
    scrollY = 0;
    repaint();
}

// Any index outside the rows, including every index while there are none, becomes -1, which means
// no selection. The owner's callback is not run from here.
void DetailRowsPage::setSelectedRow (int row)
{
    selected = row >= 0 && row < (int) shown.size() ? row : -1;
    repaint();
}

juce::Rectangle<int> DetailRowsPage::rowArea (int row) const
{
    // The first row starts one row height down, below the heading. Row 3 with a scroll of 10 lies
    // at 28 + 84 - 10 = 102.
    return {0, rowHeight + row * rowHeight - scrollY, getWidth(), rowHeight};
}

void DetailRowsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    g.setColour (juce::Colour (panel));
    g.fillRect (0, 0, getWidth(), rowHeight);
    g.setFont (uiFont (11.0f, true));
    g.setColour (juce::Colour (palette::textDim));
    int x = 8;
    for (int c = 0; c < titles.size(); ++c)
    {
        g.drawText (titles[c], x, 0, widths[c] - 8, rowHeight, juce::Justification::centredLeft, true);
        x += widths[c];
    }
    g.saveState();
    // Without this clip, a row scrolled halfway under the heading would paint over it, since the
    // heading is drawn first.
    g.reduceClipRegion (0, rowHeight, getWidth(), getHeight() - rowHeight);
    for (int r = 0; r < (int) shown.size(); ++r)
    {
        const auto area = rowArea (r);
        if (area.getBottom() < rowHeight || area.getY() > getHeight())
            continue;
        const auto& row = shown[(size_t) r];
        if (r == selected)
        {
            g.setColour (juce::Colour (0xff2b3a4d));
            g.fillRect (area);
        }
        if (row.warn)
        {
            g.setColour (juce::Colour (missingRed));
            g.fillRect (area.getX(), area.getY() + 4, 3, area.getHeight() - 8);
        }
        g.setFont (uiFont (12.0f, false));
        x = 8;
        for (int c = 0; c < row.cells.size() && c < widths.size(); ++c)
        {
            // A warning colours only the row's last cell red; its other cells still follow the dim
            // flag.
            g.setColour (juce::Colour (
                row.warn && c + 1 == row.cells.size() ? missingRed : (row.dim ? palette::textDim : palette::text)));
            g.drawText (row.cells[c], x, area.getY(), widths[c] - 8, rowHeight, juce::Justification::centredLeft, true);
            x += widths[c];
        }
        g.setColour (juce::Colour (palette::line));
        g.drawHorizontalLine (area.getBottom() - 1, 0.0f, (float) getWidth());
    }
    g.restoreState();
    if (shown.empty())
    {
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (13.0f, false));
        g.drawText (empty, getLocalBounds().withTrimmedTop (rowHeight), juce::Justification::centred);
    }
}

void DetailRowsPage::mouseDown (const juce::MouseEvent& event)
{
    if (event.y < rowHeight)
        return;
    const int row = (event.y + scrollY - rowHeight) / rowHeight;
    if (row < 0 || row >= (int) shown.size())
        return;
    setSelectedRow (row);
    if (onRowClicked)
        onRowClicked (row);
}

void DetailRowsPage::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int content = (int) shown.size() * rowHeight;
    // The scroll ends when the last row reaches the bottom edge. Ten rows are 280 px; a page 200
    // px high shows 172 of them, so the limit is 108. Rows that fit give 0.
    const int maxY = std::max (0, content - (getHeight() - rowHeight));
    scrollY = std::clamp (scrollY - (int) std::lround (wheel.deltaY * 3.0f * rowHeight), 0, maxY);
    repaint();
}

} // namespace sarnik
