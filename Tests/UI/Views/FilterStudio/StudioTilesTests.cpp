// The filter studio's result tiles: the grid and its groups, selection by mouse
// and keys, the play head, and pixels of rendered tiles.

#include "UI/Views/FilterStudio/StudioTiles.h"
#include "UI/Views/FilterStudio/TileDrawing.h"

#include "App/ProjectDetail/Pictures.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// A negative id makes a file, a positive one a pattern; 0 is left free because the tiles use it
// for "none". A heading that is not empty starts a new group at this tile, and the tiles after it
// without one belong to that group.
StudioItem tile (std::int64_t id, const juce::String& heading = {})
{
    StudioItem item;
    item.id = id;
    item.title = "Clip " + juce::String (id);
    item.isFile = id < 0;
    item.groupHeading = heading;
    item.countText = "2x";
    item.secondLine = "Drums";
    item.thirdLineStart = "1 bar";
    item.thirdLinePart = "C3-G3";
    return item;
}

// No tile gets a heading, so the result is one plain grid from the top margin on.
std::vector<StudioItem> tilesWithIds (std::initializer_list<std::int64_t> ids)
{
    std::vector<StudioItem> items;
    for (const auto id : ids)
        items.push_back (tile (id));
    return items;
}

// Points are relative to the target. down is the press point and stays fixed while a drag goes on:
// an event elsewhere counts as moved.
struct Mouse
{
    juce::Component& target;
    juce::Point<int> down;

    juce::MouseEvent at (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                         int clicks = 1) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &target, &target, {},
                                 down.toFloat(), {}, clicks, p != down);
    }
};

/** The tiles' events as text, in order. */
struct Events
{
    juce::StringArray log;

    // The callbacks capture this object, so it must not move or go away while the tiles may still
    // report. Picture positions are fractions written with three decimals, which lets them be
    // compared as text.
    explicit Events (StudioTiles& tiles)
    {
        tiles.onTileClick = [this] (std::int64_t id) { log.add ("click " + juce::String (id)); };
        tiles.onPictureClick = [this] (std::int64_t id, double p)
        { log.add ("picture " + juce::String (id) + " " + juce::String (p, 3)); };
        tiles.onPlayButton = [this] (std::int64_t id) { log.add ("play " + juce::String (id)); };
        tiles.onDragOut = [this] (std::int64_t id, juce::Component&) { log.add ("drag " + juce::String (id)); };
    }
};

/** A point on tile `index`: the title line, away from the grip, picture and button. */
juce::Point<int> onTitle (const StudioTiles& tiles, int index)
{
    return tiles.tileRect (index).getPosition() + juce::Point<int> (60, 75);
}

// 10 px from the left is inside the grip, whose right edge is drawn at x = 22.
juce::Point<int> onGrip (const StudioTiles& tiles, int index)
{
    return tiles.tileRect (index).getPosition() + juce::Point<int> (10, 40);
}

juce::uint32 argbAt (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y).getARGB();
}
} // namespace

// A tile is at least 214 px wide when there is more than one column. 464 - 24 for the margins - 12
// for the gap leaves 2 * 214; one pixel less falls back to a single column of 463 - 24 = 439. At
// width 10 the margins alone are too wide, and the tile gets 0 instead of a negative width. Rows
// are 140 apart, 128 of tile and 12 of gap, and a heading takes 36.
TEST (StudioTiles, laysOutColumnsRowsAndGroupHeadings)
{
    const struct
    {
        int width;
        std::vector<juce::String> headings;
        int columns, tileWidth, height;
    } cases[] = {
        {463, {"", "", ""}, 1, 439, 12 + 3 * 140},
        {464, {"", "", ""}, 2, 214, 12 + 2 * 140},
        {690, {"", "", ""}, 3, 214, 12 + 140},
        {690, {"March", "", "", "", "April"}, 3, 214, 12 + 36 + 2 * 140 + 36 + 140},
        {690, {}, 3, 214, 12},
        {10, {""}, 1, 0, 12 + 140},
    };
    for (const auto& c : cases)
    {
        StudioTiles tiles;
        tiles.setSize (c.width, 2000);
        std::vector<StudioItem> items;
        // Ids start at 1 because 0 means no tile.
        for (size_t i = 0; i < c.headings.size(); ++i)
            items.push_back (tile ((std::int64_t) i + 1, c.headings[i]));
        tiles.setItems (std::move (items));
        // The height depends on the width passed in, not on the component's present size; the 2000
        // px set above must not show in the result.
        EXPECT_EQ (tiles.contentHeight (c.width), c.height) << c.width;
        if (c.headings.empty())
            continue;
        EXPECT_EQ (tiles.tileRect (0), juce::Rectangle<int> (12, c.headings[0].isEmpty() ? 12 : 48, c.tileWidth, 128))
            << c.width;
        if (c.headings.size() > 1)
        {
            // The second tile stands beside the first, or 140 px below it when there is one
            // column. This works for all the cases because none gives its second tile a heading.
            const bool sameRow = c.columns > 1;
            EXPECT_EQ (tiles.tileRect (1).getPosition(),
                       sameRow ? juce::Point<int> (12 + c.tileWidth + 12, tiles.tileRect (0).getY())
                               : juce::Point<int> (12, tiles.tileRect (0).getY() + 140))
                << c.width;
        }
    }

    // A heading starts a new group on a new row, even with room left in the last one.
    StudioTiles grouped;
    // March fills two of three columns, yet tile 3 starts at x = 12 and y = 12 + 36 + 140 + 36 =
    // 224.
    grouped.setSize (690, 2000);
    grouped.setItems ({tile (1, "March"), tile (2), tile (3, "April")});
    EXPECT_EQ (grouped.tileRect (2), juce::Rectangle<int> (12, 12 + 36 + 140 + 36, 214, 128));
}

