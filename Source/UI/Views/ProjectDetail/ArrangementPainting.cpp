// How the arrangement timeline is painted: background, grid, header column,
// sections, lane separators, ruler, tiles, the preview play head, the details
// panel and the list of clips that could not be placed.

#include "UI/Views/ProjectDetail/ArrangementView.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 beatLine = 0xff1c1f23;
constexpr juce::uint32 minorLine = 0xff262a30;
} // namespace

void drawOccurrenceOutline (juce::Graphics& g, juce::Rectangle<int> tile)
{
    // One pixel in the accent: narrower than the selection's two, and on the edge, where the
    // search pulse never draws.
    g.setColour (juce::Colour (palette::accent));
    g.drawRect (tile, 1);
}

// Where the play head stands within the clip, or nothing when the clip is not playing or its
// position cannot be shown. Sample clips and note clips follow different players, told apart by
// sampleId. It indexes tiles along with the placements, so it may be called only when every
// placement has its tile.
std::optional<double> ArrangementView::playHeadOf (size_t index) const
{
    const auto& clip = arrangement.placements[index];
    const auto& tile = tiles[index];
    if (clip.sampleId != 0)
    {
        if (! started.plays (clip.clipId, clip.sampleId) || ! samplePosition.has_value() || tile.wave == nullptr)
            return std::nullopt;
        // Without segments the clip shows the whole sample, so the position in the file is also
        // the position in the clip.
        if (tile.segments.empty())
            return samplePosition;
        const double s = *samplePosition * tile.wave->seconds;
        // Finds the segment that contains the current second of the file and maps it into the
        // clip. In a 10 s sample at 0.5, s is 5; a segment from 4 to 8 s shown at 0.5 to 1.0 gives
        // 0.5 + 0.5 * 1 / 4 = 0.625. Segments without length are passed over, which avoids a
        // division by zero. If the clip leaves out that part of the sample, there is no play head.
        for (const auto& segment : tile.segments)
            if (segment.sourceFrom <= s && s <= segment.sourceTo && segment.sourceFrom < segment.sourceTo)
                return segment.clipFrom
                       + (segment.clipTo - segment.clipFrom) * (s - segment.sourceFrom) / (segment.sourceTo - segment.sourceFrom);
        return std::nullopt;
    }
    if (clip.clipId == playingClipId && clipPosition.has_value() && ! tileNotes (index).empty())
        return clipPosition;
    return std::nullopt;
}

// Gathers what drawClipTile needs to know about one clip. playing and playHead are separate: a
// sample can be playing while its waveform is not there yet or its position falls outside the
// clip's segments.
ClipTileStyle ArrangementView::styleOf (size_t index) const
{
    const auto& clip = arrangement.placements[index];
    ClipTileStyle style;
    style.colour = juce::Colour (clip.sampleMissing ? neutralClipColour : clip.colour);
    style.name = clip.name;
    style.selected = clip.clipId == highlightedKey;
    style.hovered = clip.clipId == hoveredKey;
    style.playable = clip.canPlay;
    style.draggable = clip.canDrag;
    style.fileMissing = clip.sampleMissing;
    style.flash = flash.intensity (clip.clipId);
    style.mouse = lastMouse;
    style.mouseInside = mouseInside;
    style.playing = clip.sampleId != 0 ? started.plays (clip.clipId, clip.sampleId) : clip.clipId == playingClipId;
    style.playHead = playHeadOf (index);
    return style;
}

