// The sessions grid: the tile that started a sample keeps its play head also
// when the sample starts after the click, the grid's sizes and scrolling, the
// arrow-key moves, clicks that select rather than play, and the outlines of a
// pattern's occurrences.

#include "Tests/UI/ViewShots.h"
#include "UI/Look/Palette.h"
#include "UI/Views/ProjectDetail/SessionView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// A single left click at p, with the press at the same point, so nothing counts as dragged.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

// The pointer is at to while the press stays at from, and the last argument marks the mouse as
// dragged. The view can read the drag distance from the two points.
juce::MouseEvent dragTo (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, from.toFloat(), {}, 1, true);
}

// Makes a tile that can be played and dragged. A sample id of 0 stands for a MIDI clip, which gets
// a note picture in place of a waveform.
SessionCell cell (int column, int row, std::int64_t clip, std::int64_t sample)
{
    SessionCell c;
    c.columnIndex = column;
    c.sceneIndex = row;
    c.clipId = clip;
    c.sampleId = sample;
    c.canPlay = true;
    c.canDrag = true;
    c.colour = 0xff4a90d9;
    c.nameFact.value = "Clip " + juce::String (clip);
    if (sample != 0)
        c.wavePicture = makeWavePicture (std::vector<WaveColumn> (64, WaveColumn{-0.5f, 0.5f}), 2.0);
    else
        c.notePicture.boxes = {{0.1, 0.4, 0.3, 0.1, {}}};
    return c;
}

// Two tiles play sample 7, one sample 9, one is a MIDI clip; scenes 0 and 1 hold
// clips, two empty scenes follow.
SessionGrid fourCells()
{
    SessionGrid grid;
    grid.sceneCaptions = {"Intro", "Drop", "Empty 1", "Empty 2"};
    grid.scenePlayable = {true, true, false, false};
    grid.columns = {{"Drums", 0xffd94a4a, 1, {}}, {"Bass", 0xff4ad97a, 2, {}}};
    // Listed row by row, so clips 10, 20, 30 and 40 have the index column + 2 * row from 0 to 3
    // that the playback cases use.
    grid.cells = {cell (0, 0, 10, 7), cell (1, 0, 20, 7), cell (0, 1, 30, 9), cell (1, 1, 40, 0)};
    grid.trailingEmptyScenes = 2;
    return grid;
}

juce::Point<int> playButtonOf (const SessionView& view, int column, int row)
{
    // The tile is the cell less a margin of 2 px on each side, and a point 6 px in from its top
    // left corner hits the play button.
    return view.cellArea (column, row).reduced (2).getTopLeft() + juce::Point<int> (6, 6);
}
} // namespace