TEST (StudioTiles, findsTilesAndRowNeighbours)
{
    StudioTiles tiles;
    tiles.setSize (690, 2000);
    // Rows: [1 2 3] [4 5] under "A", then [6] under "B".
    tiles.setItems ({tile (1, "A"), tile (2), tile (3), tile (4), tile (5), tile (6, "B")});

    // Cases use indices, one lower than the ids in the row list above. Index 2 going down has no
    // tile in its column and takes the last of the shorter row, 4. Index 5 going up crosses the
    // group border to 3, the first tile of the row above. No row in that direction, direction 0 or
    // an index outside the tiles gives -1.
    const struct
    {
        int index, direction, expected;
    } cases[] = {
        {0, 1, 3}, {1, 1, 4}, {2, 1, 4}, {3, -1, 0}, {4, -1, 1}, {4, 1, 5}, {5, -1, 3},
        {0, -1, -1}, {5, 1, -1}, {2, 0, -1}, {-1, 1, -1}, {6, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ (tiles.rowNeighbour (c.index, c.direction), c.expected) << c.index << " " << c.direction;

    const auto first = tiles.tileRect (0);
    EXPECT_EQ (tiles.tileAt (first.getPosition()), 0);
    EXPECT_EQ (tiles.tileAt (first.getBottomRight()), -1) << "right and bottom edges are outside";
    EXPECT_EQ (tiles.tileAt (first.getPosition() + juce::Point<int> (0, 130)), -1) << "the gap between rows";
    // Inside the 12 px outer margin, where there is no tile.
    EXPECT_EQ (tiles.tileAt ({5, 5}), -1);
    EXPECT_EQ (tiles.tileAt (tiles.tileRect (5).getCentre()), 5);
}

// One log runs through the whole test, so each expected text repeats what came before it. That
// also proves that the steps in between added nothing, such as a click from the press on the grip.
TEST (StudioTiles, reportsClicksAndOneDragPerGripPress)
{
    StudioTiles tiles;
    tiles.setSize (464, 600);
    tiles.setItems (tilesWithIds ({7, 8, -3}));
    Events events (tiles);

    // A double click acts as two presses.
    Mouse title {tiles, onTitle (tiles, 1)};
    tiles.mouseDown (title.at (title.down));
    tiles.mouseUp (title.at (title.down));
    tiles.mouseDown (title.at (title.down, juce::ModifierKeys::leftButtonModifier, 2));
    tiles.mouseUp (title.at (title.down));

    Mouse grip {tiles, onGrip (tiles, 0)};
    tiles.mouseDown (grip.at (grip.down));
    tiles.mouseDrag (grip.at (grip.down + juce::Point<int> (5, 0)));
    EXPECT_EQ (events.log.joinIntoString (", "), "click 8, click 8") << "5 px is no drag";
    // The sixth pixel starts the drag. The further move to 40 px must not start a second one, so
    // the log gets a single "drag 7".
    tiles.mouseDrag (grip.at (grip.down + juce::Point<int> (6, 0)));
    tiles.mouseDrag (grip.at (grip.down + juce::Point<int> (40, 9)));
    tiles.mouseUp (grip.at (grip.down + juce::Point<int> (40, 9)));
    // The play button is shown only while the tile is hovered or playing.
    const auto button = tileGeometry (tiles.tileRect (2), 62).playButton.getCentre();
    // Nothing hovers or plays yet, so the button is not there and the press falls through to the
    // picture. It reports how far across the picture it hit, 172 of 189 px or 0.910. The same
    // point becomes "play" after setPlayhead.
    tiles.mouseDown (Mouse {tiles, button}.at (button));
    tiles.setPlayhead (-3, 0.1, 2.0);
    tiles.mouseDown (Mouse {tiles, button}.at (button));
    EXPECT_EQ (events.log.joinIntoString (", "),
               "click 8, click 8, drag 7, picture -3 " + juce::String (172.0 / 189.0, 3) + ", play -3");
    // Each press replaces the multi-selection, so only the last pressed tile is left, although no
    // release followed. The single selected id is separate and changes only through setSelectedId.
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{-3}));
    EXPECT_EQ (tiles.selectedId(), 0) << "the tiles only report; their owner selects";
}