// Paints from back to front, and the order matters: the lane lines cover the grid, the tiles cover
// both, and the play line crosses the tiles. The details and the skipped list come last.
void ArrangementView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::panel));
    g.setColour (juce::Colour (palette::panelDark));
    g.fillRect (timeline);
    paintGrid (g);
    g.setColour (juce::Colour (palette::panelLight));
    g.fillRect (header);
    paintLaneHeaders (g);
    paintSections (g);

    {
        // The clip to the timeline must end with this block, because the ruler that follows clips
        // to its own area, and clip regions can only shrink within a saved state.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timeline);
        g.setColour (juce::Colour (palette::line));
        // 45 px below the lane's top, as in paintLane, so the line runs on from the header without
        // a step.
        for (int i = 0; i < (int) lanes.size(); ++i)
            g.fillRect (timeline.getX(), laneTop (i) + 45, timeline.getWidth(), 1);
    }

    paintRuler (g);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (timeline);
        if (hasTiles())
        {
            const auto clipRegion = g.getClipBounds();
            for (size_t i = 0; i < arrangement.placements.size(); ++i)
            {
                const auto area = tileArea (i);
                // Skips tiles outside the timeline or outside the part being repainted, which
                // keeps small repaints cheap.
                if (! area.intersects (timeline) || ! area.intersects (clipRegion))
                    continue;
                const auto& clip = arrangement.placements[i];
                // One layer serves both reasons, so a disabled clip on a silenced lane is faded to
                // a half, not to a quarter.
                const bool faded = isLaneSilenced (clip.lane) || clip.disabled;
                if (faded)
                    g.beginTransparencyLayer (0.5f);
                const auto& tile = tiles[i];
                drawClipTile (g, area, styleOf (i), tileNotes (i), tile.wave.get(), tile.segments.empty() ? nullptr : &tile.segments);
                if (faded)
                    g.endTransparencyLayer();
                // An occurrence keeps its outline at full strength on a faded lane; the
                // highlighted clip's own wider border stays as it is.
                if (clip.clipId != highlightedKey && occurrenceKeys.count (clip.clipId) > 0)
                    drawOccurrenceOutline (g, area);
            }
        }
        // Markers alone give a ruler and sections; the lanes still say why they are empty.
        if (! hasTiles() || arrangement.placements.empty())
        {
            g.setColour (juce::Colour (palette::textDim));
            g.setFont (uiFont (11.0f, false));
            const auto why = arrangement.emptyText.isNotEmpty()
                                 ? arrangement.emptyText
                                 : TRANS ("No arrangement to show: no clip with a known position and length");
            g.drawFittedText (why, timeline, juce::Justification::centred, 2);
        }
        // Two pixels wide and centred on the tick, across all lanes. It is separate from the play
        // head that styleOf gives to a single tile.
        if (playTicks.has_value() && hasTiles())
        {
            g.setColour (juce::Colour (palette::accent));
            g.fillRect (xOfTicks (*playTicks) - 1, timeline.getY(), 2, timeline.getHeight());
        }
    }

    paintDetails (g);
    paintSkipped (g);
}

// Draws up to three strengths of vertical line: beats, every m-th mark, and major marks. It relies
// on the marks being sorted by tick, both for the search and for stopping at the right edge, and
// on minorStep not returning 0.
void ArrangementView::paintGrid (juce::Graphics& g)
{
    const auto& marks = arrangement.barLines;
    const double p = pixelsPerTick();
    if (marks.empty() || p <= 0.0)
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (timeline);
    // The distance of the first two marks stands for all when deciding whether minor lines fit.
    // With a single mark it is 0, so no minor line is drawn.
    const std::int64_t ticksPerMark = marks.size() >= 2 ? marks[1].tick - marks[0].tick : 0;
    const int m = minorStep();
    const auto beat = arrangement.ticksPerBeat;
    // Beats closer than 8 px are left out: 960 ticks at 0.01 px per tick make 9.6 px and are
    // drawn, at 0.005 they make 4.8 px and are not.
    const bool beats = beat > 0 && (double) beat * p >= 8.0;
    const auto firstTick = (std::int64_t) std::floor (scrollOffset.x / p);
    auto from = (size_t) (std::lower_bound (marks.begin(), marks.end(), firstTick,
                                            [] (const BarLine& mark, std::int64_t t) { return mark.tick < t; })
                          - marks.begin());
    // One mark back, because the beats of a bar that began left of the view can still be inside
    // it. With marks at 0, 3840 and 7680 and a left edge at 5000, the search finds 7680 and this
    // step returns to 3840.
    if (from > 0)
        --from;
    for (size_t i = from; i < marks.size(); ++i)
    {
        const int x = xOfTicks (marks[i].tick);
        if (x > timeline.getRight())
            break;
        if (beats)
        {
            // Beats start one beat after the mark, which has its own line, and stop before the
            // next mark. The last bar has no next mark and runs to the arrangement's end.
            const auto end = i + 1 < marks.size() ? marks[i + 1].tick : arrangement.endTick;
            g.setColour (juce::Colour (beatLine));
            for (auto t = marks[i].tick + beat; t < end; t += beat)
                g.fillRect (xOfTicks (t), timeline.getY(), 1, timeline.getHeight());
        }
        if (i < markMajor.size() && markMajor[i])
            g.setColour (juce::Colour (palette::line));
        else if ((double) ticksPerMark * p * m >= 5.0 && i % (size_t) m == 0)
            g.setColour (juce::Colour (minorLine));
        else
            continue;
        g.fillRect (x, timeline.getY(), 1, timeline.getHeight());
    }
}

