// The Instruments tab: its layout by width and tile count, which tile shows a
// playing sample used on two tracks, clicks against drags, the colours of a
// missing sample, and new contents that keep the scroll and hover.

#include "Tests/UI/ViewShots.h"
#include "UI/Views/ProjectDetail/InstrumentsView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The press point is separate from the current point, so a handler can measure how far the mouse
// has moved since the press. The dragged flag is passed on as given and not worked out from the
// two points.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::Point<int> down, bool dragged = false)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, down.toFloat(), {}, 1, dragged);
}

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return mouseAt (c, p, p);
}

// The columns vary in height through two cycles of 5 and 7, from 0 to -0.4 below the middle and 0
// to 0.4 above it, so the tile has a wave to draw. Dragging is off unless a test asks for it.
InstrumentSampleRow sample (std::int64_t id, bool drag = false)
{
    InstrumentSampleRow s;
    s.sampleId = id;
    s.keyRangeText = "C1-C3";
    s.nameText = "Sample " + juce::String (id) + ".wav";
    s.tooltip = "tip " + juce::String (id);
    s.canPlay = true;
    s.canDrag = drag;
    s.useCount = 1;
    for (int i = 0; i < 80; ++i)
        s.waveColumns.push_back ({-0.4f * (float) (i % 5) / 4.0f, 0.4f * (float) (i % 7) / 6.0f});
    return s;
}

InstrumentRow track (const char* name, std::vector<InstrumentSampleRow> samples)
{
    InstrumentRow t;
    t.trackText = name;
    t.kindText = "Simpler";
    t.sampleCountText = juce::String ((int) samples.size()) + " samples";
    // The samples are moved last, because the count text above still reads their size.
    t.samples = std::move (samples);
    return t;
}

// Stops at the first pixel with strong red and green and little blue. An empty area gives false.
bool yellowIn (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 180 && c.getGreen() > 160 && c.getBlue() < 90)
                return true;
        }
    return false;
}
} // namespace

// The second track has no samples, so its header shows where the first block ends and its block
// shows the height of a header alone.
TEST (InstrumentsView, laysOutColumnsByWidthAndBlocksByTileRows)
{
    const struct
    {
        int width;
        int columns, tileWidth;
    } widths[] = {{150, 1, 112}, {300, 2, 126}, {900, 7, 117}};
    for (const auto& w : widths)
    {
        InstrumentsView view;
        view.setBounds (0, 0, w.width, 400);
        view.resetTracks ({track ("Keys", {sample (1), sample (2), sample (3), sample (4), sample (5)}), track ("Empty", {})});
        const auto& tiles = view.tileRects()[0];
        EXPECT_EQ (tiles[0].getWidth(), w.tileWidth) << w.width;
        // Counts the tiles that share the top edge of the first one, which gives the columns
        // actually filled.
        int columns = 0;
        for (const auto& t : tiles)
            columns += t.getY() == tiles[0].getY() ? 1 : 0;
        // Only five tiles exist, so at 900 px the first row fills five of the seven columns. The
        // tile width still comes from seven.
        EXPECT_EQ (columns, std::min (5, w.columns)) << w.width;
        if (w.columns == 2)
        {
            // Five tiles in two columns: 60 * 3 + 6 * 2 + 46; then a block of no tiles, 46.
            EXPECT_EQ (view.headerRects()[1].getY(), 16 + 238);
            EXPECT_EQ (view.contentHeight(), 16 + 238 + 46 - 2);
        }
    }
    InstrumentsView empty;
    empty.setBounds (0, 0, 300, 200);
    empty.resetTracks ({});
    EXPECT_EQ (empty.contentHeight(), 14);
}

TEST (InstrumentsView, aSampleOnTwoTracksPlaysOnTheSelectedTileElseOnTheFirst)
{
    InstrumentsView view;
    view.setBounds (0, 0, 600, 400);
    view.resetTracks ({track ("Keys", {sample (1), sample (7)}), track ("Pad", {sample (7)})});
    view.setPlayback (7, 0.5, true);
    // Playback names a sample and not a tile. With nothing selected, the first tile in track order
    // that holds sample 7 is taken: track 0, tile 1.
    EXPECT_EQ (view.playingTile(), (InstrumentsView::Item{0, 1}));

    std::vector<std::int64_t> played;
    view.onPlayItem = [&] (std::int64_t id) { played.push_back (id); };
    const auto second = view.tileArea ({1, 0}).getCentre();
    view.mouseDown (mouseAt (view, second));
    view.mouseUp (mouseAt (view, second));
    EXPECT_EQ (played, std::vector<std::int64_t>{7});
    // The click selected the tile on the second track, and the mark moves there without another
    // call to setPlayback.
    EXPECT_EQ (view.playingTile(), (InstrumentsView::Item{1, 0}));
    EXPECT_EQ (view.selectedPlayableItem(), 7);

    // The play line of the playing tile, in the light accent.
    const auto image = snapshotSaved (view, "instruments-playing");
    const auto tile = view.tileArea ({1, 0});
    int lines = 0;
    // Counts along one pixel row of the tile, leaving out 6 px at each side. Exactly one match
    // means a line one pixel wide.
    for (int x = tile.getX() + 6; x < tile.getRight() - 6; ++x)
    {
        const auto c = image.getPixelAt (x, tile.getY() + 22);
        lines += c.getRed() > 240 && c.getGreen() > 140 && c.getGreen() < 180 && c.getBlue() < 80 ? 1 : 0;
    }
    EXPECT_EQ (lines, 1);
    view.setPlayback (0, 0.0, false);
    EXPECT_FALSE (view.playingTile().valid());
}

