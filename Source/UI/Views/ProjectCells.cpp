/*
 * Paints the cells of one row in the project list and supplies the geometry that goes with them.
 * The drawing functions keep no state: each takes a Graphics, a rectangle and a ProjectRow or a
 * few flags, and works out its layout again on every call. Text goes through one helper with a
 * fixed squeeze limit, so the functions that measure text have to use the same limit. The master
 * cell is split by two area functions into a button and a waveform, and a position from 0 to 1 is
 * turned into a pixel there, or a pixel into such a fraction.
 */
#include "UI/Views/ProjectCells.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/DrawingHelpers.h"
#include "UI/Views/WaveformPainting.h"

#include <cmath>

namespace sarnik
{
namespace
{
// All values are ARGB with full alpha, so what they paint covers what was there before.
constexpr juce::uint32 page = 0xff17191c, selectedRow = 0xff2a1f10, rowLine = 0xff212429, lightText = 0xffe6e8ea,
                       lightGrey = 0xffb4b9c0, grey = 0xff8b9099, darkGrey = 0xff6a7078, missingRed = 0xffe04040,
                       warningYellow = 0xffecd23c, accentOrange = 0xffff8c00, onAccent = 0xff1c1206;

// Draws one line, left-aligned and centred vertically. The 0.9 lets the text shrink to 90 % of its
// width before it is cut; valueCellText and cellTextCut repeat that factor and must change with
// it.
void cellText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::uint32 colour,
               float size, bool bold = false)
{
    g.setColour (juce::Colour (colour));
    g.setFont (uiFont (size, bold));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1, 0.9f);
}

juce::uint32 rowTextColour (const ProjectRow& row)
{
    return row.removed ? darkGrey : grey;
}

// Rounds up, so that a part of a pixel counts as a whole one and a box of this width holds the
// text.
int textWidth (const juce::String& text, float size, bool bold = false)
{
    return (int) std::ceil (uiFont (size, bold).getStringWidthFloat (text));
}

/** The whole text where it fits, else its value with an ellipsis ("120.761 …"), so that the
    number stays whole; the tooltip has the whole text. */
void valueCellText (juce::Graphics& g, const juce::String& text, const juce::String& value, juce::Rectangle<int> area,
                    juce::uint32 colour)
{
    // Whole where the cell's squeeze to 90 % holds it, as cellText draws it.
    const bool fits = value.isEmpty() || (float) textWidth (text, 11.0f) * 0.9f <= (float) area.getWidth();
    cellText (g, fits ? text : value + juce::String::fromUTF8 (" \xe2\x80\xa6"), area, colour, 11.0f);
}
} // namespace

// Divides by the width less one, so that the last pixel gives exactly 1.0: in an area 101 wide,
// offset 50 gives 0.5 and offset 100 gives 1.0. An x outside the area is clamped to its ends, and
// a width of 1 or less returns early because it would divide by zero or less.
double fractionAcross (juce::Rectangle<int> area, int x)
{
    if (area.getWidth() <= 1)
        return 0.0;
    return juce::jlimit (0, area.getWidth() - 1, x - area.getX()) / (double) (area.getWidth() - 1);
}

void drawProgressLine (juce::Graphics& g, juce::Rectangle<int> area, double fraction)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    // A fraction of 1.0 would land on the right edge, one pixel outside, so the clamp pulls it
    // back to the last column. Fractions below 0 stay on the first.
    const int x = juce::jlimit (area.getX(), area.getRight() - 1,
                                area.getX() + (int) std::floor (area.getWidth() * fraction));
    g.setColour (juce::Colour (accentOrange));
    g.fillRect (x, area.getY(), 1, juce::jmax (0, area.getHeight() - 1));
}

bool hasPreviewPicture (const ProjectRow& row)
{
    return row.previewPicture != nullptr && row.previewPicture->endTick > 0;
}