// The presses build on each other, so their order matters: each expected set comes from the one
// before and from the anchor, the tile from which Shift selects a range.
TEST (StudioTiles, selectsWithCtrlShiftAndCtrlA)
{
    StudioTiles tiles;
    tiles.setSize (690, 600);
    tiles.setItems (tilesWithIds ({1, 2, 3, 4, 5}));
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // Takes an index, while the sets below hold ids, which are one higher here.
    const auto press = [&] (int index, juce::ModifierKeys mods)
    {
        const Mouse m {tiles, onTitle (tiles, index)};
        tiles.mouseDown (m.at (m.down, mods));
        tiles.mouseUp (m.at (m.down, mods));
    };

    press (2, shift);
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{3})) << "no anchor yet: only the clicked tile";
    // A plain press selects tile 2 alone and makes it the anchor; Shift on index 4 then takes
    // everything from there, ids 2 to 5, and leaves the anchor where it is.
    press (1, juce::ModifierKeys::leftButtonModifier);
    press (4, shift);
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{2, 3, 4, 5}));
    EXPECT_EQ (tiles.anchorId(), 2);
    // Ctrl toggles: id 4 was in the set and leaves it, id 1 was not and joins. The anchor follows
    // the last Ctrl press, so it is now 1.
    press (3, ctrl);
    press (0, ctrl);
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{1, 2, 3, 5}));
    EXPECT_EQ (tiles.anchorId(), 1);

    EXPECT_TRUE (tiles.getWantsKeyboardFocus());
    // A refused key returns false, which lets JUCE pass it on to the parent components.
    // Ctrl+Shift+A is refused too, so the modifiers have to match exactly.
    EXPECT_FALSE (tiles.keyPressed (juce::KeyPress ('a', juce::ModifierKeys(), 'a')));
    EXPECT_FALSE (tiles.keyPressed (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{1, 2, 3, 5})) << "keys other than Ctrl+A are left alone";
    EXPECT_TRUE (tiles.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_EQ (tiles.multiSelection().size(), 5u);
    EXPECT_EQ (tiles.saveEntryText(), "Save 5 files as...");
    press (3, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{4}));
    EXPECT_EQ (tiles.saveEntryText(), "Save as...");

    // Vanished ids leave the multi-selection; the selected id stays for the owner to judge.
    // As X11 delivers it: the control character with a plain "a" as the key code.
    EXPECT_TRUE (tiles.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 1)));
    // Set before the items change, to show that a selected id outlives its tile.
    tiles.setSelectedId (5);
    // All five were selected; 2 and 4 are still there and stay so, 1, 3 and 5 go, and the new 9
    // does not join. Id 5 has no tile any more, so its index is -1.
    tiles.setItems (tilesWithIds ({2, 4, 9}));
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{2, 4}));
    EXPECT_EQ (tiles.selectedId(), 5);
    EXPECT_EQ (tiles.selectedIndex(), -1);
}

