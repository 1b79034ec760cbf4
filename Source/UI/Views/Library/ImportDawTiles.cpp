/*
 * Shows the supported workstation formats as a grid of five columns, with a count or a support
 * level on the tiles. The setters for counts and compact mode run rebuildOrder, which fills slot,
 * the grid position of each format, and libraryCount, the number of formats with projects.
 * tileBounds derives a rectangle from these two and the current size, and the hit test, tooltip
 * and painting go through it. Public indexes are those of the format table, not grid positions.
 */
#include "UI/Views/Library/ImportDawTiles.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
juce::String dawTileName (const DawFormatSupport& entry)
{
    // This name skips the translation, so an entry for the ordinary word cannot replace it.
    return entry.key == "reason" ? entry.name : juce::translate (entry.name);
}

ImportDawTiles::ImportDawTiles()
{
    rebuildOrder();
}

// No value and an empty map differ: without a value tiles show their support level, while with a
// map a compact tile shows "0" for a format not in it.
void ImportDawTiles::setCounts (std::optional<std::map<juce::String, int>> next)
{
    if (next == counts)
        return;
    counts = std::move (next);
    rebuildOrder();
    repaint();
}

void ImportDawTiles::setCompact (bool on)
{
    compact = on;
    rebuildOrder();
    repaint();
}

// This switch also governs the hover highlight: while it is off, mouseMove keeps hovered at -1.
void ImportDawTiles::setTooltipsOn (bool on)
{
    tooltipsOn = on;
    hovered = -1;
    repaint();
}

void ImportDawTiles::rebuildOrder()
{
    std::array<int, dawFormatCount> order{};
    for (int i = 0; i < dawFormatCount; ++i)
        order[(size_t) i] = i;
    // Compact mode keeps the table's order and leaves this at 0, so tileBounds lays out one
    // undivided block.
    libraryCount = 0;
    if (!compact)
    {
        for (int i = 1; i < dawFormatCount; ++i)
        {
            const int item = order[(size_t) i];
            int j = i - 1;
            // An insertion sort by falling count; the strict comparison leaves equal counts in
            // table order. Counts 0, 3, 3, 5 give the order 3, 1, 2, 0 and a libraryCount of 3, so
            // the formats with projects fill exactly the first positions, which tileBounds relies
            // on.
            while (j >= 0 && countFor (order[(size_t) j]) < countFor (item))
            {
                order[(size_t) j + 1] = order[(size_t) j];
                --j;
            }
            order[(size_t) j + 1] = item;
        }
        for (int i = 0; i < dawFormatCount; ++i)
            libraryCount += countFor (i) > 0 ? 1 : 0;
    }
    // Turns the order around: order leads from position to format, slot from format to position.
    for (int position = 0; position < dawFormatCount; ++position)
        slot[(size_t) order[(size_t) position]] = position;
    hovered = -1;
}

int ImportDawTiles::blockHeight (int h) const
{
    const int b = libraryCount;
    // The two groups fill their rows separately. With b = 7 there are 23 / 5 = 4 rows below and 11
    // / 5 = 2 above; at h = 26 that is 6 * 28 - 2 = 166, as no gap follows the last row, and 186
    // with the heading.
    const int rows = (30 - b) / 5 + (b + 4) / 5;
    int height = rows * (h + 2) - 2;
    if (isSplit())
        height += h < 26 ? 14 : 20;
    return height;
}

int ImportDawTiles::countFor (int index) const
{
    if (!counts)
        return 0;
    const auto found = counts->find (dawFormatSupport()[(size_t) index].key);
    return found != counts->end() ? found->second : 0;
}

juce::String ImportDawTiles::countText (int index) const
{
    if (!counts)
        return {};
    const int count = countFor (index);
    return compact || count > 0 ? juce::String (count) : juce::String();
}