// Takes the full column width and removes the cell margins itself. A column of 100 leaves 88 for
// text: a text of 97 shrinks to 87.3 and fits, one of 98 needs 88.2 and is cut. The height of 30
// plays no part.
bool cellTextCut (const juce::String& text, int columnWidth)
{
    // The cells squeeze a text to 90 % of its width before they cut it.
    return (float) textWidth (text, 11.0f) * 0.9f > (float) cellTextArea ({0, 0, columnWidth, 30}).getWidth();
}

juce::Rectangle<int> cellTextArea (juce::Rectangle<int> b)
{
    return {b.getX() + 6, b.getY(), juce::jmax (b.getWidth() - 12, 0), juce::jmax (b.getHeight(), 0)};
}

juce::Rectangle<int> masterButtonArea (juce::Rectangle<int> b)
{
    return {b.getX(), b.getY(), juce::jmin (juce::jmax (b.getWidth(), 0), 30), b.getHeight()};
}

// Leaves 6 pixels between button and wave, 6 at the right and 8 above and below. A cell of 200 by
// 30 gives a wave of 158 by 14; a cell too small gives an empty area, which drawMasterCell checks
// before it draws a waveform.
juce::Rectangle<int> masterWaveArea (juce::Rectangle<int> b)
{
    const int button = masterButtonArea (b).getWidth();
    return {b.getX() + button + 6, b.getY() + 8, juce::jmax (b.getWidth() - button - 12, 0),
            juce::jmax (b.getHeight() - 16, 0)};
}

void drawRowBackground (juce::Graphics& g, int width, int height, bool selected)
{
    g.setColour (juce::Colour (selected ? selectedRow : page));
    g.fillRect (0, 0, width, height);
    // One pixel for any positive height, and nothing to draw for zero or less.
    const int line = height <= 0 ? height : juce::jmin (height, 1);
    if (line > 0)
    {
        g.setColour (juce::Colour (rowLine));
        g.fillRect (0, height - line, width, line);
    }
}

void drawProjectCell (juce::Graphics& g, int columnId, juce::Rectangle<int> bounds, const ProjectRow& row)
{
    const auto area = cellTextArea (bounds);
    // Top of a badge 14 high, centred in the cell: a height of 30 puts it 8 below the top.
    const int badgeRow = bounds.getY() + (juce::jmax (bounds.getHeight(), 0) - 14) / 2;
    const auto colour = rowTextColour (row);
    switch (columnId)
    {
    case projectColumns::key:
        cellText (g, row.keyText, area, colour, 11.0f);
        break;
    case projectColumns::tempo:
        valueCellText (g, row.tempoText, row.tempoValue, area, colour);
        break;
    case projectColumns::timeSig:
        valueCellText (g, row.timeSigText, row.timeSigValue, area, colour);
        break;
    case projectColumns::version:
        cellText (g, row.versionText, area, colour, 11.0f);
        break;
    case projectColumns::samples:
        cellText (g, row.sampleCountText, area, colour, 11.0f);
        break;
    case projectColumns::midi:
        cellText (g, row.midiCountText, area, colour, 11.0f);
        break;
    case projectColumns::edited:
    {
        cellText (g, row.dateText, area, colour, 11.0f);
        if (!row.removed)
            break;
        const int dateWidth = textWidth (row.dateText, 11.0f);
        const int badge = textWidth (row.dateTip, 9.0f) + 8;
        // The pill appears only when it fits whole after the date and a gap of 6. With 88 for text
        // and a date of 50, 32 remain, so the pill's text may be 24 wide at most.
        if (juce::jmax (area.getWidth() - dateWidth - 6, 0) < badge)
            break;
        const juce::Rectangle<int> pill (area.getX() + dateWidth + 6, badgeRow, badge, 14);
        g.setColour (juce::Colour (rowLine));
        g.fillRoundedRectangle (pill.toFloat(), 3.0f);
        g.setColour (juce::Colour (darkGrey));
        g.setFont (uiFont (9.0f, false));
        g.drawText (row.dateTip, pill.withTrimmedLeft (4), juce::Justification::centredLeft, false);
        break;
    }
    case projectColumns::daw:
    {
        auto text = area;
        // Takes the badge zone off the copy, so that the application text starts after it. The
        // badge is 22 wide in a zone of 28, which leaves 3 on each side.
        const auto zone = text.removeFromLeft (juce::jmin (area.getWidth(), 28));
        drawDawBadge (g, juce::Rectangle<float> ((float) zone.getX() + (zone.getWidth() - 22) / 2.0f, (float) badgeRow,
                                                 22.0f, 14.0f),
                      row.format, 9.0f);
        cellText (g, row.applicationText, text, colour, 11.0f);
        break;
    }
    case projectColumns::content:
        if (row.hasMissingSamples)
            cellText (g, row.contentDetail, area, warningYellow, 11.0f);
        else
            cellText (g, row.contentText, area, grey, 11.0f);
        break;
    case projectColumns::plugins:
        cellText (g, row.pluginCountText, area, colour, 11.0f);
        // The missing text follows the measured count after a gap of 5, so both must use the same
        // font size.
        if (row.pluginCountKnown && row.pluginMissingText.isNotEmpty())
            cellText (g, row.pluginMissingText, area.withTrimmedLeft (textWidth (row.pluginCountText, 11.0f) + 5),
                      warningYellow, 11.0f);
        break;
    default:
        break;
    }
}

