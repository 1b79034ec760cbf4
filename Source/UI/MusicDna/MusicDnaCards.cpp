/*
 * Draws a chart of one list, as rows, stacked columns or a plugin matrix, and a grid of selectable
 * cards under group headings. Both components keep the data last handed to them and work out
 * positions afresh from the current width, so a resize leaves no stale geometry. In the grid, card
 * painting, hit testing, tooltips and the preferred height share one layout function, so a click
 * lands on the card drawn there. The chart's height is a sum of strips cut from the top, so a
 * strip changed in painting must change in the height function too.
 */
#include "UI/MusicDna/MusicDnaCards.h"

#include "App/Shell/Workstations.h"
#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour orange {0xffff8c00};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour soft {0xffb4b9c0};
const juce::Colour dim {0xff8b9099};
const juce::Colour faint {0xff6a7078};
const juce::Colour grey {0xff7a8494};

/** Takes min(n, what is left) from the top of area. */
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    // Asking for more than is left gives the rest, so in a component too low for its data the
    // later strips come out empty instead of running past the bottom.
    return area.removeFromTop (std::min (n, area.getHeight()));
}

// Width of the text on one unbroken line. The checks for what fits must pass the same size and
// weight as the painting, or text is cut where it was judged to fit.
float textWidth (const juce::String& text, float height, bool bold)
{
    return uiFont (height, bold).getStringWidthFloat (text);
}

/** A card without a long detail line. */
constexpr int cardHeight = 73;

/** The detail line wrapped at the width of a card's content. */
juce::TextLayout detailLayout (const juce::String& text, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, fontForText (uiFont (11.0f, false), text), soft);
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) std::max (1, width));
    return layout;
}
} // namespace

// A DAW key wins over the highlight, so a highlighted DAW row still shows its DAW's colour.
juce::Colour dnaBarColour (const DnaListRow& row)
{
    if (row.dawKey.isNotEmpty())
    {
        const auto argb = dawColour (row.dawKey);
        // A colour with zero alpha would paint an invisible bar, so dim stands in for it.
        return (argb >> 24) == 0 ? dim : juce::Colour (argb);
    }
    return row.highlight ? orange : grey;
}

juce::Colour dnaTrendColour (DnaTrendState state)
{
    switch (state)
    {
        case 1: return soft;
        case 2: return orange;
        case 3: return juce::Colour (0xffecd23c);
        default: return faint;
    }
}

// ---------------------------------------------------------------------------

void MusicDnaBarsView::setData (DnaListSection data)
{
    // Only repaints. The new data may need another height, which the owner has to ask for and set.
    chart = std::move (data);
    repaint();
}

// The width is ignored because no text here adds lines: each has a fixed strip. The tail is 26 px
// for the title and 40 for the intro, plus 30 for a note, hence 66 or 96.
int MusicDnaBarsView::preferredHeight (int) const
{
    const int tail = chart.note.isNotEmpty() ? 96 : 66;
    if (! chart.pluginGroups.empty())
    {
        // One line for the period header, then one for each section name and each item: sections
        // of 3 and 4 items give 1 + 4 + 5 = 10 lines, so 200 px.
        int lines = 1;
        for (const auto& section : chart.pluginGroups)
            lines += (int) section.items.size() + 1;
        return 20 * lines + tail;
    }
    // The 162 px are the 150 of the stacked columns and the 12 px gap below them, as paint takes
    // them.
    return 20 * (int) chart.rows.size() + (chart.periodColumns.empty() ? 0 : 162) + tail;
}