// Uses the same major and minor choice as paintGrid, so the ruler's marks stand over the grid
// lines. Without bar lines it shows the arrangement's barGridText instead.
void ArrangementView::paintRuler (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (ruler);
    g.setColour (juce::Colour (palette::line));
    g.fillRect (ruler.getX(), ruler.getBottom() - 1, ruler.getWidth(), 1);
    const auto& marks = arrangement.barLines;
    if (marks.empty())
    {
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (9.0f, false));
        g.drawText (arrangement.barGridText, ruler.getX() + 4, ruler.getY(), std::max (0, ruler.getWidth() - 8),
                    ruler.getHeight(), juce::Justification::centredLeft, true);
        return;
    }
    const double pixelsPerMark = marks.size() >= 2 ? (double) (marks[1].tick - marks[0].tick) * pixelsPerTick() : 0.0;
    const int m = minorStep();
    const auto clipRegion = g.getClipBounds();
    for (size_t i = 0; i < marks.size(); ++i)
    {
        const int x = ruler.getX() + (int) std::lround ((double) marks[i].tick * pixelsPerTick()) - scrollOffset.x;
        // 184 is the label's 4 px offset plus its 180 px width. A mark left of the repainted part
        // still counts while its label reaches in: with that part starting at 500, a mark at 320
        // is drawn and one at 310 is not.
        if (x > clipRegion.getRight() || x + 184 < clipRegion.getX())
            continue;
        if (i < markMajor.size() && markMajor[i])
        {
            g.setColour (juce::Colour (palette::lineHi));
            g.fillRect (x, ruler.getY(), 1, ruler.getHeight());
            g.setColour (juce::Colour (palette::textDim));
            g.setFont (uiFont (9.0f, true));
            g.drawText (marks[i].number, x + 4, ruler.getY(), 180, 15, juce::Justification::centredLeft, false);
            if (marks[i].time.isNotEmpty())
            {
                g.setColour (juce::Colour (palette::textFaint));
                g.setFont (uiFont (9.0f, false));
                g.drawText (marks[i].time, x + 4, ruler.getY() + 15, 180, 15, juce::Justification::centredLeft, false);
            }
        }
        else if (i % (size_t) m == 0 && m * pixelsPerMark >= 5.0)
        {
            // Minor marks get a 7 px tick at the bottom and no label.
            g.setColour (juce::Colour (palette::lineHi));
            g.fillRect (x, ruler.getBottom() - 7, 1, 7);
        }
    }
}

