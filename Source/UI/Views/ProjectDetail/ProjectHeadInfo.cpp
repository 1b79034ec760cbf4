/*
 * Paints the head of a project in three bands and answers the mouse from the rectangles that
 * painting leaves behind. setData stores the texts and items, and paint lays them out and records
 * where the warnings, the missing-samples chip and the folders link ended up. Cursor, tooltip and
 * clicks are then tested against those records, so after new data they follow the old layout until
 * the next paint. A hover change only flips a flag and asks for a repaint; the colours are chosen
 * in paint.
 */
#include "UI/Views/ProjectDetail/ProjectHeadInfo.h"

#include "App/Shell/Workstations.h"
#include "UI/Look/FolderIcon.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t titleColour = 0xffe6e8ea;
constexpr std::uint32_t pillFill = 0xff1a1d21;
constexpr std::uint32_t pillLine = 0xff333840;
constexpr std::uint32_t pillText = 0xffb4b9c0;
constexpr std::uint32_t linkColour = 0xffff8c00;
constexpr std::uint32_t linkHoverColour = 0xffffa12e;
constexpr std::uint32_t linkHoverFill = 0xff2a1f10;
constexpr std::uint32_t warningColour = 0xffecd23c;

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int)std::ceil (font.getStringWidthFloat (text));
}

// The hover background reaches six pixels past a chip on both sides. The same rectangle is used
// for filling and for repainting, so no edge of the fill stays behind when the hover ends.
juce::Rectangle<int> widened (juce::Rectangle<int> r)
{
    return {r.getX() - 6, r.getY(), r.getWidth() + 12, r.getHeight()};
}
} // namespace

// The hover flags are dropped because the chips may move or vanish with the new items; the next
// mouse move sets them again. The recorded areas stay until paint rebuilds them.
void ProjectHeadInfo::setData (const ProjectHeadTexts& newTexts, const std::vector<HeadItem>& newItems,
                               bool sampleFoldersSet, std::vector<juce::String> names)
{
    texts = newTexts;
    items = newItems;
    foldersSet = sampleFoldersSet;
    missingNames = std::move (names);
    missingHover = false;
    foldersHover = false;
    repaint();
}

// Only stored here and read by paint, so a new limit shows with the next repaint. At the initial 0
// neither the name nor the facts get any room.
void ProjectHeadInfo::setTextWidthLimit (int width)
{
    widthLimit = width;
}

