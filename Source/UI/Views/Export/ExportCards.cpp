/*
 * Paints the controls for picking an export target and for showing what it carries over: option
 * cards, a grid of target tiles, a band of features sorted by level, step circles and a badge. The
 * tiles take their geometry from tileBounds, which serves painting, hit testing and tooltips
 * alike, and the feature band builds the same layout for painting and for hovering. Tile ids come
 * from the table behind exportTargets and also index the arrays of enabled flags and reasons.
 * Setters store a value and repaint; clicks reach the owner through callbacks.
 */
#include "UI/Views/Export/ExportCards.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
ExportOptionCard::ExportOptionCard()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ExportOptionCard::setTexts (const juce::String& newTitle, const juce::String& newDescription)
{
    title = newTitle;
    description = newDescription;
    repaint();
}

void ExportOptionCard::setSelected (bool on)
{
    selected = on;
    repaint();
}

void ExportOptionCard::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) std::max (0, w - 1), (float) std::max (0, h - 1));
    g.setColour (juce::Colour (selected ? 0xff2a1f10 : 0xff1a1d21));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (juce::Colour (selected ? 0xffa85c00 : 0xff333840));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);
    const float c = radioTop (h);
    g.setColour (juce::Colour (selected ? 0xffffa12e : 0xff6a7078));
    g.drawEllipse ({ 10.0f, c, 12.0f, 12.0f }, 1.2f);
    if (selected)
    {
        g.setColour (juce::Colour (0xffffa12e));
        g.fillEllipse ({ 13.5f, c + 3.5f, 5.0f, 5.0f });
    }
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (uiFont (13.0f, false));
    // The description starts at 27 and gets h - 33 px, so at 33 or less nothing is left for it.
    // The title then takes the whole height and is centred.
    const bool tall = h > 33;
    g.drawText (title, tall ? juce::Rectangle<int> (28, 6, w - 38, 20) : juce::Rectangle<int> (28, 0, w - 38, h),
                juce::Justification::centredLeft, true);
    if (description.isNotEmpty() && tall)
    {
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (description, { 10, 27, w - 20, h - 33 }, juce::Justification::topLeft, 2);
    }
}