void MusicDnaBarsView::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setFont (uiFont (15.0f, true));
    g.setColour (bright);
    g.drawText (chart.title, take (area, 26), juce::Justification::centredLeft, true);
    g.setFont (uiFont (14.0f, false));
    g.setColour (soft);
    g.drawFittedText (chart.intro, take (area, 40), juce::Justification::centredLeft, 2);
    // Plugin groups replace the other two forms: with them present, rows and period columns are
    // not drawn, and preferredHeight leaves them out as well.
    if (chart.pluginGroups.empty())
    {
        if (! chart.periodColumns.empty())
        {
            paintColumns (g, take (area, 150));
            take (area, 12);
        }
        paintRows (g, take (area, 20 * (int) chart.rows.size()));
    }
    else
    {
        // Splits a row into a label of up to 180 px, one cell for each period and 45 px at the
        // right for the count. At 600 px with 5 periods, 600 - 180 - 45 leaves 375, so each cell
        // is 75 wide. The cap of 100 keeps a few periods from spreading over a wide row.
        const auto cells = [] (juce::Rectangle<int> row, size_t count) {
            const int labelWidth = std::min (row.getWidth(), 180);
            const int rest = row.getWidth() - labelWidth;
            const int remains = rest - std::min (rest, 45);
            const int cw = std::min (100, remains / std::max (1, (int) count));
            std::vector<juce::Rectangle<int>> list;
            int x = row.getX() + labelWidth, left = remains;
            for (size_t k = 0; k < count; ++k)
            {
                const int w = std::max (0, std::min (left, cw));
                list.emplace_back (x, row.getY(), w, 20);
                x += w;
                left -= w;
            }
            return list;
        };
        auto header = take (area, 20);
        g.setFont (uiFont (11.0f, false));
        g.setColour (dim);
        // Header and item cells are computed separately, from the number of labels here and of
        // values below. The columns line up because both counts are meant to be the same.
        const auto headerCells = cells (header, (size_t) chart.periodLabels.size());
        for (size_t k = 0; k < headerCells.size(); ++k)
            g.drawText (chart.periodLabels[(int) k], headerCells[k], juce::Justification::centred, true);
        for (const auto& section : chart.pluginGroups)
        {
            auto nameRow = take (area, 20);
            g.setFont (uiFont (11.0f, true));
            g.setColour (dim);
            g.drawText (section.name, nameRow, juce::Justification::centredLeft, true);
            // Compares with the translated heading, so the section's name must come from the same
            // translation for its bars to turn grey.
            const bool grey_ = section.name == TRANS ("DAW devices");
            for (const auto& item : section.items)
            {
                auto row = take (area, 20);
                g.setFont (uiFont (12.0f, false));
                g.setColour (soft);
                g.drawText (item.name, row.withWidth (std::min (row.getWidth(), 180)), juce::Justification::centredLeft,
                            true);
                const auto itemCells = cells (row, item.perPeriod.size());
                for (size_t k = 0; k < itemCells.size(); ++k)
                {
                    const auto cell = itemCells[k];
                    const juce::Rectangle<float> back ((float) cell.getX() + 3.0f, (float) row.getY() + 3.0f,
                                                       (float) std::max (0, cell.getWidth() - 6), 14.0f);
                    g.setColour (grey.withAlpha (0.35f));
                    g.fillRect (back);
                    // The bar is the period's share of the item's count, scaled to the 14 px box:
                    // 3 of 7 gives 6 px. Taking at least 1 as the divisor covers a count of zero,
                    // and a share under one pixel draws no bar.
                    double q = 14.0 * item.perPeriod[k] / std::max (item.count, 1.0);
                    const int bar = q < 1.0 ? 0 : (int) q;
                    if (bar > 0)
                    {
                        g.setColour (grey_ ? grey : orange);
                        g.fillRect (back.withTop (back.getBottom() - (float) bar));
                    }
                }
                g.setFont (uiFont (12.0f, false));
                g.setColour (dim);
                g.drawText (item.countText, row.removeFromRight (std::min (45, row.getWidth())),
                            juce::Justification::centredRight, true);
            }
        }
    }
    if (chart.note.isNotEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (dim);
        g.drawFittedText (chart.note, take (area, 30), juce::Justification::centredLeft, 2);
    }
}