void ProjectHeadInfo::paint (juce::Graphics& g)
{
    // Cleared before anything is laid out, so that a chip which is gone or no longer fits cannot
    // be clicked. The chip loop also reads these to tell whether a gap is due.
    missingArea = {};
    foldersArea = {};
    warningAreas.clear();

    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
    // The margin of six matches the six pixels widened adds, so the hover fill of a chip at the
    // left edge still starts inside the component.
    const int X = x + 6;
    const int W = juce::jmax (w - 12, 0);
    int heightLeft = bounds.getHeight();
    // Hands out the height from top to bottom, so a component that is too low loses its lower
    // bands first. All bands need 72 pixels; with 40 the title gets 26, the gap 4, the facts 10
    // and the chips 0. The calls below must stay in the order of the bands.
    const auto take = [&heightLeft] (int wanted)
    {
        const int got = juce::jmax (0, juce::jmin (wanted, heightLeft));
        heightLeft -= got;
        return got;
    };
    const int titleY = y;
    const int titleH = take (26);
    const int factsY = titleY + titleH + take (4);
    const int factsH = take (20);
    const int chipsY = factsY + factsH + take (4);
    const int chipsH = take (18);
    // The limit holds for the title and the facts only; the chips further down use the whole of W.
    const int textW = juce::jmax (0, juce::jmin (W, widthLimit));

    // Badge and title.
    int titleX = X;
    if (dawBadgeText (texts[3]).isNotEmpty())
    {
        // The slot shrinks with the room while the badge keeps its 24 pixels and is centred on it.
        // With textW 100 the title starts at X + 32; with 20 the slot is 20, no gap is left and
        // the title starts at X + 20.
        const int slot = juce::jmin (textW, 24);
        drawDawBadge (g, juce::Rectangle<int> (X + (slot - 24) / 2, titleY + (titleH - 16) / 2, 24, 16).toFloat(),
                      texts[3], 9.0f);
        titleX = X + slot + juce::jmin (8, textW - slot);
    }
    g.setColour (juce::Colour (titleColour));
    g.setFont (uiFont (17.0f, true));
    g.drawText (texts[0], titleX, titleY, juce::jmax (0, X + textW - titleX), titleH, juce::Justification::centredLeft,
                true);

    // Facts.
    const auto factFont = uiFont (11.0f, false);
    g.setFont (factFont);
    int cursor = X;
    const int factsRight = X + textW;
    bool first = true;
    for (const auto& item : items)
    {
        if (item.kind != HeadItem::Kind::fact)
            continue;
        // The gap goes between pills, not before the first, and is capped so that the cursor
        // cannot pass factsRight.
        if (!first)
            cursor += juce::jmin (5, factsRight - cursor);
        first = false;
        int pillW = textWidth (factFont, item.text) + 14;
        const int left = factsRight - cursor;
        // The first pill that does not fit ends the line: it is cut to the rest if at least 40
        // pixels remain, otherwise dropped. For pills of 90, 80 and 60, a textW of 230 leaves 50
        // for the third, which is cut to 50; a textW of 200 leaves 20, and it is left out.
        const bool last = pillW > left;
        if (last)
        {
            if (left < 40)
                break;
            pillW = left;
        }
        const juce::Rectangle<int> pill (cursor, factsY, pillW, factsH);
        g.setColour (juce::Colour (pillFill));
        g.fillRoundedRectangle (pill.toFloat(), 4.0f);
        g.setColour (juce::Colour (pillLine));
        // Moved in by half a pixel so that the one-pixel line falls on whole pixels.
        g.drawRoundedRectangle (pill.toFloat().reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colour (pillText));
        g.drawText (item.text, pill.getX() + 7, pill.getY(), pill.getWidth() - 14, pill.getHeight(),
                    juce::Justification::centredLeft, true);
        cursor += pillW;
        if (last)
            break;
    }

    // Chips.
    const auto chipFont = uiFont (12.0f, false);
    g.setFont (chipFont);
    cursor = X;
    const int chipsRight = X + W;
    for (const auto& item : items)
    {
        const bool folders = item.kind == HeadItem::Kind::foldersLink;
        if (!folders && item.kind != HeadItem::Kind::warning)
            continue;
        // An area recorded earlier in this paint means that a chip already stands to the left. The
        // link keeps closer to its neighbour than a warning does.
        if (!warningAreas.empty() || !foldersArea.isEmpty())
            cursor += juce::jmin (folders ? 8 : 14, chipsRight - cursor);
        // Icon, gap and two spare pixels: 16 + 4 + 2 for the folder, 11 + 4 + 2 for the triangle.
        const int width = textWidth (chipFont, item.text) + (folders ? 22 : 17);
        const int left = chipsRight - cursor;
        // The link appears whole or not at all, while a warning may be cut down to 40 pixels. With
        // 50 left, a warning of 70 is drawn 50 wide, but a link of 70 ends the line, and the items
        // after it are dropped too.
        if (left < (folders ? width : juce::jmin (width, 40)))
            break;
        const juce::Rectangle<int> chip (cursor, chipsY, juce::jmin (width, left), chipsH);
        cursor += chip.getWidth();
        const float cy = (float)chip.getY() + (float)chip.getHeight() / 2.0f;
        if (folders)
        {
            foldersArea = chip;
            if (foldersHover)
            {
                g.setColour (juce::Colour (linkHoverFill));
                g.fillRoundedRectangle (widened (chip).toFloat(), 4.0f);
            }
            const auto colour = juce::Colour (foldersHover ? linkHoverColour : linkColour);
            const int slot = juce::jmin (16, chip.getWidth());
            const juce::PathStrokeType stroke (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour (colour);
            g.strokePath (folderIconPath (false), stroke,
                          juce::AffineTransform::scale (0.85f).translated ((float)chip.getX(), cy - 6.8f));
            // While no sample folders are set, a small plus is drawn inside the folder icon.
            if (!foldersSet)
            {
                juce::Path plus;
                const float px = (float)chip.getX();
                plus.startNewSubPath (px + 7.2f, cy - 1.0f);
                plus.lineTo (px + 7.2f, cy + 3.0f);
                plus.startNewSubPath (px + 5.2f, cy + 1.0f);
                plus.lineTo (px + 9.2f, cy + 1.0f);
                g.strokePath (plus, stroke);
            }
            const int textX = chip.getX() + slot + juce::jmin (4, chip.getWidth() - slot);
            g.drawText (item.text, textX, chip.getY(), chip.getRight() - textX, chip.getHeight(),
                        juce::Justification::centredLeft, true);
            continue;
        }
        // The missing-samples chip is known only by its text, so its item must carry exactly the
        // string in texts[7]; otherwise it is painted as a plain warning without hover, tooltip or
        // click.
        const bool isMissing = item.text == texts[7];
        if (isMissing)
            missingArea = chip;
        warningAreas.push_back (chip);
        const bool hovered = isMissing && missingHover;
        if (hovered)
        {
            g.setColour (juce::Colour (warningColour).withAlpha (0.12f));
            g.fillRoundedRectangle (widened (chip).toFloat(), 4.0f);
        }
        const auto colour = hovered ? juce::Colour (warningColour).brighter (0.4f) : juce::Colour (warningColour);
        const int slot = juce::jmin (11, chip.getWidth());
        const float tx = (float)(chip.getX() + (slot - 11) / 2);
        const float ty = (float)(chip.getY() + (chip.getHeight() - 10) / 2);
        juce::Path triangle;
        triangle.addTriangle (tx, ty + 10.0f, tx + 5.0f, ty, tx + 11.0f, ty + 10.0f);
        g.setColour (colour);
        g.fillPath (triangle);
        const int textX = chip.getX() + slot + juce::jmin (4, chip.getWidth() - slot);
        g.drawText (item.text, textX, chip.getY(), chip.getRight() - textX, chip.getHeight(),
                    juce::Justification::centredLeft, true);
    }
}

juce::String ProjectHeadInfo::tooltipAt (juce::Point<int> position) const
{
    if (foldersArea.contains (position))
        return TRANS ("Sarnik looks in these folders for samples a project cannot find.");
    if (missingArea.contains (position))
        return missingSamplesTooltip (missingNames, texts[7]);
    return {};
}

// Runs on every mouse move but repaints only when a flag changes, so moving about within one chip
// costs no painting.
void ProjectHeadInfo::hoverAt (juce::Point<int> position)
{
    const bool overMissing = missingArea.contains (position);
    const bool overFolders = foldersArea.contains (position);
    setMouseCursor (overMissing || overFolders ? juce::MouseCursor::PointingHandCursor
                                               : juce::MouseCursor::NormalCursor);
    if (overMissing != missingHover)
    {
        missingHover = overMissing;
        // Limits the redrawn region to the chip and its hover fill. paint still runs through its
        // whole layout and so records the areas anew.
        repaint (widened (missingArea));
    }
    if (overFolders != foldersHover)
    {
        foldersHover = overFolders;
        repaint (widened (foldersArea));
    }
}

void ProjectHeadInfo::mouseMove (const juce::MouseEvent& event)
{
    hoverAt (event.getPosition());
}

// Leaving the component ends both hovers without a position test, since hoverAt gets no further
// moves from here.
void ProjectHeadInfo::mouseExit (const juce::MouseEvent&)
{
    if (missingHover)
    {
        missingHover = false;
        repaint (widened (missingArea));
    }
    if (foldersHover)
    {
        foldersHover = false;
        repaint (widened (foldersArea));
    }
}

void ProjectHeadInfo::mouseUp (const juce::MouseEvent& event)
{
    releasedAt (event.getPosition(), event.mouseWasDraggedSinceMouseDown());
}

// A release after a drag is not a click. The link is tested first, and a release on it ends there
// even when no handler is set.
void ProjectHeadInfo::releasedAt (juce::Point<int> position, bool dragged)
{
    if (dragged)
        return;
    if (foldersArea.contains (position))
    {
        if (onSampleFoldersClicked)
            onSampleFoldersClicked();
    }
    else if (missingArea.contains (position) && onMissingSamplesClicked)
        onMissingSamplesClicked();
}
} // namespace sarnik