int ImportDawTiles::tileHeight() const
{
    if (compact)
        return 24;
    // Takes the roomy height when the whole block fits the component, otherwise a lower one. The
    // heading shrinks from 20 to 14 along with tiles under 26, so blockHeight, tileBounds and
    // paint must keep the same test.
    return getHeight() >= blockHeight (26) ? 26 : isSplit() ? 20 : 24;
}

juce::Rectangle<int> ImportDawTiles::tileBounds (int index) const
{
    const int h = tileHeight();
    // Five columns share what four gaps of 6 leave: a width of 324 gives columns of 60, placed 66
    // apart.
    const int column = (getWidth() - 24) / 5;
    int p = slot[(size_t) index];
    int offset = 0;
    const int b = libraryCount;
    if (b > 0 && p >= b)
    {
        // Tiles of the second group start over at column 0 below the first group and the heading.
        // With b = 7 and h = 26, position 9 becomes 2 and its y is 20 + 2 * 28 = 76.
        offset = (b == dawFormatCount ? 0 : (h < 26 ? 14 : 20)) + ((b + 4) / 5) * (h + 2);
        p -= b;
    }
    return {(p % 5) * (column + 6), offset + (h + 2) * (p / 5), column, h};
}

int ImportDawTiles::tileAt (juce::Point<int> point) const
{
    for (int i = 0; i < dawFormatCount; ++i)
        if (tileBounds (i).contains (point))
            return i;
    return -1;
}

juce::String ImportDawTiles::tooltipFor (juce::Point<int> point) const
{
    if (!tooltipsOn)
        return {};
    const int index = tileAt (point);
    if (index < 0)
        return {};
    const auto& entry = dawFormatSupport()[(size_t) index];
    juce::StringArray lines;
    lines.add (dawTileName (entry) + " (" + juce::translate (entry.extensions) + ")");
    for (const auto& version : entry.versions)
    {
        // The order has to follow the values of version.level; a value outside 0 to 3 gives an
        // empty word instead of reading past the array.
        static const char* const levels[] = {"Read", "Partly", "Not tested", "Not read"};
        const auto level = version.level >= 0 && version.level < 4 ? juce::translate (levels[version.level]) : juce::String();
        lines.add (level + ": " + juce::translate (version.text));
    }
    if (entry.note.isNotEmpty())
        lines.add (juce::translate (entry.note));
    return lines.joinIntoString ("\n");
}

void ImportDawTiles::mouseMove (const juce::MouseEvent& e)
{
    const int next = tooltipsOn ? tileAt (e.getPosition()) : -1;
    if (next != hovered)
    {
        hovered = next;
        repaint();
    }
}

void ImportDawTiles::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

bool ImportDawTiles::drawsDimmed (int index) const
{
    if (hovered == index)
        return false;
    const auto& entry = dawFormatSupport()[(size_t) index];
    // The second condition applies only once some format has projects, so without counts or in
    // compact mode just the unread formats are dimmed.
    return overallSupportLevel (entry) == DawVersionSupport::notRead || (libraryCount > 0 && countFor (index) == 0);
}

juce::String ImportDawTiles::supportTag (int index) const
{
    // A tile shows either a count or a level, never both.
    if (countText (index).isNotEmpty())
        return {};
    const auto tag = supportTagText (overallSupportLevel (dawFormatSupport()[(size_t) index]));
    return tag.isEmpty() ? tag : juce::translate (tag);
}

namespace
{
/** The tile's text beside its badge. */
juce::Rectangle<int> tileTextArea (juce::Rectangle<int> tile)
{
    // Leaves out the badge column, at most 22 wide, and a gap of 4.
    return tile.withTrimmedLeft (juce::jmin (tile.getWidth(), 22) + 4);
}

juce::Font supportTagFont()
{
    return uiFont (9.0f, false);
}

juce::Font tileNameFont (bool compact)
{
    return uiFont (compact ? 9.0f : 11.0f, false);
}
} // namespace