void MusicDnaBarsView::paintColumns (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const int n = (int) chart.periodColumns.size();
    // n columns have n - 1 gaps of 16 px, hence the 16 added back. At 600 px, 5 columns get (600 -
    // 80 + 16) / 5 = 107 px, while 3 would get 189 and stop at 140.
    const int cw = std::min (140, (area.getWidth() - 16 * n + 16) / std::max (1, n));
    // The lowest 18 px are kept for the period label, which starts 3 px under the columns and is
    // 14 high.
    const int ch = std::max (0, area.getHeight() - 18);
    for (int j = 0; j < n; ++j)
    {
        const auto& column = chart.periodColumns[(size_t) j];
        const int left = area.getX() + j * (cw + 16);
        double total = 0.0;
        for (const auto& row : column.segments)
            total += row.value;
        // A period without values skips the division by its total and shows just its label.
        if (total > 0.0)
        {
            float bottom = (float) (area.getY() + ch);
            for (const auto& row : column.segments)
            {
                // Each segment takes its share of the full column height, so columns compare
                // proportions and not totals. The first segment lies at the bottom.
                const float s = (float) (row.value / total) * (float) ch;
                bottom -= s;
                g.setColour (dnaBarColour (row));
                // Half a pixel off each end leaves a 1 px gap between neighbours; a segment
                // thinner than that gets height 0, not a negative one.
                g.fillRect (juce::Rectangle<float> ((float) left, bottom + 0.5f, (float) cw, std::max (0.0f, s - 1.0f)));
            }
        }
        g.setFont (uiFont (11.0f, false));
        g.setColour (dim);
        g.drawText (column.periodLabel, left, area.getY() + ch + 3, cw, 14, juce::Justification::centred, true);
    }
}

void MusicDnaBarsView::paintRows (juce::Graphics& g, juce::Rectangle<int> area) const
{
    double largest = 0.0;
    for (const auto& row : chart.rows)
        largest = std::max (largest, row.value);
    g.setFont (uiFont (12.0f, false));
    const int labelWidth = std::min (area.getWidth(), 220);
    const int rest = area.getWidth() - labelWidth;
    // Leaves 80 px right of the bars for the value text but keeps the track at 40 px or more while
    // there is room. At 600 px the rest is 380 and the track 300; at 300 px the rest is 80 and the
    // track 40.
    const int track = std::min (rest, std::max (40, rest - 80));
    for (const auto& row : chart.rows)
    {
        const auto r = take (area, 20);
        g.setColour (soft);
        g.drawText (row.label, r.withWidth (labelWidth), juce::Justification::centredLeft, true);
        // The largest row fills the track and the others are measured against it. When no value is
        // above zero all bars have length 0, which also avoids dividing by zero.
        const float length = largest > 0.0 ? (float) (row.value / largest) * (float) track : 0.0f;
        g.setColour (dnaBarColour (row));
        g.fillRoundedRectangle ((float) (r.getX() + labelWidth), (float) (r.getY() + r.getHeight() / 2 - 5), length,
                                10.0f, 2.0f);
        const int textX = r.getX() + labelWidth + track + 8;
        g.setColour (dim);
        g.drawText (row.valueText, textX, r.getY(), std::max (0, r.getRight() - textX), r.getHeight(),
                    juce::Justification::centredLeft, true);
    }
}

// ---------------------------------------------------------------------------

int MusicDnaCards::columnsFor (int width)
{
    return width >= 1100 ? 5 : width >= 560 ? 3 : 2;
}

// The hover index belongs to the old list, so it is dropped until the mouse moves again. A
// selection past the new end falls back to the first card, or to -1 without cards; one still in
// range stays, even if another card now has that index.
void MusicDnaCards::setCards (std::vector<DnaCard> list, juce::StringArray names)
{
    cards = std::move (list);
    groups = std::move (names);
    hovered = -1;
    if (selected >= (int) cards.size())
        selected = cards.empty() ? -1 : 0;
    repaint();
}

// Does not call onCardSelected, so an owner can set the selection from its own handler without a
// loop. The index is stored unchecked; one without a card just highlights nothing.
void MusicDnaCards::setSelected (int index)
{
    selected = index;
    repaint();
}

