// The picture tile in a track row: its states, colours, tooltips and clicks
// through the row's tile operations, and a picture that cannot be made
// leaving the tile idle again.

#include "UI/Views/PluginLook/PluginLookTile.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/Pixels.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/PluginLook/LookTestDoubles.h"
#include "UI/Views/Export/ExportSoundRows.h"
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Colours as alpha, red, green and blue. The tests compare them with a tolerance, since smoothed
// edges blend a colour with what lies behind it.
constexpr juce::uint32 orange = 0xffff8c00, idleFill = 0xff121417, unavailableFill = 0xff212429, idleBorder = 0xff333840,
                       idleIcon = 0xffb4b9c0, greyIcon = 0xff6a7078, runningSegment = 0xffffa12e;

const juce::String readyTip = "Show the plugin window with the sound saved in this project";

// Makes a single left click without a drag, pressed and released at p in the component's own
// coordinates. Tests pass it straight to mouseUp, so the tile itself has to decide whether p lies
// inside it.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

// A track row of the sound list with its picture tile attached.
struct Row
{
    // The maker is the program's one setting for every row; put back what was there.
    std::function<std::unique_ptr<RowLookTile>()> previousMaker = ExportSoundTrackRow::lookTileMaker;
    // The sentence about installing is what the tile shows as its tooltip when it is attached as
    // not possible.
    ExportSoundTrackRow row { "Lead", 1, {}, {}, true, false, "Install this plugin to hear it.", {} };
    int clicks = 0;
    explicit Row (bool possible)
    {
        // The maker has to be set before attachLookTile below, which is where the row gets its
        // tile.
        ExportSoundTrackRow::lookTileMaker = [] { return std::make_unique<PluginLookTile>(); };
        row.setSize (600, 60);
        // Counts at the row's event and not at the tile's, so each counted click has passed
        // through the row.
        row.onLook = [this] { ++clicks; };
        row.attachLookTile (possible);
    }
    ~Row() { ExportSoundTrackRow::lookTileMaker = previousMaker; }
    // Holds only for a row whose tile came from the maker set in the constructor; with another
    // kind of tile the cast would give null.
    PluginLookTile& tileOf() { return *dynamic_cast<PluginLookTile*> (row.lookTileView()); }
};

struct Tile
{
    // Has to come first: the two references below point into it and are bound in order of
    // declaration.
    Row owner;
    PluginLookTile& tile = owner.tileOf();
    int& clicks = owner.clicks;
    explicit Tile (bool possible = true) : owner (possible) {}
    juce::Image shot (const juce::String& name) { return snapshotSaved (tile, "look-tile-" + name); }
    // Counts within x 10 to 29 and y 9 to 20, where the icon is drawn. The tests read the fill at
    // (20, 30), below that area, so the two do not mix.
    int iconPixels (const juce::Image& image, juce::uint32 colour) { return pixels::countNear (image, colour, { 10, 9, 20, 12 }, 30); }
};