juce::Rectangle<int> ImportDawTiles::supportTagBounds (int index) const
{
    const auto tag = supportTag (index);
    if (tag.isEmpty())
        return {};
    // Kept off the tile's right edge: in the last column that edge is the grid's.
    auto text = tileTextArea (tileBounds (index)).withTrimmedRight (4);
    // The workstation's name stays whole: the level takes the room beside it and is squeezed
    // into it (a quarter of the text at the least), and the name gives way only after that.
    const int wanted = (int) std::ceil (supportTagFont().getStringWidthFloat (tag)) + 4;
    const auto& entry = dawFormatSupport()[(size_t) index];
    const int name = (int) std::ceil (tileNameFont (compact).getStringWidthFloat (dawTileName (entry)));
    const int beside = text.getWidth() - name - 6;
    // Takes the wanted width if the name leaves it, but at least a quarter and at most three
    // quarters of the text. For a text 100 wide and a tag wanting 50, a name of 60 leaves 34, and
    // a name of 90 leaves 4, which is raised to 25.
    const int width = juce::jmin (wanted, juce::jmax (beside, text.getWidth() / 4), text.getWidth() * 3 / 4);
    return text.removeFromRight (juce::jmax (0, width));
}

void ImportDawTiles::paint (juce::Graphics& g)
{
    const int h = tileHeight();
    if (isSplit())
    {
        // The heading sits right below the rows of the first group, in the space tileBounds leaves
        // for it.
        const int y = ((libraryCount + 4) / 5) * (h + 2);
        const auto also = TRANS ("Also supported");
        const int width = (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (also));
        g.setFont (uiFont (10.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        g.drawText (also, 0, y, juce::jmin (getWidth(), width), h < 26 ? 14 : 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xff333840));
        g.fillRect (width + 8, y + (h < 26 ? 6 : 9), juce::jmax (0, getWidth() - width - 8), 1);
    }
    for (int i = 0; i < dawFormatCount; ++i)
    {
        const auto& entry = dawFormatSupport()[(size_t) i];
        auto r = tileBounds (i);
        const int c = juce::jmin (r.getWidth(), 22);
        const bool dimmed = drawsDimmed (i);
        const auto badge = juce::Rectangle<float> ((float) r.getX() + (c - 20) / 2.0f, (float) r.getY() + (r.getHeight() - 20) / 2.0f,
                                                   20.0f, 20.0f);
        if (dimmed)
        {
            // The layer fades the finished badge as one picture; it must end before the texts are
            // drawn, or they would fade too.
            g.beginTransparencyLayer (0.5f);
            drawDawBadge (g, badge, entry.key, 10.0f);
            g.endTransparencyLayer();
        }
        else
            drawDawBadge (g, badge, entry.key, 10.0f);
        // This area shrinks as the count or level takes its part at the right, so the name is
        // drawn last, in what remains.
        auto text = tileTextArea (r);
        const auto count = countText (i);
        if (count.isNotEmpty())
        {
            const int width = (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (count)) + 4;
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (count == "0" ? 0xff6a7078 : 0xff8b9099));
            g.drawText (count, text.removeFromRight (juce::jmin (width, text.getWidth())), juce::Justification::centredRight,
                        true);
        }
        else if (const auto tag = supportTag (i); tag.isNotEmpty())
        {
            // The level stays readable without hovering; the name gives way first.
            const auto area = supportTagBounds (i);
            g.setFont (supportTagFont());
            g.setColour (juce::Colour (0xff6a7078));
            g.drawFittedText (tag, area, juce::Justification::centredRight, 1);
            text.setRight (area.getX());
        }
        g.setFont (tileNameFont (compact));
        g.setColour (juce::Colour (hovered == i ? 0xffe6e8ea : dimmed ? 0xff6a7078 : compact ? 0xff8b9099 : 0xffb4b9c0));
        g.drawText (dawTileName (entry), text, juce::Justification::centredLeft, true);
    }
}
} // namespace sarnik