void drawNameCell (juce::Graphics& g, juce::Rectangle<int> bounds, const ProjectRow& row)
{
    auto area = cellTextArea (bounds);
    if (!row.removed)
        area.removeFromLeft (juce::jmin (area.getWidth(), 20));
    // These strips are only kept free here; nothing is drawn in them. Both can apply to one row,
    // which then loses 36 pixels.
    if (row.isOlderVersion)
        area.removeFromLeft (juce::jmin (area.getWidth(), 16));
    const auto text = row.folderLabel.isNotEmpty() ? row.name + "  " + row.folderLabel : row.name;
    // The order decides: an unavailable row is red even if it is also removed or an older version.
    const auto colour = !row.available ? missingRed : row.removed ? grey : row.isOlderVersion ? lightGrey : lightText;
    // Cut in the middle: names that differ only at their end, or only by their folder, stay apart.
    const auto nameFont = uiFont (12.0f, true);
    if (row.olderVersions <= 0)
    {
        cellText (g, elideMiddle (text, nameFont, area.getWidth()), area, colour, 12.0f, true);
        return;
    }
    const auto badgeText = row.olderVersions == 1
                               ? TRANS ("+ 1 version")
                               : interfaceCountedText (TRANS ("+ COUNT versions"), row.olderVersions);
    const int bw = textWidth (badgeText, 11.0f);
    const int nw = textWidth (text, 12.0f, true);
    const int p = bw + 12;
    // The name gets its own width plus one pixel, or less if the pill and its gap of 8 need the
    // room. With an area of 200 and a badge text of 60, the pill takes 72 and the name at most
    // 120; a name of 90 gets 91, and the pill follows it directly.
    const int g1 = juce::jlimit (0, juce::jmin (nw + 1, area.getWidth()), area.getWidth() - p - 8);
    cellText (g, elideMiddle (text, nameFont, g1), area.withWidth (g1), colour, 12.0f, true);
    const int r = area.getWidth() - g1;
    // Zero when the pill fits in what is left after the gap. Otherwise it is negative, and half of
    // it moves the pill left so that it stays centred on that space.
    const int d = juce::jmin (r - juce::jmin (r, 8), p) - p;
    const int left = area.getX() + g1 + juce::jmin (r, 8) + d / 2;
    const int top = bounds.getY() + (bounds.getHeight() - 16) / 2;
    g.setColour (juce::Colour (darkGrey));
    g.drawRoundedRectangle ((float) left + 0.5f, (float) top + 0.5f, (float) juce::jmax (p - 1, 0), 15.0f, 7.5f, 1.0f);
    cellText (g, badgeText, {left + 6, top, bw, 16}, lightGrey, 11.0f);
}