void ExportOptionCard::mouseUp (const juce::MouseEvent& event)
{
    // A press that turned into a drag is no click. The card does not select itself; that is up to
    // whoever handles onClick and calls setSelected.
    if (!event.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

ExportFormatTiles::ExportFormatTiles()
{
    // Tiles can be chosen until setTileEnabled turns them off.
    enabled.fill (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

namespace
{
// Looks the name up by id 0, wherever that row stands in the table. Without such a row the name is
// empty and singleFilesWidth falls back to its minimum.
juce::String firstTargetName()
{
    int count = 0;
    const auto* rows = exportTargets (count);
    for (int i = 0; i < count; ++i)
        if (rows[i].id == 0)
            return TRANS (rows[i].name);
    return {};
}
} // namespace

// Used for measuring as well as for painting. If the two differed, the width found by
// singleFilesWidth would no longer fit the squeezed name of tile 0.
juce::Font ExportFormatTiles::tileNameFont (int id)
{
    auto font = uiFont (13.0f, true);
    if (id == 0)
        font.setHorizontalScale (0.88f);
    return font;
}

// The 54 px added to the name cover the 53 px that tileNameBox takes off, with one to spare. In a
// row of 600 px a wanted 240 is cut to 200. The inner maximum keeps the upper limit from falling
// below 150 in rows under 450 px.
int ExportFormatTiles::singleFilesWidth() const
{
    // The tile takes its name's measured width, within a third of the row.
    const int wanted = (int) std::ceil (tileNameFont (0).getStringWidthFloat (firstTargetName())) + 54;
    return juce::jlimit (150, std::max (150, getWidth() / 3), wanted);
}

juce::Rectangle<float> ExportFormatTiles::tileNameBox (int id) const
{
    const auto box = tileBounds (id).toFloat();
    // 48 px on the left hold the badge and 5 px stay free on the right.
    return { box.getX() + 48.0f, box.getY() + 5.0f, box.getWidth() - 53.0f, 19.0f };
}

juce::Rectangle<int> ExportFormatTiles::tileBounds (int id) const
{
    const int w = getWidth();
    const int single = singleFilesWidth();
    // Five equal columns share what the single tile leaves. The 16 px are four gaps of 2 px plus 8
    // px before the single tile, which also gains the remainder of the division. At width 800 with
    // a single tile of 150, d is 126 and the columns end at 638, 12 px before the tile at 650.
    const int d = (w - 16 - single) / 5;
    if (id == 0)
        return { w - single, 27, single, 54 };
    // Tile 0 has been answered above; ids outside the table get an empty box, which contains no
    // point.
    if (id < 0 || id >= exportTargetCount)
        return {};
    // Ids count from 1 here, five to a row. Id 7 lands in the second column of the second row:
    // with d = 126 at x 128 and y 89. The 27 px on top belong to the captions, and 62 is a tile of
    // 54 plus a gap of 8.
    return { ((id - 1) % 5) * (d + 2), ((id - 1) / 5) * 62 + 27, d, 54 };
}

int ExportFormatTiles::dividerX() const
{
    const int w = getWidth();
    const int single = singleFilesWidth();
    const int d = (w - 16 - single) / 5;
    // The middle between the end of the fifth column, 5 * d + 8, and the start of the single tile,
    // w - single. In the example of tileBounds that is halfway between 638 and 650, at 644.
    return (w + 5 * d + 8 - single) / 2;
}

// The new choice is stored before the callback runs, so a handler that asks for the state sees it.
// Choosing the selected tile again calls back once more.
void ExportFormatTiles::selectTile (int id)
{
    if (!isTileEnabled (id))
        return;
    selected = id;
    repaint();
    if (onTileChosen)
        onTileChosen (id);
}

void ExportFormatTiles::setTileEnabled (int id, bool on, const juce::String& reason)
{
    if (id < 0 || id >= exportTargetCount)
        return;
    // Turning a tile off leaves the selection as it is, even when that tile is the selected one.
    // The reason is shown as a tooltip only while the tile is off.
    enabled[(size_t) id] = on;
    reasons[(size_t) id] = reason;
    repaint();
}

bool ExportFormatTiles::isTileEnabled (int id) const
{
    // The range is tested first, so the -1 that tileAt returns for a miss does not reach the
    // array.
    return id >= 0 && id < exportTargetCount && enabled[(size_t) id];
}

// Captions and the gaps between tiles belong to no tile and give -1.
int ExportFormatTiles::tileAt (juce::Point<int> position) const
{
    for (int id = 0; id < exportTargetCount; ++id)
        if (tileBounds (id).contains (position))
            return id;
    return -1;
}

void ExportFormatTiles::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int m = dividerX();
    g.setColour (juce::Colour (0xff6a7078));
    g.setFont (uiFont (10.0f, true));
    g.drawText (TRANS ("PROJECT FOR ANOTHER DAW"), juce::Rectangle<int> { 0, 2, m - 12, 16 }, juce::Justification::centredLeft, true);
    g.drawText (TRANS ("SINGLE FILES"), juce::Rectangle<int> { w - singleFilesWidth(), 2, singleFilesWidth(), 16 },
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff333840));
    // 81 px reach from the captions to the lower edge of the first row, 27 + 54.
    g.fillRect (m, 0, 1, 81);

    int count = 0;
    const auto* rows = exportTargets (count);
    for (int i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        const auto box = tileBounds (row.id);
        const auto x = (float) box.getX();
        const auto y = (float) box.getY();
        const auto tw = (float) box.getWidth();
        const bool isSelected = row.id == selected;
        // The row's id is used as an index without a test, so ids in the table have to stay below
        // exportTargetCount.
        const bool disabled = !enabled[(size_t) row.id];
        // The layer fades the finished tile as a whole, so overlapping shapes do not shine through
        // each other. It has to be closed under the same condition at the end of the loop body.
        if (disabled)
            g.beginTransparencyLayer (0.4f);
        g.setColour (juce::Colour (isSelected ? 0xff2a1f10 : 0xff121417));
        g.fillRoundedRectangle (box.toFloat(), 5.0f);
        g.setColour (juce::Colour (isSelected ? 0xffff8c00 : 0xff333840));
        g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (0.0f, tw - 1.0f), 53.0f }, 5.0f, 1.0f);

        const juce::Rectangle<float> badge (x + 12.0f, y + 17.0f, 26.0f, 20.0f);
        const juce::Colour accent (exportTargetColour (row));
        juce::Colour text (0xffb4b9c0);
        // These two ids get an outlined badge with light text; the others get a filled one, which
        // needs dark text.
        if (row.id == 0 || row.id == 5)
        {
            g.setColour (row.id == 0 ? juce::Colour (0xff454b56) : accent);
            g.drawRoundedRectangle (badge.reduced (0.5f), 4.0f, 1.0f);
        }
        else
        {
            g.setColour (accent);
            g.fillRoundedRectangle (badge, 4.0f);
            text = juce::Colour (0xff1c1206);
        }
        g.setColour (text);
        g.setFont (uiFont (10.0f, true));
        g.drawText (row.badge, badge, juce::Justification::centred, false);

        g.setColour (juce::Colour (isSelected ? 0xffffa12e : 0xffb4b9c0));
        g.setFont (tileNameFont (row.id));
        g.drawText (TRANS (row.name), tileNameBox (row.id), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (TRANS (row.detail), juce::Rectangle<float> (x + 48.0f, y + 26.0f, tw - 58.0f, 24.0f).toNearestInt(),
                          juce::Justification::topLeft, 2);
        if (disabled)
            g.endTransparencyLayer();
    }
}

void ExportFormatTiles::mouseUp (const juce::MouseEvent& event)
{
    const int id = tileAt (event.getPosition());
    if (id >= 0 && isTileEnabled (id))
        selectTile (id);
}

void ExportFormatTiles::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const bool overFiles = tileBounds (0).contains (p);
    setMouseCursor (overFiles ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

juce::String ExportFormatTiles::getTooltip()
{
    const int id = tileAt (getMouseXYRelative());
    return id >= 0 && !enabled[(size_t) id] ? reasons[(size_t) id] : juce::String();
}

void ExportFeatureBand::setFeatures (std::vector<ExportFeature> newItems)
{
    items = std::move (newItems);
    // The old index refers to the replaced list and could show the tooltip of another feature
    // until the mouse moves again.
    hovered = -1;
    repaint();
}

juce::String ExportFeatureBand::featureLevelName (int level)
{
    static const char* names[] = { "Complete", "Partly", "Not included" };
    // The limit protects the array of names. layoutFeatures has no such limit: an item with a
    // level outside 0..2 matches no line and keeps an empty box.
    return upperCaseText (TRANS (names[juce::jlimit (0, 2, level)]));
}

// Measures the translated names in the font that paint uses for them, so the column follows the
// language.
int ExportFeatureBand::labelColumnWidth()
{
    const auto font = uiFont (10.0f, true);
    float widest = 0.0f;
    for (int level = 0; level < 3; ++level)
        widest = std::max (widest, font.getStringWidthFloat (featureLevelName (level)));
    return (int) std::ceil (widest) + 14;
}

int ExportFeatureBand::singleLinesHeight()
{
    const int lh = (int) std::ceil (uiFont (12.0f, false).getHeight());
    // The height with one line for each of the three levels: the layout's total plus 20 px for the
    // note below it. A line height of 15 gives 6 + 51 + 4 + 20 = 81.
    return 6 + 3 * (lh + 2) + 4 + 20;
}

// Flows the names into lines level by level, like words in a paragraph. The boxes are stored at
// the same indices as the items, whatever order the levels come in, so paint and mouseMove can go
// from one to the other.
ExportFeatureBand::Layout ExportFeatureBand::layoutFeatures (int width) const
{
    Layout layout;
    layout.labelWidth = labelColumnWidth();
    layout.items.resize (items.size());
    // The label of level 0 starts at 26, behind its tick. With the 14 px spare in the label width,
    // 12 px still remain between the widest label and the first name.
    const int s = layout.labelWidth + 24;
    const auto font = uiFont (12.0f, false);
    const int lh = (int) std::ceil (font.getHeight());
    const int separator = (int) std::ceil (font.getStringWidthFloat (", "));
    int y = 6;
    for (int level = 0; level < 3; ++level)
    {
        // A level without items takes no line: an empty "PARTLY" row says nothing.
        if (std::none_of (items.begin(), items.end(), [level] (const ExportFeature& item) { return item.level == level; }))
        {
            // The height of 0 is what paint looks for to skip the label, and y stays put so the
            // next level moves up.
            layout.levels[(size_t) level] = { 0, y, width, 0 };
            continue;
        }
        int lines = 1;
        int line = 0;
        int x = s;
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i].level != level)
                continue;
            const int w = (int) std::ceil (font.getStringWidthFloat (items[i].name));
            // The first name of a line stays there even if it is too wide, as wrapping it would
            // only leave an empty line. With width 300, s = 100, names of 90 and a separator of 6,
            // the second name ends at 286 and fits below 288; the third would start at 292 and
            // wraps.
            if (x > s && x + w > width - 12)
            {
                ++lines;
                ++line;
                x = s;
            }
            layout.items[i] = { x, y + line * lh, w, lh };
            x += w + separator;
        }
        layout.levels[(size_t) level] = { 0, y, width, lines * lh };
        y += lines * lh + 2;
    }
    layout.total = y + 4;
    return layout;
}