void ArrangementView::paintSections (juce::Graphics& g)
{
    if (sectionsStrip.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (sectionsStrip);
    g.setFont (uiFont (9.0f, false));
    const double p = pixelsPerTick();
    for (const auto& section : arrangement.sections)
    {
        // Both edges are rounded from their own ticks, not from a rounded width. A section that
        // ends on the tick where the next one starts therefore shares its pixel edge, with no gap
        // or overlap.
        const int left = sectionsStrip.getX() + (int) std::lround ((double) section.startTick * p) - scrollOffset.x;
        const int right = sectionsStrip.getX() + (int) std::lround ((double) section.endTick * p) - scrollOffset.x;
        const int width = right - left;
        if (width <= 0)
            continue;
        g.setColour (juce::Colour (palette::panelLight));
        g.fillRect (left, sectionsStrip.getY(), width, sectionsStrip.getHeight());
        const int bar = std::min (2, width);
        g.setColour (juce::Colour (section.colour));
        g.fillRect (left, sectionsStrip.getY(), bar, sectionsStrip.getHeight());
        // A name needs 30 px beside the colour bar. At a width of 40 px, 38 remain and the name is
        // drawn into 28 of them.
        if (width - bar >= 30)
        {
            g.setColour (juce::Colour (palette::accentHi));
            g.drawText (section.name, left + bar + 5, sectionsStrip.getY(), std::max (0, width - bar - 10),
                        sectionsStrip.getHeight(), juce::Justification::centredLeft, true);
        }
    }
}

// Paints the title row and, when the panel is open, the rows below it. Titles and rows use the
// same six column positions, so the two text arrays must keep the same order.
void ArrangementView::paintDetails (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (details);
    g.setColour (juce::Colour (palette::panel));
    g.fillRect (details);
    const int cw = details.getWidth() / 6;
    const int th = std::min (details.getHeight(), 18);
    const juce::String titles[] = {TRANS ("Clip"), TRANS ("Track"), TRANS ("Length"), TRANS ("Notes"), TRANS ("Range"), TRANS ("Key")};
    g.setColour (juce::Colour (palette::textFaint));
    g.setFont (uiFont (10.0f, false));
    for (int i = 0; i < 6; ++i)
        g.drawText (titles[i], details.getX() + 4 + i * cw, details.getY(), std::max (0, std::max (0, cw) - 8), th,
                    juce::Justification::centredLeft, true);
    const float cx = (float) details.getRight() - 12.0f, cy = (float) details.getY() + th / 2.0f;
    juce::Path chevron;
    // Flips the chevron: y grows downwards, so it points down while the panel is open and up while
    // it is closed.
    const float d = detailsOpen ? 1.0f : -1.0f;
    chevron.startNewSubPath (cx - 4, cy - 2 * d);
    chevron.lineTo (cx, cy + 2 * d);
    chevron.lineTo (cx + 4, cy - 2 * d);
    g.setColour (juce::Colour (palette::textSoft));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (! detailsOpen)
        return;
    int top = details.getY() + th;
    g.setColour (juce::Colour (palette::text));
    g.setFont (uiFont (12.0f, false));
    for (const auto& row : detailsRows)
    {
        // Rows are 24 px high and the last one takes what is left. In a panel of 60 px the titles
        // use 18, the first row 24 and the second 18, and further rows are dropped.
        const int h = std::min (details.getBottom() - top, 24);
        if (h <= 0)
            break;
        const juce::String texts[] = {row.clipName, row.trackName, row.lengthText, row.noteCountText, row.pitchRangeText, row.keyText};
        for (int i = 0; i < 6; ++i)
            g.drawText (texts[i], details.getX() + 4 + i * cw, top, std::max (0, cw - 8), h, juce::Justification::centredLeft, true);
        top += h;
    }
}

void ArrangementView::paintSkipped (juce::Graphics& g)
{
    const auto& list = arrangement.unplaced;
    if (list.empty() || skipped.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (skipped);
    g.setColour (juce::Colour (palette::panelLight));
    g.fillRect (skipped);
    g.setColour (juce::Colour (palette::textFaint));
    g.setFont (uiFont (9.0f, false));
    int top = skipped.getY();
    // Draws one line and moves top down for the next. Once the area is full, further calls do
    // nothing, so the code below need not count lines.
    const auto row = [&] (const juce::String& text)
    {
        const int h = std::min (18, skipped.getBottom() - top);
        if (h <= 0)
            return;
        g.drawText (text, skipped.getX() + 4, top, std::max (0, skipped.getWidth() - 8), h, juce::Justification::centredLeft, true);
        top += h;
    };
    row (interfaceCountedText (TRANS ("Skipped clips: COUNT"), (juce::int64)list.size()));
    // The first line counts all skipped clips, then at most five are listed with their reason.
    // With 8 clips the list ends with a line for the 3 others.
    for (size_t i = 0; i < std::min<size_t> (list.size(), 5); ++i)
        row (list[i].trackName + "  " + list[i].clipName + "  " + list[i].reason);
    if (list.size() > 5)
        row (interfaceCountedText (TRANS ("COUNT more"), (juce::int64)list.size() - 5));
}

} // namespace sarnik