// Points right while the versions are hidden and down while they are shown.
void drawVersionsArrow (juce::Graphics& g, juce::Rectangle<int> area, bool shown, bool highlighted)
{
    const float cx = (float) (area.getX() + area.getWidth() / 2);
    const float cy = (float) (area.getY() + area.getHeight() / 2);
    juce::Path p;
    if (!shown)
    {
        p.startNewSubPath (cx - 2.5f, cy - 6.0f);
        p.lineTo (cx + 3.5f, cy);
        p.lineTo (cx - 2.5f, cy + 6.0f);
    }
    else
    {
        p.startNewSubPath (cx - 6.0f, cy - 2.5f);
        p.lineTo (cx, cy + 3.5f);
        p.lineTo (cx + 6.0f, cy - 2.5f);
    }
    g.setColour (juce::Colour (highlighted ? lightText : grey));
    g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Playing gives a filled disc with two pause bars in the dark colour; otherwise a ring with a
// triangle in the given colour. The sizes are fixed around the centre, so the area only sets the
// position.
void drawPlayButton (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool playing)
{
    const float cx = (float) (area.getX() + area.getWidth() / 2);
    const float cy = (float) (area.getY() + area.getHeight() / 2);
    g.setColour (colour);
    if (playing)
    {
        g.fillEllipse (cx - 8.5f, cy - 8.5f, 17.0f, 17.0f);
        g.setColour (juce::Colour (onAccent));
        g.fillRect (cx - 3.5f, cy - 4.0f, 2.5f, 8.0f);
        g.fillRect (cx + 1.0f, cy - 4.0f, 2.5f, 8.0f);
        return;
    }
    g.drawEllipse (cx - 8.5f, cy - 8.5f, 17.0f, 17.0f, 1.4f);
    juce::Path triangle;
    triangle.addTriangle (cx - 2.5f, cy - 4.5f, cx - 2.5f, cy + 4.5f, cx + 4.5f, cy);
    g.fillPath (triangle);
}

void drawMasterCell (juce::Graphics& g, juce::Rectangle<int> bounds, const ProjectRow& row, bool playing,
                     const MasterPlayState& state)
{
    const auto button = masterButtonArea (bounds);
    const auto wave = masterWaveArea (bounds);
    // Only an available row takes the preview branch. An unavailable one goes on below even with
    // noMaster set, and gets the dark button.
    if (row.available && row.noMaster)
    {
        if (row.hasPreview)
        {
            drawPlayButton (g, button, juce::Colour (accentOrange), playing);
            if (hasPreviewPicture (row) && !wave.isEmpty())
            {
                // The waveform receives the position only while it is to be shown, and the line is
                // then drawn over it, so this order matters.
                drawMasterWaveform (g, wave, *row.previewPicture,
                                    state.showPosition ? std::optional<double> (state.position) : std::nullopt);
                if (state.showPosition)
                    drawProgressLine (g, wave, state.position);
            }
            else
                cellText (g, row.previewLabel.isNotEmpty() ? row.previewLabel : TRANS ("Preview"), wave, lightGrey, 11.0f);
        }
        else
            cellText (g, TRANS ("(no master)"), cellTextArea (bounds), darkGrey, 11.0f);
        return;
    }
    // A row that is not live never shows the pause state, whatever the caller passes, but its
    // stored peaks are still drawn.
    const bool live = row.available && row.hasMaster;
    drawPlayButton (g, button, juce::Colour (live ? accentOrange : darkGrey), live && playing);
    if (!row.masterColumns.empty() && !wave.isEmpty())
        drawPeakBars (g, wave, row.masterColumns, juce::Colour (0xff78440eu), juce::Colour (0xffb86a20u));
    if (state.showPosition)
        drawProgressLine (g, wave, state.position);
}
} // namespace sarnik