TEST (InstrumentsView, aPressPlaysOnlyWhenReleasedOnItsTileWithoutADrag)
{
    // A draggable tile starts a drag at a move of 7 px but not at 4 or 5. A tile that cannot be
    // dragged still plays after 7 px, since the release is on the same tile. A release over
    // another tile does nothing.
    const struct
    {
        const char* what;
        bool draggable;
        juce::Point<int> move; // from the press; {0, 0} releases in place
        bool releaseOnOther;
        int plays, drags;
    } cases[] = {{"a click", false, {}, false, 1, 0},
                 {"released over another tile", false, {}, true, 0, 0},
                 {"a drag of a draggable tile", true, {0, 7}, false, 0, 1},
                 {"a short move of a draggable tile", true, {0, 4}, false, 1, 0},
                 {"a drag of a tile that cannot be dragged", false, {0, 7}, false, 1, 0}};
    for (const auto& c : cases)
    {
        InstrumentsView view;
        view.setBounds (0, 0, 600, 400);
        view.resetTracks ({track ("Keys", {sample (1, c.draggable), sample (2, c.draggable)})});
        int plays = 0, drags = 0;
        view.onPlayItem = [&] (std::int64_t) { ++plays; };
        view.onDragItem = [&] (std::int64_t) { ++drags; };
        const auto press = view.tileArea ({0, 0}).getCentre();
        const auto release = c.releaseOnOther ? view.tileArea ({0, 1}).getCentre() : press + c.move;
        view.mouseDown (mouseAt (view, press));
        if (c.move != juce::Point<int>())
        {
            view.mouseDrag (mouseAt (view, press + c.move, press, true));
            // The second event goes one pixel further. The expected count of one drag shows that a
            // press hands its sample out once, however many drag events follow.
            view.mouseDrag (mouseAt (view, press + c.move + juce::Point<int> (0, 1), press, true));
        }
        // The release carries the dragged flag for every moved case, also for those that must
        // play, so the flag alone cannot decide between a click and a drag.
        view.mouseUp (mouseAt (view, release, press, c.move != juce::Point<int>()));
        EXPECT_EQ (plays, c.plays) << c.what;
        EXPECT_EQ (drags, c.drags) << c.what;
    }
}

TEST (InstrumentsView, aMissingSampleIsYellowAndNewContentsKeepScrollAndHover)
{
    InstrumentsView view;
    view.setBounds (0, 0, 300, 150);
    auto gone = sample (3);
    gone.missing = true;
    // Without wave columns the yellow found below cannot come from a wave.
    gone.waveColumns.clear();
    std::vector<InstrumentRow> tracks = {track ("Keys", {sample (1), sample (2), gone, sample (4), sample (5)})};
    view.resetTracks (tracks);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.5f;
    view.mouseWheelMove (mouseAt (view, {50, 50}), wheel);
    // Five tiles in two columns make 252 px of content in a view of 150, which leaves 102 px to
    // scroll, so the 60 px are not cut short.
    EXPECT_EQ (view.scrollOffset(), 60);
    // Taken after the scroll, because the mouse and the picture use the positions now on show.
    const auto missingTile = view.tileArea ({0, 2});
    view.mouseMove (mouseAt (view, missingTile.getCentre()));
    const auto image = snapshotSaved (view, "instruments-missing");
    EXPECT_TRUE (yellowIn (image, missingTile.reduced (6, 20)));
    EXPECT_FALSE (yellowIn (image, view.tileArea ({0, 3}).reduced (6, 20)));

    // Waves arriving for the same project: the same shape keeps everything.
    tracks[0].samples[0].waveColumns.clear();
    // Only a wave changed; the tracks and their tile counts are the same, so the offset and the
    // hovered tile still mean the same things.
    view.setTracks (tracks);
    EXPECT_EQ (view.scrollOffset(), 60);
    EXPECT_EQ (view.hovered(), (InstrumentsView::Item{0, 2}));
    // Another shape starts again at the top.
    tracks[0].samples.pop_back();
    // Four samples instead of five are another shape. The hovered tile 2 still exists, yet its
    // index could now mean another sample, so the hover goes too.
    view.setTracks (tracks);
    EXPECT_EQ (view.scrollOffset(), 0);
    EXPECT_FALSE (view.hovered().valid());
}

} // namespace sarnik
