/*
 * Lays out, paints and handles the mouse for a scrolling grid of sample tiles grouped by track.
 * resetTracks and setTracks fill rows, layout turns them into header and tile rectangles in
 * content coordinates, and painting and hit testing shift those by offset to reach view
 * coordinates. rows, headers and tiles are indexed in parallel, so a change in the number of
 * tracks or samples has to go through layout before the next paint. Playback state is pushed in
 * with setPlayback, while plays and drags go out through onPlayItem and onDragItem.
 */
#include "UI/Views/ProjectDetail/InstrumentsView.h"

#include "UI/Controls/PeakNormalisation.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/WaveformPainting.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr int tileHeight = 60;
constexpr int gap = 6;

// Runs on each paint of a tile that has a waveform, so its cost grows with the number of columns.
// The braces fill PeakRecord by position, so the order of its fields matters here.
std::vector<PeakRecord> peakRecordsOf (const std::vector<WaveColumn>& columns)
{
    std::vector<PeakRecord> records;
    records.reserve (columns.size());
    for (const auto& c : columns)
        records.push_back ({c.minimum, c.maximum, c.lowShare, c.midShare, c.highShare});
    return records;
}

} // namespace

InstrumentsView::InstrumentsView()
{
    setTitle (TRANS ("Instruments"));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (palette::lineHi));
    bar.setAutoHide (true);
    bar.addListener (this);
    addAndMakeVisible (bar);
}

InstrumentsView::~InstrumentsView()
{
    bar.removeListener (this);
}

void InstrumentsView::resetTracks (const std::vector<InstrumentRow>& tracks)
{
    rows = tracks;
    offset = 0;
    // These are indices into the old rows and would point at unrelated samples once the rows are
    // replaced.
    selectedItem = hoverItem = pressedItem = {};
    dragStarted = false;
    layout();
    repaint();
}

// Tile rectangles depend on the sample counts and not on the contents, so with equal counts the
// rows can be swapped without a new layout. Counts of 3 and 5 replaced by 3 and 5 keep everything;
// 3 and 4 end in resetTracks.
void InstrumentsView::setTracks (const std::vector<InstrumentRow>& tracks)
{
    bool sameShape = tracks.size() == rows.size();
    // The track counts are compared first, so rows[i] stays in range, and the loop stops at the
    // first difference.
    for (size_t i = 0; sameShape && i < tracks.size(); ++i)
        sameShape = tracks[i].samples.size() == rows[i].samples.size();
    if (!sameShape)
    {
        resetTracks (tracks);
        return;
    }
    rows = tracks;
    repaint();
}

void InstrumentsView::setPlayback (std::int64_t sampleId, double progress, bool valid)
{
    playingKey = sampleId;
    playProgress = progress;
    playValid = valid;
    repaint();
}

// The result points into rows and is valid only until the next resetTracks or setTracks. Stale or
// empty indices give null, which the callers use as their range check.
const InstrumentSampleRow* InstrumentsView::itemOf (Item item) const
{
    if (!item.valid() || item.track >= (int) rows.size() || item.item >= (int) rows[(size_t) item.track].samples.size())
        return nullptr;
    return &rows[(size_t) item.track].samples[(size_t) item.item];
}

std::int64_t InstrumentsView::selectedPlayableItem() const
{
    const auto* item = itemOf (selectedItem);
    return item != nullptr && item->canPlay ? item->sampleId : 0;
}

// Rebuilds all rectangles in content coordinates, with 0 at the top of the unscrolled content. It
// has to run after a change of size or of sample counts.
void InstrumentsView::layout()
{
    bar.setBounds (getWidth() - std::min (getWidth(), 10), 0, std::min (getWidth(), 10), getHeight());
    const int w = std::max (112, getWidth() - 42);
    // As many columns as fit with tiles at least 112 wide and gaps of 6. A view 400 wide gives w =
    // 358, n = 364 / 118 = 3 and tiles of (358 - 18 + 6) / 3 = 115.
    const int n = std::max (1, (w + gap) / 118);
    const int tileWidth = (w - gap * n + gap) / n;
    headers.clear();
    tiles.clear();
    int y = 16;
    for (const auto& track : rows)
    {
        headers.emplace_back (16, y, w, 20);
        std::vector<juce::Rectangle<int>> own;
        const int count = (int) track.samples.size();
        // Tiles start 8 below the 20 high header, and the row step of 66 is tileHeight plus gap,
        // so it must change along with them.
        for (int j = 0; j < count; ++j)
            own.emplace_back (16 + (j % n) * (tileWidth + gap), y + 28 + (j / n) * 66, tileWidth, tileHeight);
        tiles.push_back (std::move (own));
        const int r = (count + n - 1) / n;
        // Two tile rows advance y by 120 + 6 + 46 = 172: 28 down to the first tile, 126 of tiles
        // and 18 of space below. A track without samples is split off because gap * (r - 1) would
        // be negative for it.
        y += r >= 1 ? tileHeight * r + gap * (r - 1) + 46 : 46;
    }
    height = y - 2;
    // The lower limit of 1 keeps the range from being empty. No notification is sent, so these
    // calls do not come back through scrollBarMoved while the layout is still being settled.
    bar.setRangeLimits (0.0, (double) std::max (height, 1), juce::dontSendNotification);
    // Keeps the scroll position across a resize, but pulls it back when the content has become
    // shorter than before.
    offset = std::clamp (offset, 0, std::max (height - getHeight(), 0));
    bar.setCurrentRange ((double) offset, (double) getHeight(), juce::dontSendNotification);
    repaint();
}