TEST (PluginLookTile, AnUnavailableTileIsGreyShowsTheReasonAndIgnoresClicksAndStates)
{
    Tile t (false);
    EXPECT_EQ (t.tile.getBounds(), PluginLookTile::boundsInRow (600));
    EXPECT_TRUE (t.tile.isVisible());
    EXPECT_EQ (t.tile.getState(), PluginLookTile::unavailable);
    EXPECT_EQ (t.tile.getTooltip(), "Install this plugin to hear it.");
    EXPECT_EQ (t.tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // The point is well inside the 40 x 44 tile, so it is the state and not the position that
    // makes the tile ignore the click.
    t.tile.mouseUp (mouseAt (t.tile, { 20, 20 }));
    EXPECT_EQ (t.clicks, 0);
    const auto image = t.shot ("unavailable");
    EXPECT_TRUE (pixels::near (image.getPixelAt (20, 30), unavailableFill));
    EXPECT_GT (t.iconPixels (image, greyIcon), 0);
    // The grey icon replaces the normal one, so none of the idle colour may be left.
    EXPECT_EQ (t.iconPixels (image, idleIcon), 0);

    // The picture code's states never leave the unavailable state.
    t.owner.row.setLookState (PluginLookTile::making);
    EXPECT_EQ (t.tile.getState(), PluginLookTile::unavailable);
    EXPECT_FALSE (t.tile.isRunning());
    EXPECT_EQ (t.tile.getTooltip(), "Install this plugin to hear it.");
}

TEST (PluginLookTile, MakingAPictureRunsAnOrangeBorderUntilTheStateLeaves)
{
    Tile t;
    EXPECT_EQ (t.tile.getState(), PluginLookTile::idle);
    EXPECT_EQ (t.tile.getTooltip(), readyTip);
    EXPECT_EQ (t.tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    const auto idle = t.shot ("idle");
    // Row 0 is the top border, while (20, 30) in the next check is the fill below the icon.
    EXPECT_TRUE (pixels::near (idle.getPixelAt (20, 0), idleBorder));
    EXPECT_TRUE (pixels::near (idle.getPixelAt (20, 30), idleFill));
    EXPECT_GT (t.iconPixels (idle, idleIcon), 0);

    t.owner.row.setLookState (PluginLookTile::making);
    EXPECT_TRUE (t.tile.isRunning());
    EXPECT_EQ (t.tile.getTooltip(), "Making a picture of the plugin window. Click to stop.");
    const auto making = t.shot ("making");
    // The border is orange; its running segment, lighter, may just be passing there.
    const auto border = making.getPixelAt (0, 22);
    EXPECT_TRUE (pixels::near (border, orange, 40) || pixels::near (border, runningSegment, 40)) << "the border";
    EXPECT_GT (t.iconPixels (making, orange), 0) << "the icon";
    // A click while making stops it: the owner hears it.
    t.tile.mouseUp (mouseAt (t.tile, { 20, 20 }));
    // The tile only reports the click. It does not leave the making state by itself; the row's
    // owner does that with setLookState, as below.
    EXPECT_EQ (t.clicks, 1);

    t.owner.row.setLookState (PluginLookTile::idle);
    EXPECT_FALSE (t.tile.isRunning());
    EXPECT_EQ (t.tile.getTooltip(), readyTip);
    // The same pixel on the left edge that was orange while the picture was being made.
    EXPECT_TRUE (pixels::near (t.shot ("idle-again").getPixelAt (0, 22), idleBorder));
}

TEST (PluginLookTile, AReadyTileShowsItsPictureAndWithoutOneTheIcon)
{
    Tile t;
    // Ready without a picture can occur, because the state and the thumbnail are set by separate
    // calls.
    t.owner.row.setLookState (PluginLookTile::ready);
    EXPECT_FALSE (t.tile.isRunning());
    EXPECT_GT (t.iconPixels (t.shot ("ready-no-picture"), idleIcon), 0) << "like the idle tile";

    // Twice as wide as high, so the width limits the fit and free space is left above and below.
    juce::Image picture (juce::Image::ARGB, 80, 40, true);
    picture.clear (picture.getBounds(), juce::Colour (0xff2060e0));
    t.tile.setPicture (picture);
    const auto image = t.shot ("ready");
    // 34 wide fitted: 34 x 17, centred in the 34 x 38 inner area.
    EXPECT_TRUE (pixels::near (image.getPixelAt (20, 22), 0xff2060e0, 8));
    // The inner area starts 3 pixels in from each edge. A picture 17 high in its 38 rows starts
    // about 10 below that, near row 13, so row 6 still shows the fill and row 22 the picture.
    EXPECT_TRUE (pixels::near (image.getPixelAt (20, 6), idleFill)) << "above the fitted picture";
    EXPECT_EQ (t.iconPixels (image, idleIcon), 0);
}

TEST (PluginLookTile, AClickCountsOnlyWhenReleasedInsideTheTile)
{
    Tile t;
    // x 60 is beyond the tile's width of 40, as when the button is released after the pointer has
    // left the tile.
    t.tile.mouseUp (mouseAt (t.tile, { 60, 20 }));
    EXPECT_EQ (t.clicks, 0);
    // The last pixel inside a tile of 40 x 44, so the far corner still counts.
    t.tile.mouseUp (mouseAt (t.tile, { 39, 43 }));
    EXPECT_EQ (t.clicks, 1);
    // Without a handler on the row a click has to pass without effect, and the count stays at 1.
    t.owner.row.onLook = nullptr;
    t.tile.mouseUp (mouseAt (t.tile, { 5, 5 }));
    EXPECT_EQ (t.clicks, 1);

    // A second attach keeps the first tile.
    auto* first = t.owner.row.lookTileView();
    // The second call asks for an unavailable tile, yet it neither makes a new one nor changes the
    // state of the first.
    t.owner.row.attachLookTile (false);
    EXPECT_EQ (t.owner.row.lookTileView(), first);
    EXPECT_EQ (t.tile.getState(), PluginLookTile::idle);
}

TEST (PluginLookTile, TheRowsTileEventIsTheClickAndTheTileSitsLeftOfTheDragCells)
{
    // In a row 600 wide the tile ends at 500 and leaves 100 pixels to its right. In the 60 high
    // rows used here it has 8 pixels above and below.
    EXPECT_EQ (PluginLookTile::boundsInRow (600), juce::Rectangle<int> (460, 8, 40, 44));
    // The row hands the tile's click to its own event; both names are one event.
    PluginLookTile tile;
    int heard = 0;
    tile.onTileClick = [&] { ++heard; };
    // The tile stands alone without a row to place it. With no size, the point (10, 10) would not
    // lie inside it and the click would be dropped.
    tile.setSize (40, 44);
    tile.mouseUp (mouseAt (tile, { 10, 10 }));
    EXPECT_EQ (heard, 1);
    // Sets the state through the name the row uses; the tile has to run its border just as it does
    // when the row passes the state on.
    tile.setLookTileState (PluginLookTile::making);
    EXPECT_EQ (tile.lookTileState(), PluginLookTile::making);
    EXPECT_TRUE (tile.isRunning());
}

// The sound list as the picture code sees it, with a real tile per track.
class TileList : public PluginSoundListPort
{
public:
    std::vector<PreviewProject> projects;
    // Owns the rows by track id. The calls below use at, which throws for an id without a row, so
    // a state or picture sent to the wrong track cannot pass unnoticed.
    std::map<std::int64_t, std::unique_ptr<Row>> tiles;
    std::vector<std::pair<std::int64_t, juce::String>> statuses;

    const std::vector<PreviewProject>& lookProjects() const override { return projects; }
    void setLookState (std::int64_t trackId, int state) override { tiles.at (trackId)->row.setLookState (state); }
    void setLookPicture (std::int64_t trackId, const juce::Image& thumbnail) override
    {
        tiles.at (trackId)->row.setLookPicture (thumbnail);
    }
    // Only the id and the text are kept; the flag plays no part in these checks.
    void previewStatus (std::int64_t trackId, const juce::String& text, bool) override { statuses.emplace_back (trackId, text); }
    void previewNote (std::int64_t, const juce::String&) override {}
    std::optional<juce::Rectangle<int>> topLevelScreenBounds() const override { return juce::Rectangle<int> (0, 0, 800, 600); }
};

TEST (PluginLookTile, WhenThePictureProgramFailsTheTileGoesIdleAndTheTrackTellsWhy)
{
    struct Case
    {
        const char* action;
        const char* text;
    };
    // Exit code 1 means that the plugin could not be loaded, and 3 that it drew no window. The
    // last script exits with 0 but leaves a file that is no picture.
    const Case cases[] = {
        { "exit 3", "The plugin did not draw its window." },
        { "exit 1", "The plugin could not be loaded" },
        { "printf 'not a png' > \"$3\"", "The picture could not be made." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        test::TempFolder temp;
        const auto plugin = temp.file ("plugins/Synth.vst3");
        test::writeBytes (plugin, std::string ("module"));
        auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
        // Installed before the click, so that the job's result waits in this queue until the loop
        // below drains it.
        auto previous = platform::setMessageDispatcher (dispatcher);
        {
            // A block of its own, so that the rows and the state are gone before the previous
            // dispatcher is put back at its end.
            TileList list;
            PreviewItem item;
            item.trackId = 11;
            item.trackKey = "t1";
            item.slot = 1;
            item.trackName = "Lead";
            item.instrument = { "vst3", "vst3:synth", "Synth", "Maker" };
            PreviewProject project;
            project.projectId = 5;
            project.sourceChecksum = std::string (64, 'c');
            project.items = { item };
            list.projects = { project };
            list.tiles[11] = std::make_unique<Row> (true);

            test::MemorySettings settings;
            PluginLookState state;
            state.run.program = test::shellScript (temp.file ("SarnikLook"), c.action);
            state.run.readState = [] (const PluginSourceFacts&, const PluginTrackReference&, const ExportInstrumentChoice&,
                                      const std::atomic<bool>&) { return TrackInstrumentState {}; };
            // An empty list of displays is enough, as a failed job never gets as far as placing a
            // window.
            state.displays = [] { return juce::Array<juce::Displays::Display>(); };
            const PluginFileLookup lookup = [plugin] (const ExportInstrumentChoice&) { return plugin; };

            showPluginLookPicture (list, state, settings, temp.file ("data"), lookup, 5, 11);
            auto& tile = list.tiles[11]->tileOf();
            // Checked before anything is drained: the click itself sets the making state, and the
            // result cannot arrive in between.
            EXPECT_EQ (tile.getState(), PluginLookTile::making);
            EXPECT_TRUE (tile.isRunning());

            int ran = 0;
            for (int i = 0; i < 2000 && ran == 0; ++i)
            {
                // The job ends on its own time, so the queue is polled every 5 ms for about ten
                // seconds. One failed job must post exactly one call.
                ran = dispatcher->drain();
                if (ran == 0)
                    juce::Thread::sleep (5);
            }
            ASSERT_EQ (ran, 1);
            EXPECT_EQ (tile.getState(), PluginLookTile::idle);
            EXPECT_FALSE (tile.isRunning());
            // The tile offers the picture again after a failure; the reason is told through the
            // track's status and not in the tooltip.
            EXPECT_EQ (tile.getTooltip(), readyTip);
            EXPECT_FALSE (tile.getPicture().isValid());
            EXPECT_EQ (list.statuses, (std::vector<std::pair<std::int64_t, juce::String>> { { 11, c.text } }));
            const auto image = snapshotSaved (tile, "look-tile-failed");
            // The left edge again, where the making state would show its orange border.
            EXPECT_FALSE (pixels::near (image.getPixelAt (0, 22), orange, 40));
        }
        platform::setMessageDispatcher (previous);
    }
}

} // namespace
} // namespace sarnik
