/*
 * Draws the samples table one cell at a time. drawSampleCell picks the painter by column number:
 * the name with its badge, plain text, or the wave cell, which again splits into missing file, no
 * peaks yet and drawn waveform. Texts, flags and peaks come ready in the row; the painters measure
 * text only to share out the width of a cell. Hover, play position and time are handed in with
 * each call, so the caller has to repaint when one of them changes.
 */
#include "UI/Views/ProjectDetail/SampleCells.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{

// The height must be the one the text is later drawn with, or the measured room does not match: 10
// for badges and labels, 11 for names.
int textWidth (const juce::String& text, float height)
{
    return (int) std::ceil (uiFont (height, false).getStringWidthFloat (text));
}
} // namespace

juce::String sampleBadgeText (const SampleRow& row)
{
    return row.statusText;
}

// Lifts quiet samples so that their shape can be seen. A peak of 0.25 gives 4 and fills the cell;
// 0.01 would need 100 but gets 16, so it stays low. The test for a peak above 0 also keeps the
// division valid.
float sampleWaveGain (const SampleRow& row)
{
    if (row.wavePicture == nullptr || row.wavePicture->largest <= 0.0f)
        return 1.0f;
    return std::min (16.0f, 1.0f / row.wavePicture->largest);
}

void drawSampleWaveform (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<WaveColumn>& columns,
                         float gain, juce::Colour base, juce::Colour strong, const PreviewPlayhead* playhead,
                         std::optional<double> position, double now)
{
    if (columns.empty() || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    const float middle = (float) area.getCentreY();
    // Leaves two pixels free above and below a full swing: a cell 24 high gives 10 to each side.
    const float half = (float) area.getHeight() * 0.5f - 2.0f;
    const int width = area.getWidth();
    const auto count = columns.size();
    for (int x = 0; x < width; ++x)
    {
        // Each pixel takes the widest swing of the columns under it.
        const auto from = (std::size_t) ((double) x * (double) count / width);
        // At least one column per pixel, so an area wider than the data repeats columns instead of
        // leaving gaps. With 100 columns on 200 pixels, pixels 2 and 3 both show column 1; with
        // 400 columns, pixel 0 joins columns 0 and 1.
        const auto to = std::max (from + 1, (std::size_t) ((double) (x + 1) * (double) count / width));
        // Starting from 0 keeps the middle line inside each bar, even if the columns lie wholly on
        // one side of it.
        float low = 0.0f, high = 0.0f;
        for (auto i = from; i < to && i < count; ++i)
        {
            low = std::min (low, columns[i].minimum);
            high = std::max (high, columns[i].maximum);
        }
        // y grows downwards, so the positive swing is subtracted to go up. The clamp keeps a gain
        // that is too large for the peaks from drawing out of the cell.
        const float top = middle - std::clamp (high * gain, 0.0f, 1.0f) * half;
        const float bottom = middle - std::clamp (low * gain, -1.0f, 0.0f) * half;
        // Measured at the middle of the pixel: the first of 100 pixels stands for 0.005.
        const double fraction = (x + 0.5) / width;
        // Played stretches glow while the play head passes and fades afterwards.
        bool played = position.has_value() && fraction <= *position;
        // The play head is asked only for pixels the position has not lit already. An answer of
        // 0.1 lights the pixel; a negative one, or 0.4 and more, leaves it in the base colour.
        if (playhead != nullptr && ! played)
            played = playhead->positionAt (fraction, now) >= 0.0 && playhead->positionAt (fraction, now) < 0.4;
        g.setColour (played ? strong : base);
        // Silence still gets a line one pixel high.
        g.fillRect ((float) (area.getX() + x), top, 1.0f, std::max (1.0f, bottom - top));
    }
}

// One line only: text that is too long is first squeezed to 85 percent of its width and then
// shortened.
void drawSampleCellText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (palette::textDim));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1, 0.85f);
}

void drawSampleNameCell (juce::Graphics& g, const SampleRow& row, juce::Rectangle<int> area)
{
    const auto badge = sampleBadgeText (row);
    if (badge.isEmpty())
    {
        drawSampleCellText (g, row.name, area);
        return;
    }
    const int badgeWidth = textWidth (badge, 10.0f) + 12;
    // The badge's room is set aside first, then the badge is placed right behind the name rather
    // than at the cell's edge. In a cell of 200 with a badge of 62 the name may take 132: a name
    // of 80 puts the badge at 86, and a long one at 138, where it ends exactly at 200.
    const auto namePart = area.withWidth (std::max (0, area.getWidth() - badgeWidth - 6));
    drawSampleCellText (g, row.name, namePart);
    const int nameWidth = std::min (textWidth (row.name, 11.0f), namePart.getWidth());
    const int x = area.getX() + nameWidth + 6;
    const int top = area.getCentreY() - 8;
    const auto colour = juce::Colour (row.ambiguous ? palette::warning : palette::accent);
    g.setColour (colour.withAlpha (0.45f));
    // Half-pixel offsets and a height of 15 put the outline inside the 16 pixels that the text is
    // centred in.
    g.drawRoundedRectangle ((float) x + 0.5f, (float) top + 0.5f, (float) std::max (0, badgeWidth - 1), 15.0f, 8.0f, 1.0f);
    g.setColour (colour);
    g.setFont (uiFont (10.0f, false));
    g.drawText (badge, juce::Rectangle<int> (x, top, badgeWidth, 16), juce::Justification::centred, false);
}