void InstrumentsView::resized()
{
    layout();
}

juce::Rectangle<int> InstrumentsView::tileArea (Item item) const
{
    if (itemOf (item) == nullptr || item.track >= (int) tiles.size() || item.item >= (int) tiles[(size_t) item.track].size())
        return {};
    return tiles[(size_t) item.track][(size_t) item.item].translated (0, -offset);
}

InstrumentsView::Item InstrumentsView::tileAt (juce::Point<int> point) const
{
    // Tiles never get narrower than 112, so in a view less than 138 wide they reach under the
    // scroll bar. Points there belong to the bar.
    if (point.x >= bar.getX())
        return {};
    for (int t = 0; t < (int) tiles.size(); ++t)
        for (int i = 0; i < (int) tiles[(size_t) t].size(); ++i)
            if (tiles[(size_t) t][(size_t) i].translated (0, -offset).contains (point))
                return {t, i};
    return {};
}

InstrumentsView::Item InstrumentsView::playingTile() const
{
    if (playingKey == 0)
        return {};
    // Several tracks may use the sample: the selected tile, else the first one.
    if (const auto* item = itemOf (selectedItem); item != nullptr && item->sampleId == playingKey)
        return selectedItem;
    for (int t = 0; t < (int) rows.size(); ++t)
        for (int i = 0; i < (int) rows[(size_t) t].samples.size(); ++i)
            if (rows[(size_t) t].samples[(size_t) i].sampleId == playingKey)
                return {t, i};
    return {};
}

// In a tile 60 high the key line takes 4 to 18, the waveform 20 to 39 and the name 41 to 56. The
// max calls keep widths and heights from going negative in small areas.
void InstrumentsView::drawTile (juce::Graphics& g, juce::Rectangle<int> area, const InstrumentSampleRow& item, bool hovered,
                                bool playing) const
{
    const auto body = area.toFloat().reduced (0.5f);
    g.setColour (juce::Colour (playing ? palette::accentSoft : palette::panel));
    g.fillRoundedRectangle (body, 4.0f);
    if (hovered && !playing)
    {
        g.setColour (juce::Colour (0x09ffffff));
        g.fillRoundedRectangle (body, 4.0f);
    }
    g.setColour (juce::Colour (playing ? palette::accent : hovered ? palette::lineHi : palette::line));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    const int x = area.getX() + 6;
    const int w = std::max (0, area.getWidth() - 12);
    const juce::Rectangle<int> top (x, area.getY() + 4, w, std::min (14, std::max (0, area.getHeight() - 4)));
    const juce::Rectangle<int> bottom (x, area.getBottom() - 4 - 15, w, 15);
    const juce::Rectangle<int> middle (x, top.getBottom() + 2, w, std::max (0, bottom.getY() - 2 - (top.getBottom() + 2)));

    g.setFont (uiFont (10.0f, false));
    g.setColour (juce::Colour (palette::textFaint));
    auto keyLine = top;
    if (item.useCount > 1)
    {
        const auto count = juce::String ((int) item.useCount) + "x";
        g.drawText (count, top, juce::Justification::centredRight, false);
        // The key range ends before the count.
        keyLine.removeFromRight (std::min (keyLine.getWidth(),
                                           (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (count)) + 4));
    }
    g.drawFittedText (item.keyRangeText, keyLine, juce::Justification::centredLeft, 1);

    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (item.missing ? palette::textDim : palette::text));
    g.drawText (item.nameText, bottom, juce::Justification::centredLeft, true);

    if (!item.waveColumns.empty())
    {
        const auto scaled = normalisePeaks (peakRecordsOf (item.waveColumns));
        drawPlainPeakBars (g, middle, scaled.peaks, juce::Colour (playing || hovered ? 0xffd17d2c : 0xffb86a20));
        if (playing && playValid)
        {
            // The bars show only the kept part of the sample, so progress is rescaled to it: 0.25
            // with a kept fraction of 0.5 puts the line at half the width. Beyond the kept part
            // the line stays at the right end, and the tiny lower bound prevents a division by
            // zero.
            const double fraction = std::min (1.0, playProgress / std::max (1.0e-9, scaled.keptFraction));
            g.setColour (juce::Colour (palette::accentHi));
            g.fillRect (xAtFraction (middle, fraction), middle.getY(), 1, middle.getHeight());
        }
    }
    else
    {
        g.setFont (uiFont (10.0f, false));
        g.setColour (juce::Colour (item.missing ? palette::warning : palette::textDim));
        g.drawFittedText (item.waveFact.value.isEmpty() ? TRANS ("unknown") : item.waveFact.value, middle,
                          juce::Justification::centred, 1, 0.85f);
    }
}