// What plays and what shows a play head are two things: playingId names the tile that sounds,
// playhead().key the tile that has a head drawn. The key outlasts the sound while the head fades,
// and is 0 when motion is switched off although the tile plays.
TEST (StudioTiles, keepsPicturesAndThePlayHeadByTileId)
{
    StudioTiles tiles;
    tiles.setSize (464, 600);
    // Time is moved by hand, so fading does not depend on how fast the test runs. The tiles keep a
    // reference to this variable through the lambda.
    double clock = 10.0;
    tiles.clock = [&clock] { return clock; };
    tiles.setItems (tilesWithIds ({4, -1, -2}));

    EXPECT_FALSE (tiles.hasPeaks (-1)) << "no peaks yet";
    EXPECT_FALSE (tiles.hasPeaks (-7)) << "no tile";
    tiles.setTileWaveform (-1, {{-0.2f, 0.3f, 0.3f, 0.4f, 0.3f}}, "");
    // An id without a tile is ignored and adds none; late results for tiles that have gone can
    // arrive like this.
    tiles.setTileWaveform (-7, {{-0.2f, 0.3f, 0.3f, 0.4f, 0.3f}}, "");
    // Without notes the message takes the picture's place.
    tiles.setTileNotes (4, nullptr, "too many notes for a picture this size");
    EXPECT_TRUE (tiles.hasPeaks (-1));
    EXPECT_FALSE (tiles.hasPeaks (-7));
    EXPECT_EQ (tiles.items()[0].pictureMessage, "too many notes for a picture this size");

    tiles.setPlayhead (-1, 0.25, 1.5);
    EXPECT_EQ (tiles.playingId(), -1);
    EXPECT_EQ (tiles.playhead().key, -1);
    EXPECT_TRUE (tiles.playhead().playing);
    clock = 11.0;
    // Id 0 stops playback. One second has passed on the clock, and the head stays on its tile
    // marked as not playing.
    tiles.setPlayhead (0, std::nullopt, std::nullopt);
    EXPECT_EQ (tiles.playhead().key, -1) << "a stopped play head fades out";
    EXPECT_FALSE (tiles.playhead().playing);
    // The first argument is the switch for files, the second the one for patterns. Tile -1 is a
    // file, so only the call with false in the first place removes its head.
    tiles.setMotion (true, false);
    EXPECT_EQ (tiles.playhead().key, -1) << "the patterns' switch leaves a file's play head";
    tiles.setMotion (false, true);
    EXPECT_EQ (tiles.playhead().key, 0) << "the files' switch clears it at once";
    // A cleared head also forgets when it stopped: -1 stands for no stop time, so no fade is left
    // over.
    EXPECT_DOUBLE_EQ (tiles.playhead().stopTime, -1.0);

    // With its motion off a file plays without a moving play head.
    tiles.setPlayhead (-2, 0.5, 1.5);
    EXPECT_EQ (tiles.playingId(), -2);
    EXPECT_EQ (tiles.playhead().key, 0);
}