void ExportFeatureBand::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto layout = layoutFeatures (w);
    g.setColour (juce::Colour (0xff121417));
    // The box follows the height of the layout, not that of the component. The note is drawn below
    // it, so the component needs 20 px more than the total.
    g.fillRoundedRectangle (juce::Rectangle<int> (0, 0, w, layout.total).toFloat(), 6.0f);
    g.setColour (juce::Colour (0xff333840));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) std::max (0, w - 1), (float) std::max (0, layout.total - 1) }, 6.0f,
                            1.0f);
    const int lh = (int) std::ceil (uiFont (12.0f, false).getHeight());
    static const juce::uint32 levelColours[] = { 0xff4caf50, 0xffecd23c, 0xff6a7078 };
    for (int level = 0; level < 3; ++level)
    {
        if (layout.levels[(size_t) level].isEmpty())
            continue;
        const int y = layout.levels[(size_t) level].getY();
        g.setColour (juce::Colour (levelColours[level]));
        int labelX = 12;
        if (level == 0)
        {
            juce::Path tick;
            tick.startNewSubPath (12.0f, (float) y + 9.0f);
            tick.lineTo (15.0f, (float) y + 12.0f);
            tick.lineTo (20.0f, (float) y + 5.0f);
            g.strokePath (tick, juce::PathStrokeType (1.5f));
            labelX = 26;
        }
        g.setFont (uiFont (10.0f, true));
        g.drawText (featureLevelName (level), juce::Rectangle<int> { labelX, y, layout.labelWidth, lh }, juce::Justification::centredLeft, true);
    }
    const auto font = uiFont (12.0f, false);
    const int comma = (int) std::ceil (font.getStringWidthFloat (","));
    g.setFont (font);
    for (size_t i = 0; i < items.size(); ++i)
    {
        bool later = false;
        // A name gets a comma when a later item of the same level exists, even if other levels
        // stand between them in the list.
        for (size_t j = i + 1; j < items.size() && !later; ++j)
            later = items[j].level == items[i].level;
        g.setColour (juce::Colour (items[i].level == 2 ? 0xff6a7078 : 0xffb4b9c0));
        const auto& box = layout.items[i];
        // The layout measured the name alone, so the box is widened here to keep the comma from
        // being cut off.
        g.drawText (items[i].name + (later ? "," : ""), box.withWidth (box.getWidth() + comma),
                    juce::Justification::centredLeft, false);
    }
    g.setColour (juce::Colour (0xff6a7078));
    g.setFont (uiFont (10.0f, false));
    g.drawText (TRANS ("Anything that drops out in a single case is listed in the export report."),
                juce::Rectangle<int> { 0, layout.total + 6, w, 14 }, juce::Justification::centredLeft, true);
}