// Clips 10 and 20 share sample 7, so the playing sample alone cannot tell which tile to mark. Each
// case is a sequence of clicks and playback reports, and at most one tile may show as playing
// after it.
TEST (SessionView, theTileThatStartedASampleShowsItsPlayHeadAlsoWhenTheSampleStartsLater)
{
    // The user's actions and the playback reports, kept in one list so that a case can put them in
    // any order.
    enum Step
    {
        clickPlay,
        doubleClick,
        loading,
        plays7,
        plays9,
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<Step, int>> steps; // step and the cell's column + 2 * row
        std::int64_t expectPlaying;              // the one audio clip drawn as playing, 0 for none
    } cases[] = {
        {"clicked while the sample loads", {{clickPlay, 0}, {loading, 0}, {plays7, 0}}, 10},
        {"clicked, then the sample plays at once", {{clickPlay, 1}, {plays7, 0}}, 20},
        {"clicked while it already plays", {{plays7, 0}, {clickPlay, 1}}, 20},
        {"double click while loading", {{doubleClick, 2}, {loading, 0}, {plays9, 0}}, 30},
        {"started elsewhere", {{plays7, 0}}, 0},
        {"a click on one sample, then another sample plays", {{clickPlay, 0}, {loading, 0}, {plays9, 0}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new view for each case, so no remembered click carries over from the one before.
        SessionView view;
        view.setBounds (0, 0, 600, 400);
        view.setScenes (fourCells());
        int plays = 0;
        view.onPlayClip = [&] (std::int64_t, std::int64_t) { ++plays; };
        for (const auto& [step, index] : c.steps)
        {
            // Splits the index back into a cell, for example 2 into column 0, row 1, which is clip
            // 30. The playback steps ignore it.
            const int column = index % 2, row = index / 2;
            switch (step)
            {
                case clickPlay:
                    // The move has to come first: the play button works only on the hovered tile,
                    // and a press without it would just select.
                    view.mouseMove (mouseAt (view, playButtonOf (view, column, row)));
                    view.mouseDown (mouseAt (view, playButtonOf (view, column, row)));
                    break;
                case doubleClick: view.mouseDoubleClick (mouseAt (view, view.cellArea (column, row).getCentre())); break;
                // Reports sample 0, meaning that nothing sounds yet. This must not make the view
                // forget which tile was clicked.
                case loading: view.setPlayback (0, {}); break;
                case plays7: view.setPlayback (7, {0.5, true}); break;
                case plays9: view.setPlayback (9, {0.5, true}); break;
            }
        }
        // Clip 40 is left out because it is MIDI and has no sample. An expectation of 0 matches
        // none of these, so all three must then be idle.
        for (const std::int64_t clip : {10, 20, 30})
        {
            EXPECT_EQ (view.cellPlays (clip), clip == c.expectPlaying) << clip;
            EXPECT_EQ (view.cellPlayHead (clip).has_value(), clip == c.expectPlaying) << clip;
        }
        if (c.expectPlaying != 0)
        {
            // The play head is drawn halfway across the playing tile's content.
            const auto image = snapshotSaved (view, "sessions-playing");
            // Finds the playing clip's cell again from its id, the reverse of the table in
            // fourCells.
            const int index = c.expectPlaying == 10 ? 0 : c.expectPlaying == 20 ? 1 : 2;
            const auto tile = view.cellArea (index % 2, index / 2).reduced (2);
            // Playback was reported at 0.5, so the head stands in the middle of the tile, and 40
            // px down lies in its content. The limits accept an orange and rule out the tile's own
            // 0xff4a90d9, whose blue is 217.
            const auto head = image.getPixelAt (tile.getX() + tile.getWidth() / 2, tile.getY() + 40);
            EXPECT_GT (head.getRed(), 200);
            EXPECT_GT (head.getGreen(), 100);
            EXPECT_LT (head.getBlue(), 80);
        }
    }
}

// Uses a view smaller than its content, so that both scroll limits can be reached.
TEST (SessionView, sizesScrollsAndSaysHowManyScenesAreEmpty)
{
    SessionView view;
    view.setBounds (0, 0, 300, 150);
    auto grid = fourCells();
    // Keeps the first two columns and adds three copies of column 0 to make the content wide.
    grid.columns.resize (5, grid.columns[0]);
    view.setScenes (grid);
    EXPECT_EQ (view.shownScenes(), 2);
    // The four scenes less two trailing empty ones leave two rows of 58 px, followed by a line of
    // 26 px, 142 px in all.
    EXPECT_EQ (view.contentHeight(), 2 * 58 + 26);
    EXPECT_EQ (view.contentWidth(), 5 * 120);
    // Of 300 by 150 px, 100 are taken on the left and 24 at the top, and 10 remain free at the
    // right and bottom.
    EXPECT_EQ (view.gridBounds(), juce::Rectangle<int> (100, 24, 190, 116));

    // The wheel steps add up on the same view. One step sideways is a column of 120 px. Downwards
    // the end is reached at 142 - 116 = 26, sideways at 600 - 190 = 410, and large steps back stop
    // at 0.
    const struct
    {
        float dx, dy;
        juce::Point<int> expect;
    } wheels[] = {{-1.0f, 0.0f, {120, 0}}, {0.0f, -1.0f, {120, 26}}, {-9.0f, -9.0f, {600 - 190, 142 - 116}},
                  {9.0f, 9.0f, {0, 0}}};
    for (const auto& w : wheels)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = w.dx;
        wheel.deltaY = w.dy;
        // The point lies inside the grid, right of the 100 px and below the 24 px kept for the
        // captions.
        view.mouseWheelMove (mouseAt (view, {150, 60}), wheel);
        EXPECT_EQ (view.scrollPosition(), w.expect) << w.dx << " " << w.dy;
    }

    // A grid wider than its content does not scroll sideways.
    view.setBounds (0, 0, 900, 400);
    // The grid is now 790 px wide and the content 600, so the request for 500 is cut to 0.
    view.setScrollPosition (500, 0);
    EXPECT_EQ (view.scrollPosition().x, 0);

    // Nothing but the empty text when the builder gave one.
    grid.emptyText = "No scenes";
    view.setScenes (grid);
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    // One pixel inside the grid's corner. The grid still holds its cells here, so the text has to
    // take precedence over them.
    EXPECT_EQ (image.getPixelAt (101, 25), juce::Colour (0xff17191c)) << "no grid line";
}

// Walks through the grid step by step; each step starts from the clip the one before highlighted.
TEST (SessionView, arrowKeysMoveTheSelectionAlongRowsAndColumns)
{
    SessionView view;
    view.setBounds (0, 0, 600, 400);
    auto grid = fourCells();
    grid.cells.push_back (cell (3, 0, 50, 0)); // a gap of two columns in scene 0
    view.setScenes (grid);
    std::vector<std::int64_t> selected;
    view.onClipSelected = [&] (std::int64_t key) { selected.push_back (key); };
    // Without a selection the first step picks clip 10 whatever its direction. Moving right from
    // 20 passes the empty column 2 and lands on 50. Steps off the last clip of a row or column
    // return false and leave the highlight alone.
    const struct
    {
        int dx, dy;
        bool moved;
        std::int64_t highlighted;
    } steps[] = {{0, 1, true, 10},  {1, 0, true, 20},  {1, 0, true, 50}, {1, 0, false, 50},
                 {-1, 0, true, 20}, {0, 1, true, 40},  {0, 1, false, 40}, {-1, 0, true, 30}};
    for (const auto& s : steps)
    {
        EXPECT_EQ (view.moveSelection (s.dx, s.dy), s.moved) << s.dx << " " << s.dy;
        EXPECT_EQ (view.getHighlightedClip(), s.highlighted);
    }
    // Six reports for eight steps, because the two refused ones must not announce a selection
    // again.
    EXPECT_EQ (selected, (std::vector<std::int64_t>{10, 20, 50, 20, 40, 30}));
    // The last step ended on clip 30, which plays sample 9.
    EXPECT_EQ (view.getSelectedSampleId(), 9);

    // The arrow keys do the same while the grid has the focus; other keys go on.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (view.getHighlightedClip(), 10);
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (view.getHighlightedClip(), 20);
    // False leaves the key to the window or a parent, so the grid does not swallow keys it has no
    // use for.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

// Sends presses to a tile, its grip, an empty part of the grid and a scene caption, and checks
// that each triggers only its own event.
TEST (SessionView, aPlayButtonOfATileNotHoveredSelectsAndEmptyGridClears)
{
    SessionView view;
    view.setBounds (0, 0, 600, 400);
    view.setScenes (fourCells());
    // The scene starts at -1 because 0 is a valid scene index.
    int plays = 0, cleared = 0, scenes = -1;
    std::int64_t dragged = 0;
    view.onPlayClip = [&] (std::int64_t, std::int64_t) { ++plays; };
    view.onSelectionCleared = [&] { ++cleared; };
    view.onPlayScene = [&] (int scene) { scenes = scene; };
    view.onDragClip = [&] (std::int64_t key, std::int64_t) { dragged = key; };

    // No mouse move comes before this press, so the tile is not hovered and its button area only
    // selects.
    view.mouseDown (mouseAt (view, playButtonOf (view, 1, 1)));
    EXPECT_EQ (plays, 0);
    EXPECT_EQ (view.getHighlightedClip(), 40);

    // The grip of the hovered tile drags once the mouse moved 6 px.
    const auto grip = clipDragGripArea (view.cellArea (0, 0).reduced (2), true, true).getCentre();
    // The grip too belongs to the hovered tile, so the mouse has to get there before the press.
    view.mouseMove (mouseAt (view, grip));
    view.mouseDown (mouseAt (view, grip));
    view.mouseDrag (dragTo (view, grip, grip + juce::Point<int> (0, 3)));
    EXPECT_EQ (dragged, 0);
    // 7 px from the press point is past the threshold that 3 px did not reach. The distance counts
    // from the press, not from the last drag event.
    view.mouseDrag (dragTo (view, grip, grip + juce::Point<int> (0, 7)));
    EXPECT_EQ (dragged, 10);

    // The grid has two columns, so column 3 is free space beside the tiles.
    view.mouseDown (mouseAt (view, view.cellArea (3, 0).getCentre()));
    EXPECT_EQ (cleared, 1);
    EXPECT_EQ (view.getHighlightedClip(), 0);

    // Left of the grid, below the 24 px at the top and one scene of 58 px, and 29 px into the
    // next: the middle of scene 1.
    view.mouseDown (mouseAt (view, {15, 24 + 58 + 29}));
    EXPECT_EQ (scenes, 1);
}

// Tells the outline of an occurrence from the border of the highlighted clip by their width at the
// tile's left edge.
TEST (SessionView, occurrencesOfThePatternGetAThinAccentOutlineUntilNewScenesAreShown)
{
    SessionView view;
    view.setBounds (0, 0, 500, 300);
    view.setScenes (fourCells());
    view.setHighlightedClip (10);
    // Clip 10 is both highlighted and an occurrence, so the picture shows which of the two borders
    // wins.
    view.setVisibleClipKeys ({10, 40});
    const auto accent = juce::Colour (palette::accent);
    // Looks inset pixels in from the tile's left edge at half its height, and asks for exactly the
    // accent colour.
    const auto edgeOf = [&] (const juce::Image& picture, int column, int row, int inset)
    {
        const auto tile = view.cellArea (column, row).reduced (2);
        return picture.getPixelAt (tile.getX() + inset, tile.getCentreY()) == accent;
    };
    const auto picture = snapshotSaved (view, "sessions-occurrences");
    EXPECT_TRUE (edgeOf (picture, 1, 1, 0)) << "the occurrence's edge";
    EXPECT_FALSE (edgeOf (picture, 1, 1, 1)) << "one pixel only";
    EXPECT_TRUE (edgeOf (picture, 0, 0, 1)) << "the highlighted clip keeps its wider border";
    EXPECT_FALSE (edgeOf (picture, 1, 0, 0)) << "a clip of another pattern";

    // The grid has the same content as before, so it is the call itself that drops the keys and
    // not a change of clips.
    view.setScenes (fourCells());
    EXPECT_TRUE (view.visibleClipKeys().empty());
    // The view is drawn again and the pixel checked that had the outline before, so the cleared
    // keys are seen to reach the drawing.
    EXPECT_FALSE (edgeOf (view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f), 1, 1, 0));
}

} // namespace sarnik