// Colours are read at single pixels, so size, clock and play position are all fixed to make each
// run paint the same picture.
TEST (StudioTiles, drawsSelectionPlayingAndHeadingsInThePalette)
{
    StudioTiles tiles;
    // Exactly the content height: one heading and four tiles in three columns, which makes two
    // rows.
    tiles.setSize (690, 12 + 36 + 2 * 140);
    tiles.clock = [] { return 5.0; };
    auto items = tilesWithIds ({1, 2, -3, 4});
    items[0].groupHeading = "This week";
    std::vector<SoundingNote> notes;
    for (int i = 0; i < 8; ++i)
    {
        SoundingNote n;
        n.time = i * 240;
        // Steps of five within twelve give the keys 48, 53, 58, 51, 56, 49, 54 and 59, so the
        // notes spread over the picture instead of lying on one line.
        n.key = 48 + (i * 5) % 12;
        n.duration = 200;
        notes.push_back (n);
    }
    items[0].notes = std::make_shared<NotePicture> (makeNotePicture (notes));
    items[1].accentText = "100 %";
    items[1].badge = true;
    items[1].chipText = "by hand";
    items[1].chipAccent = true;
    items[2].secondLine = "kick.wav";
    items[2].pictureMessage = "File missing";
    items[3].accentText = "Rhythm";
    items[3].extra = "muted";
    // The vector is moved away here, so every change to an item has to come before this line.
    tiles.setItems (std::move (items));
    std::vector<PeakRecord> peaks;
    // The wave fades along the tile: 0.8 at the start, about 0.29 at record 60 and close to 0 at
    // the end.
    for (int i = 0; i < 400; ++i)
        peaks.push_back ({-0.8f * std::exp (-i / 60.0f), 0.8f * std::exp (-i / 60.0f), 0.6f, 0.3f, 0.1f});
    // Comes after setItems because it looks its tile up by id, and an id that has no tile yet
    // takes nothing.
    tiles.setTileWaveform (-3, peaks, "");
    tiles.setSelectedId (1);
    tiles.setPlayhead (-3, 0.3, 1.0);

    const auto image = snapshotSaved (tiles, "studio-tiles");
    const auto first = tiles.tileRect (0), second = tiles.tileRect (1), file = tiles.tileRect (2);

    // The selected tile: accent border, selection fill behind the text.
    EXPECT_EQ (argbAt (image, {first.getCentreX(), first.getY()}), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, {first.getCentreX(), first.getY() + 1}), 0xff121417u) << "1 px border, then the picture";
    // 120 px down is below the picture and 4 px from the right is past the text, so the bare fill
    // is read.
    EXPECT_EQ (argbAt (image, {first.getRight() - 4, first.getY() + 120}), 0xff2a1f10u);
    // An unselected tile: line-coloured border on the tile colour.
    EXPECT_EQ (argbAt (image, {second.getCentreX(), second.getY()}), 0xff333840u);
    EXPECT_EQ (argbAt (image, {second.getX() + 26, second.getY() + 125}), 0xff212429u);
    // The playing file: a 2 px accent border, the grip and the dark picture.
    EXPECT_EQ (argbAt (image, {file.getCentreX(), file.getY()}), 0xffff8c00u);
    // The 2 px stroke centred half a pixel in: a full accent row, then a half-covered one.
    for (const auto p : {juce::Point<int> (file.getCentreX(), file.getY() + 1), juce::Point<int> (file.getX() + 1, file.getY() + 100)})
    {
        // Half of the accent's red 0xff over the picture's 0x12 gives about 0x88, over the grip's
        // 0x1a about 0x8c. The range allows for rounding and still rules out a full row or an
        // uncovered one.
        const auto red = image.getPixelAt (p.x, p.y).getRed();
        EXPECT_GT (red, 0x70) << p.toString();
        EXPECT_LT (red, 0xa0) << p.toString();
    }
    EXPECT_EQ (argbAt (image, {file.getX(), file.getY() + 100}), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, {file.getX() + 2, file.getY() + 100}), 0xff1a1d21u) << "the grip";
    EXPECT_EQ (argbAt (image, {file.getX() + 22, file.getY() + 100}), 0xff333840u) << "the grip's edge";
    // The amber play button of the playing tile, at its disc's left part.
    const auto button = tileGeometry (file, 62).playButton;
    EXPECT_EQ (argbAt (image, {button.getX() + 5, button.getCentreY()}), 0xffffa12eu);
    // The badge is filled accent right of the title.
    EXPECT_EQ (argbAt (image, {second.getRight() - 12, second.getY() + 72}), 0xffff8c00u);
    // The heading line runs to 12 px from the right.
    EXPECT_EQ (argbAt (image, {tiles.getWidth() - 14, 24}), 0xff454b56u);
    // The line ends at 690 - 12 = 678: x = 676 is still on it, x = 680 is not. That pixel is fully
    // transparent because the tiles paint no background of their own between them.
    EXPECT_EQ (argbAt (image, {tiles.getWidth() - 10, 24}), 0x00000000u);
}

TEST (StudioTiles, aRightClickOutsideTheSelectionSavesThatTileOnly)
{
    StudioTiles tiles;
    tiles.setSize (690, 600);
    tiles.setItems (tilesWithIds ({-4, 2, -6, 8}));
    Events events (tiles);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // Ctrl adds one tile after the other: -4, -6 and 8. Tile 2 is left out so that the test has
    // something outside the selection to click.
    for (const int index : {0, 2, 3})
        tiles.mouseDown (Mouse {tiles, onTitle (tiles, index)}.at (onTitle (tiles, index), ctrl));
    EXPECT_EQ (tiles.saveEntryText(), "Save 3 files as...");

    // Inside the selection the menu keeps it; outside, the clicked tile replaces it.
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    tiles.mouseDown (Mouse {tiles, onTitle (tiles, 2)}.at (onTitle (tiles, 2), right));
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{-6, -4, 8}));
    tiles.mouseDown (Mouse {tiles, onTitle (tiles, 1)}.at (onTitle (tiles, 1), right));
    EXPECT_EQ (tiles.multiSelection(), (std::set<std::int64_t>{2}));
    EXPECT_EQ (tiles.saveEntryText(), "Save as...");
    // The log was attached before the Ctrl presses, so this covers them as well.
    EXPECT_TRUE (events.log.isEmpty()) << "a right click reports nothing itself";
}