void InstrumentsView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    if (rows.empty())
        return;
    // Looked up once per paint, so at most one tile is highlighted even when several tracks use
    // the playing sample.
    const auto playing = playingTile();
    const auto clip = g.getClipBounds();
    const int w = std::max (112, getWidth() - 42);
    for (int t = 0; t < (int) rows.size(); ++t)
    {
        const auto& track = rows[(size_t) t];
        const auto header = headers[(size_t) t].translated (0, -offset);
        if (header.intersects (clip))
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textFaint));
            g.drawText (track.sampleCountText, header, juce::Justification::centredRight, true);
            const auto nameFont = uiFont (13.0f, true);
            // The name takes at most half of the header width, so a long one is cut short and
            // leaves space for the kind text and the count.
            const int nameWidth = std::min ((int) std::ceil (nameFont.getStringWidthFloat (track.trackText)), w / 2);
            g.setFont (nameFont);
            g.setColour (juce::Colour (palette::text));
            g.drawText (track.trackText, header.withWidth (nameWidth), juce::Justification::centredLeft, true);
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::textDim));
            const int kindX = header.getX() + nameWidth + 8;
            // 80 pixels at the right are left to the sample count. If the name already reaches
            // into them, the width becomes 0 rather than negative.
            g.drawText (track.kindText, kindX, header.getY(), std::max (0, header.getRight() - kindX - 80), header.getHeight(),
                        juce::Justification::centredLeft, true);
        }
        for (int i = 0; i < (int) track.samples.size(); ++i)
        {
            const auto area = tiles[(size_t) t][(size_t) i].translated (0, -offset);
            // Tiles outside the clip are skipped, which saves preparing their waveforms.
            if (!area.intersects (clip))
                continue;
            const Item here {t, i};
            drawTile (g, area, track.samples[(size_t) i], here == hoverItem, here == playing);
        }
    }
}

void InstrumentsView::mouseMove (const juce::MouseEvent& event)
{
    const auto item = tileAt (event.getPosition());
    // Repaints only when the pointer crosses into another tile or leaves the tiles, not on every
    // move.
    if (!(item == hoverItem))
    {
        hoverItem = item;
        repaint();
    }
}

void InstrumentsView::mouseExit (const juce::MouseEvent&)
{
    if (hoverItem.valid())
    {
        hoverItem = {};
        repaint();
    }
}

// Selects at the press, before it is known whether a click or a drag follows. A press beside the
// tiles keeps the earlier selection.
void InstrumentsView::mouseDown (const juce::MouseEvent& event)
{
    pressedItem = tileAt (event.getPosition());
    dragStarted = false;
    if (pressedItem.valid())
        selectedItem = pressedItem;
    repaint();
}

void InstrumentsView::mouseDrag (const juce::MouseEvent& event)
{
    const auto* item = itemOf (pressedItem);
    if (item == nullptr || !item->canDrag || dragStarted || event.getDistanceFromDragStart() < 6)
        return;
    // Set before the callback so that one press starts at most one drag, and so that mouseUp does
    // not also play the sample.
    dragStarted = true;
    const auto id = item->sampleId;
    if (onDragItem)
        onDragItem (id);
}

// Plays only if the release is on the pressed tile and no drag was started; moving off the tile
// before releasing cancels the click.
void InstrumentsView::mouseUp (const juce::MouseEvent& event)
{
    const auto pressed = pressedItem;
    pressedItem = {};
    const auto* item = itemOf (pressed);
    if (item == nullptr || dragStarted || !(tileAt (event.getPosition()) == pressed) || !item->canPlay)
        return;
    // The id is copied out first, so nothing depends on the row if the callback replaces the
    // tracks.
    const auto id = item->sampleId;
    if (onPlayItem)
        onPlayItem (id);
}

void InstrumentsView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY scrolls towards the top: 0.5 lowers offset by 60 pixels, and the clamp
    // stops it at either end of the content.
    offset = std::clamp (offset - (int) std::lround (wheel.deltaY * 120.0f), 0, std::max (height - getHeight(), 0));
    bar.setCurrentRange ((double) offset, (double) getHeight(), juce::dontSendNotification);
    repaint();
}

// Reached when the bar itself is moved. The other places that change offset update the bar
// silently, so the two do not call each other in a loop.
void InstrumentsView::scrollBarMoved (juce::ScrollBar*, double start)
{
    offset = (int) std::lround (start);
    repaint();
}

// Looks up the tile under the mouse at the time of the call instead of using hoverItem, so it is
// also right after a scroll without a mouse move.
juce::String InstrumentsView::getTooltip()
{
    const auto* item = itemOf (tileAt (getMouseXYRelative()));
    return item != nullptr ? item->tooltip : juce::String();
}

} // namespace sarnik