// Returns one rectangle for each card, in the order of the cards and not of the groups, so an
// index works for both lists. A group is an index into the headings, each of which takes 24 px
// above its cards.
std::vector<juce::Rectangle<int>> MusicDnaCards::layoutCards (int width) const
{
    std::vector<juce::Rectangle<int>> areas (cards.size());
    const int columns = columnsFor (width);
    // The gaps of 10 px lie between cards only: 600 px holds 3 columns, so (600 - 30 + 10) / 3 =
    // 193 px a card.
    const int cardWidth = (width - 10 * columns + 10) / columns;
    int y = 0;
    for (int group = 0; group < groups.size(); ++group)
    {
        y += 24;
        // A row is as high as its card with the longest detail line.
        std::vector<size_t> row;
        // Works on y and row by reference: it places the collected cards side by side, moves y
        // below them and empties the row for the next.
        const auto placeRow = [&]
        {
            int height = cardHeight;
            for (const auto i : row)
                height = std::max (height, cardHeight + wrappedDetailHeight (cards[i].detailLine, cardWidth));
            for (size_t k = 0; k < row.size(); ++k)
                areas[row[k]] = {(cardWidth + 10) * (int) k, y, cardWidth, height};
            y += height + 10;
            row.clear();
        };
        for (size_t i = 0; i < cards.size(); ++i)
        {
            // Cards of other groups are passed over here; one whose group has no heading is never
            // placed and keeps its empty rectangle, which painting and hit testing skip.
            if ((int) cards[i].group != group)
                continue;
            row.push_back (i);
            if ((int) row.size() == columns)
                placeRow();
        }
        placeRow();
    }
    return areas;
}

int MusicDnaCards::wrappedDetailHeight (const juce::String& detail, int cardWidth)
{
    if (detail.isEmpty())
        return 0;
    const juce::Rectangle<int> card (0, 0, cardWidth, cardHeight);
    // Compares with the narrow room beside "Details", while the wrapped text below gets the full
    // content width, since it stands on lines of its own.
    if (textWidth (detail, 11.0f, false) <= (float) detailArea (card).getWidth())
        return 0;
    // Rounded up with 2 px to spare: a layout 26.4 px high adds 29 px to the card.
    return (int) std::ceil (detailLayout (detail, card.reduced (10, 8).getWidth()).getHeight()) + 2;
}

int MusicDnaCards::preferredHeight (int width) const
{
    int bottom = 0;
    for (const auto& r : layoutCards (width))
        bottom = std::max (bottom, r.getBottom());
    return bottom;
}

// Lays the cards out for the current width on each call, so it needs no earlier paint. Returns -1
// in gaps and over headings.
int MusicDnaCards::cardAt (juce::Point<int> p) const
{
    const auto areas = layoutCards (getWidth());
    for (size_t i = 0; i < areas.size(); ++i)
        if (! areas[i].isEmpty() && areas[i].contains (p))
            return (int) i;
    return -1;
}

// The bottom 16 px of the content less the "Details" link and 8 px of air. The link is measured in
// bold at 11, as paintCard draws it; if one changes alone, text runs into the link.
juce::Rectangle<int> MusicDnaCards::detailArea (juce::Rectangle<int> r)
{
    auto content = r.reduced (10, 8);
    content.setSize (std::max (0, content.getWidth()), std::max (0, content.getHeight()));
    auto bottom = content.removeFromBottom (std::min (16, content.getHeight()));
    const int linkWidth = (int) std::ceil (textWidth (TRANS ("Details") + " \xe2\x80\xba", 11.0f, true));
    return bottom.withTrimmedRight (std::min (bottom.getWidth(), linkWidth + 8));
}

void MusicDnaCards::paint (juce::Graphics& g)
{
    const auto areas = layoutCards (getWidth());
    g.setFont (uiFont (11.0f, true));
    g.setColour (dim);
    int y = 0;
    for (int group = 0; group < groups.size(); ++group)
    {
        g.setColour (dim);
        g.setFont (uiFont (11.0f, true));
        g.drawText (upperCaseText (groups[group]), 0, y, getWidth(), 18, juce::Justification::bottomLeft, true);
        y += 24;
        for (size_t i = 0; i < cards.size(); ++i)
            if ((int) cards[i].group == group)
                y = std::max (y, areas[i].getBottom());
        y += 10;
    }
    for (size_t i = 0; i < cards.size(); ++i)
        if (! areas[i].isEmpty())
            paintCard (g, areas[i], cards[i], (int) i == hovered, (int) i == selected);
}