// Locating is offered only once the lookup is known; until then a hovered cell shows the same
// label as one without the mouse. A matchCount of 3 puts the count before "Locate...", while 0 or
// 1 leaves that word alone.
juce::String missingCellLabel (const SampleRow& row, bool hovered)
{
    if (hovered && row.lookupKnown)
    {
        const auto locate = TRANS ("Locate...");
        if (row.matchCount >= 2)
            return interfaceCountedText (TRANS ("COUNT matches"), row.matchCount) +
                   juce::String::fromUTF8 (" \xc2\xb7 ") + locate;
        return locate;
    }
    if (row.hasChoice)
        return TRANS ("your choice is gone");
    return {};
}

void drawMissingWaveformCell (juce::Graphics& g, const SampleRow& row, juce::Rectangle<int> area, bool hovered)
{
    const auto frame = area.withTrimmedTop (3).withTrimmedBottom (3);
    // The same condition as in missingCellLabel, so the accent frame appears exactly when the
    // label offers to locate.
    const bool active = hovered && row.lookupKnown;
    if (active)
    {
        g.setColour (juce::Colour (palette::accentSoft));
        g.fillRect (frame);
        g.setColour (juce::Colour (palette::accent));
        g.drawRect (frame, 1);
    }
    else
    {
        const juce::Rectangle<float> box ((float) frame.getX() + 0.5f, (float) frame.getY() + 0.5f,
                                          (float) frame.getWidth() - 1.0f, (float) frame.getHeight() - 1.0f);
        g.setColour (juce::Colour (palette::lineHi));
        drawDashedOutline (g, box, 0.0f);
    }

    const int inner = std::max (0, area.getWidth() - 16);
    const auto label = missingCellLabel (row, hovered);
    int textRoom = inner;
    if (label.isNotEmpty())
    {
        // The label may take two thirds of the inner width at most, so that the fact on the left
        // keeps some room. With an inner width of 90, a label of 70 is held to 60, and 90 - 60 - 6
        // leaves 24 for the fact.
        const int labelWidth = std::min ({textWidth (label, 10.0f), inner * 2 / 3, inner});
        g.setColour (juce::Colour (active ? palette::accentHi : palette::warning));
        g.setFont (uiFont (10.0f, false));
        g.drawFittedText (label, area.getX() + 8 + inner - labelWidth, area.getY(), labelWidth, area.getHeight(),
                          juce::Justification::centredRight, 1, 0.85f);
        textRoom = std::max (0, inner - labelWidth - 6);
    }
    g.setColour (juce::Colour (palette::warning));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (row.waveFact.value, area.getX() + 8, area.getY(), textRoom, area.getHeight(),
                      juce::Justification::centredLeft, 1, 0.85f);
}

void drawSampleCell (juce::Graphics& g, juce::Rectangle<int> area, const SampleRow& row, int column, bool,
                     std::optional<double> position, const PreviewPlayhead* playhead, double now, bool hovered)
{
    using namespace sampleColumn;
    switch (column)
    {
        case name: drawSampleNameCell (g, row, area); return;
        case wave:
            // Tested before the peaks, so a missing file shows its frame even if the row still
            // carries wave columns.
            if (row.missing)
            {
                drawMissingWaveformCell (g, row, area, hovered);
                return;
            }
            if (row.waveColumns.empty())
            {
                drawSampleCellText (g, row.waveFact.value.isNotEmpty() ? row.waveFact.value : TRANS ("unknown"), area);
                return;
            }
            drawSampleWaveform (g, area, row.waveColumns, sampleWaveGain (row), juce::Colour (0xff78440e),
                                juce::Colour (0xffb86a20), playhead, position, now);
            if (position.has_value())
            {
                // Scaled by the width less one, so that the line stays on the last pixel at the
                // end: in a cell 101 wide, 0.5 gives 50 and 1.0 gives 100.
                const int x = area.getX() + juce::roundToInt (std::clamp (*position, 0.0, 1.0) * (area.getWidth() - 1));
                g.setColour (juce::Colour (palette::text));
                g.fillRect (x, area.getY(), 1, std::max (0, area.getHeight() - 1));
            }
            return;
        case length: drawSampleCellText (g, row.lengthFact.value, area.reduced (6, 0)); return;
        case tempo: drawSampleCellText (g, row.tempoFact.value, area.reduced (6, 0)); return;
        case key: drawSampleCellText (g, row.keyFact.value, area.reduced (6, 0)); return;
        case track: drawSampleCellText (g, row.placeFact.value, area.reduced (6, 0)); return;
        case used: drawSampleCellText (g, row.usesFact.value, area.reduced (6, 0)); return;
        // The columns grip and play have no case above, so nothing is drawn for them here.
        default: return;
    }
}
} // namespace sarnik