TEST (StudioTiles, listsTheTilesInTheViewportsVisibleArea)
{
    StudioTiles tiles;
    std::vector<StudioItem> items;
    for (int i = 1; i <= 30; ++i)
        items.push_back (tile (i));
    // Asked before the tiles have a parent: the answer is an empty list, not all tiles.
    EXPECT_TRUE (tiles.visibleTileIds().empty()) << "no viewport";

    juce::Viewport viewport;
    viewport.setSize (464, 300);
    // The false leaves ownership with the test; the viewport must not delete a component that
    // lives on the stack.
    viewport.setViewedComponent (&tiles, false);
    // There are no items yet, so this height is only the 12 px margin. It has to be set again
    // after setItems, when fifteen rows need 12 + 15 * 140 = 2112 px; without that there would be
    // nothing to scroll to.
    tiles.setSize (464, tiles.contentHeight (464));
    tiles.setItems (std::move (items));
    tiles.setSize (464, tiles.contentHeight (464));
    // Two columns; 300 px from the top meet rows 0 to 2 (row 2 starts at 292).
    EXPECT_EQ (tiles.visibleTileIds(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    viewport.setViewPosition (0, 1000);
    // 1000..1300: row 6 (852..980) ends above; rows 7 (992) to 9 (1272).
    EXPECT_EQ (tiles.visibleTileIds(), (std::vector<std::int64_t>{15, 16, 17, 18, 19, 20}));
    // Takes the tiles out while both objects still exist, so neither is left pointing at the
    // other.
    viewport.setViewedComponent (nullptr, false);
}

// setItemIds gives tiles that know only their id and, from its sign, whether they are files; texts
// and pictures come later by id. The first half fills such tiles and replaces them, the second
// looks ids up in sets of different shape.
TEST (StudioTiles, tilesByIdAloneHoldNothingOfThePassBeforeAndAreFoundById)
{
    StudioTiles tiles;
    tiles.setSize (464, 600);
    const std::vector<PeakRecord> peaks{{-0.2f, 0.3f, 0.3f, 0.4f, 0.3f}};
    tiles.setItems (tilesWithIds ({-1, -2}));
    tiles.setItemIds ({-1, -2, -3});
    tiles.setTileTexts ({tile (-2)});
    // Tile -3 gets peaks and a message, tile -2 a title. In the next list -3 returns at another
    // index, and -1 stands where -2 was, so data kept by id shows up as well as data kept by
    // place.
    tiles.setTileWaveform (-3, peaks, "no waveform");
    ASSERT_EQ (tiles.items()[1].title, "Clip -2");

    tiles.setItemIds ({-3, -1});
    // Stops here on a wrong count, since the items are read by index below.
    ASSERT_EQ (tiles.items().size(), 2u);
    for (const auto& item : tiles.items())
    {
        EXPECT_TRUE (item.isFile) << item.id;
        EXPECT_TRUE (item.title.isEmpty()) << item.id;
        EXPECT_TRUE (item.countText.isEmpty()) << item.id;
        EXPECT_TRUE (item.peaks.empty()) << item.id;
        EXPECT_TRUE (item.pictureMessage.isEmpty()) << item.id;
    }
    EXPECT_EQ (tiles.items()[0].id, -3);
    EXPECT_FALSE (tiles.hasPeaks (-3));
    EXPECT_FALSE (tiles.hasPeaks (-2)) << "no tile any more";

    // Ids far apart, as patterns' may lie, are found as well as close ones.
    struct Case
    {
        std::vector<std::int64_t> ids;
    };
    // The first set is unsorted and has a wide gap, the second is close together and all negative.
    // Both must give each id its place in the list as passed, not in sorted order.
    for (const auto& c : {Case{{5, 9000000, 3, -4}}, Case{{-7, -5, -6}}})
    {
        tiles.setItemIds (c.ids);
        for (std::size_t i = 0; i < c.ids.size(); ++i)
        {
            tiles.setSelectedId (c.ids[i]);
            EXPECT_EQ (tiles.selectedIndex(), (int) i) << c.ids[i];
            tiles.setTileWaveform (c.ids[i], peaks, "");
            EXPECT_TRUE (tiles.hasPeaks (c.ids[i])) << c.ids[i];
        }
        // 8 is in neither set. In the first it lies between the lowest id, -4, and the highest,
        // 9000000, so being within the range is not enough to be found.
        tiles.setSelectedId (8);
        EXPECT_EQ (tiles.selectedIndex(), -1);
    }
}
} // namespace sarnik