void MusicDnaCards::paintCard (juce::Graphics& g, juce::Rectangle<int> r, const DnaCard& card, bool hover,
                               bool chosen) const
{
    const auto base = juce::Colour (0xff212429);
    g.setColour (hover ? base.brighter (0.12f) : base);
    g.fillRoundedRectangle (r.toFloat(), 6.0f);
    // The outline is centred on its path, so the path is moved in by half the line width to keep
    // the whole stroke inside the card.
    const float line = chosen ? 2.0f : 1.0f;
    g.setColour (chosen ? orange : juce::Colour (0xff333840));
    g.drawRoundedRectangle (r.toFloat().reduced (line / 2.0f), 6.0f, line);

    // The strips make up cardHeight: 8 px of padding, 16 for the title, 25 for the value, 16 for
    // the bottom line and 8 again, 73 in all. Height added for a wrapped detail line thus opens
    // between value and bottom line.
    auto content = r.reduced (10, 8);
    auto header = content.removeFromTop (std::min (16, content.getHeight()));
    g.setFont (uiFont (11.0f, true));
    if (card.trendWord.isNotEmpty())
    {
        // The trend word is cut from the header first, so a long title is shortened and the word
        // is not.
        const int w = std::min (header.getWidth(), (int) std::ceil (textWidth (card.trendWord, 11.0f, true)) + 2);
        g.setColour (dnaTrendColour (card.trendState));
        g.drawText (card.trendWord, header.removeFromRight (w), juce::Justification::centredRight, true);
    }
    g.setColour (dim);
    g.drawText (card.title, header, juce::Justification::centredLeft, true);
    auto valueLine = content.removeFromTop (std::min (25, content.getHeight()));
    g.setFont (uiFont (17.0f, true));
    g.setColour (bright);
    g.drawText (card.value, valueLine, juce::Justification::centredLeft, true);
    auto bottom = content.removeFromBottom (std::min (16, content.getHeight()));
    g.setFont (uiFont (11.0f, true));
    g.setColour (hover ? orange : faint);
    g.drawText (TRANS ("Details") + " \xe2\x80\xba", bottom, juce::Justification::centredRight, true);
    // A detail line too long for the room beside "Details" gets the lines under the value.
    if (wrappedDetailHeight (card.detailLine, r.getWidth()) > 0)
    {
        detailLayout (card.detailLine, content.getWidth()).draw (g, content.toFloat());
        return;
    }
    g.setFont (uiFont (11.0f, false));
    g.setColour (soft);
    g.drawText (card.detailLine, detailArea (r), juce::Justification::centredLeft, true);
}

void MusicDnaCards::mouseMove (const juce::MouseEvent& event)
{
    const int now = cardAt (event.getPosition());
    setMouseCursor (now >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints on a change of card only, not on each mouse move.
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void MusicDnaCards::mouseExit (const juce::MouseEvent&)
{
    // No move event reports a position outside the component, so the highlight has to be cleared
    // here.
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

// Selects on release, by the release position. Index and repaint come before the callback, so a
// handler that reads the selection sees the new one, and a click on the selected card reports
// again.
void MusicDnaCards::mouseUp (const juce::MouseEvent& event)
{
    const int index = cardAt (event.getPosition());
    if (index < 0)
        return;
    selected = index;
    repaint();
    if (onCardSelected)
        onCardSelected (index);
}

juce::String MusicDnaCards::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String MusicDnaCards::tooltipAt (juce::Point<int> p) const
{
    const int index = cardAt (p);
    if (index < 0)
        return {};
    // Each text the card cuts, whole: its title, its value (a long plugin name) and its detail line.
    const auto& card = cards[(size_t) index];
    const auto box = layoutCards (getWidth())[(size_t) index];
    const auto content = box.reduced (10, 8);
    // The same width paintCard cuts off for the trend word, 2 px included; the title has only what
    // is left of the content width.
    const float word = card.trendWord.isEmpty() ? 0.0f : std::ceil (textWidth (card.trendWord, 11.0f, true)) + 2.0f;
    juce::StringArray cut;
    if (textWidth (card.title, 11.0f, true) > (float) content.getWidth() - word)
        cut.add (card.title);
    if (textWidth (card.value, 17.0f, true) > (float) content.getWidth())
        cut.add (card.value);
    if (textWidth (card.detailLine, 11.0f, false) > (float) detailArea (box).getWidth())
        cut.add (card.detailLine);
    return cut.joinIntoString ("\n");
}
} // namespace sarnik