void ExportFeatureBand::mouseMove (const juce::MouseEvent& event)
{
    // The boxes depend on the current width and are worked out anew, so hovering matches what
    // paint shows. The comma after a name is not part of its box.
    const auto layout = layoutFeatures (getWidth());
    hovered = -1;
    for (size_t i = 0; i < layout.items.size(); ++i)
        if (layout.items[i].contains (event.getPosition()))
            hovered = (int) i;
}

juce::String ExportFeatureBand::getTooltip()
{
    return hovered >= 0 && hovered < (int) items.size() ? items[(size_t) hovered].tooltip : juce::String();
}

juce::Rectangle<float> StepNumber::circleBox() const
{
    // 23 px plus the 1 px stroke make a circle of 24. The half pixel puts the stroke on whole
    // pixels: at a width of 30 the box runs from 3.5 to 26.5.
    return { (float) ((getWidth() - 24) / 2) + 0.5f, (float) ((getHeight() - 24) / 2) + 0.5f, 23.0f, 23.0f };
}

void StepNumber::paint (juce::Graphics& g)
{
    const auto box = circleBox();
    const juce::Colour yellow (0xffecd23c);
    // In the warning state, fill and outline are darker shades of the text's yellow, so changing
    // that one colour changes all three.
    g.setColour (warning ? yellow.darker (0.72f) : juce::Colour (0xff2a1f10));
    g.fillEllipse (box);
    g.setColour (warning ? yellow.darker (0.35f) : juce::Colour (0xffa85c00));
    g.drawEllipse (box, 1.0f);
    g.setColour (warning ? yellow : juce::Colour (0xffffa12e));
    g.setFont (uiFont (11.0f, true));
    g.drawText (juce::String (number), box, juce::Justification::centred, false);
}

ExportBetaBadge::ExportBetaBadge()
{
    setTooltip (TRANS ("The export is new and still growing. If something does not arrive as expected, send us the "
                       "export report."));
}

void ExportBetaBadge::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffa85c00));
    // Half of the stroke lies outside its path, and the inset of half a pixel keeps it within the
    // component. The lower limit of 0 covers a component that has no size yet.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) std::max (0, getWidth() - 1), (float) std::max (0, getHeight() - 1) },
                            4.0f, 1.0f);
    g.setColour (juce::Colour (0xffffa12e));
    g.setFont (uiFont (10.0f, true));
    g.drawText (TRANS ("BETA"), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace sarnik
