// The studio dock: its layout for patterns and samples, the projects box and
// its filter, the similar list's rows and clicks, the preview's events and
// the pixels of the dock.

#include "UI/Views/FilterStudio/StudioDock.h"

#include "App/ProjectDetail/Pictures.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/FilterStudio/StudioMouse.h"
#include "UI/Look/Palette.h"
#include "UI/Views/FilterStudio/TileDrawing.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The count text stays "2x" whatever number of places is asked for, so it can't be used to check
// them. Place texts count from 1, as in "Song 1 track 1".
StudioPlaceGroup project (const juce::String& name, int places = 1)
{
    StudioPlaceGroup p;
    p.projectName = name;
    p.countText = "2x";
    p.sourceFormat = "ableton";
    for (int i = 0; i < places; ++i)
    {
        StudioPlaceView place;
        place.text = name + " track " + juce::String (i + 1);
        p.places.push_back (place);
    }
    return p;
}

// A playable pattern whose facts are all short enough to share a row in a 300 px dock. Tests
// change single fields from here, so a longer default value would alter the grid heights they
// expect.
StudioDetails pattern (std::int64_t id, int projects = 2)
{
    StudioDetails d;
    d.id = id;
    d.playable = true;
    d.title = "Clip " + juce::String (id);
    d.length = "1 bar";
    d.notes = "8";
    d.key = "C major";
    d.keyReason = "from the notes";
    d.tempo = "120 BPM";
    d.tempoSource = "stored tempo";
    for (int i = 0; i < projects; ++i)
        d.projects.push_back (project ("Song " + juce::String (i + 1)));
    return d;
}

// The sample key stays empty, which is why a play event for such a clip ends in a space in the
// log.
StudioSimilarClip similar (std::int64_t id, int percent, bool rhythm = false)
{
    StudioSimilarClip s;
    s.id = id;
    s.title = "Like " + juce::String (id);
    s.detail = "Song";
    s.percent = percent;
    s.rhythmOnly = rhythm;
    return s;
}

// Writes the dock's callbacks into one list in the order they fire. They capture this, so the
// object must stay in place while the dock can still call them.
struct Events
{
    juce::StringArray log;
    explicit Events (StudioDock& dock)
    {
        dock.onPlay = [this] { log.add ("play"); };
        dock.onDragItem = [this] (std::int64_t id, juce::Component&) { log.add ("drag " + juce::String (id)); };
        dock.onOpenPlace = [this] (const StudioPlaceView& p) { log.add ("place " + p.text); };
        dock.onSeek = [this] (double p) { log.add ("seek " + juce::String (p, 2)); };
        dock.onOpenSimilar = [this] (const StudioSimilarClip& s) { log.add ("open " + juce::String (s.id)); };
        dock.onPlaySimilar = [this] (std::int64_t id, const juce::String& key)
        { log.add ("play similar " + juce::String (id) + " " + key); };
        dock.onShowInGrid = [this] { log.add ("grid"); };
    }
    // Reading also empties the log, so each check covers just the events since the previous
    // take().
    juce::String take()
    {
        auto text = log.joinIntoString (", ");
        log.clear();
        return text;
    }
};
} // namespace

// The flags decide which facts appear: a file loses Notes, the form flag adds Form, and the types
// flag adds three more.
TEST (StudioDock, laysOutFactsForPatternsAndSamples)
{
    const struct
    {
        bool file, types, form;
        juce::StringArray labels;
    } cases[] = {
        {false, false, false, {"Length", "Notes", "Key", "Tempo"}},
        {true, false, false, {"Length", "Key", "Tempo"}},
        {true, false, true, {"Length", "Key", "Tempo", "Form"}},
        {false, true, false, {"Length", "Notes", "Key", "Tempo", "Instrument", "Role", "Contains"}},
    };
    for (const auto& c : cases)
    {
        StudioDock dock;
        dock.setSize (300, 700);
        auto d = pattern (5);
        d.isFile = c.file;
        d.typesShown = c.types;
        d.shotShown = c.form;
        dock.showItem (d);
        EXPECT_EQ (dock.factLabels(), c.labels);
        // Two facts share a row of 22 px and an odd one gets a row to itself: three labels give (3
        // + 1) / 2 = 2 rows, 44 px, and seven give 4 rows, 88 px.
        EXPECT_EQ (dock.factGrid().getHeight(), (c.labels.size() + 1) / 2 * 22);
        EXPECT_EQ (dock.folderButton().isVisible(), c.file);
    }

    // A value too long for half the dock takes a row of its own, and so does every fact.
    const struct
    {
        const char* length;
        const char* types;
        int rows;
    } widths[] = {
        {"1 bar", "Melody", 4},
        {"unknown length, played from the notes", "Melody", 7},
        {"1 bar", "Melody, Arpeggio, Chords, Bass", 7},
    };
    // The types flag makes seven facts, so the grid has 4 rows when they pair up and 7 when they
    // don't. One long value is enough to switch the whole grid to single rows.
    for (const auto& w : widths)
    {
        StudioDock wide;
        wide.setSize (300, 700);
        auto d = pattern (5);
        d.typesShown = true;
        d.length = w.length;
        d.instrumentTypes = w.types;
        wide.showItem (d);
        EXPECT_EQ (wide.factGrid().getHeight(), w.rows * 22) << w.length << " / " << w.types;
    }

    StudioDock dock;
    dock.setSize (300, 700);
    EXPECT_FALSE (dock.projectFilter().isVisible());
    EXPECT_TRUE (dock.closeButton().isVisible());
    // The button ends at 264 + 24 = 288, which leaves the same 12 px margin on the right that the
    // preview has on both sides.
    EXPECT_EQ (dock.closeButton().getBounds(), juce::Rectangle<int> (264, 8, 24, 32));
    auto d = pattern (5);
    d.where = "Drums track";
    dock.showItem (d);
    EXPECT_EQ (dock.previewArea(), juce::Rectangle<int> (12, 62, 276, 96)) << "title, subtitle, 4 px, preview";
    // The grid starts 10 px under the preview's bottom edge, at y 168.
    EXPECT_EQ (dock.factGrid().getY(), 62 + 96 + 10);
}

TEST (StudioDock, aTextCutToItsBoxShowsWholeOnHover)
{
    // A narrow dock: the long length and the long title are cut with an ellipsis; what fits
    // tells only its reason, as before.
    const struct
    {
        juce::String length, title, lengthTip, titleTip;
    } cases[] = {
        {"1 bar", "Clip 5", "", ""},
        {"unknown length (length cannot be determined)", "A very long pattern name that the dock cannot hold",
         "unknown length (length cannot be determined)", "A very long pattern name that the dock cannot hold"},
    };
    for (const auto& c : cases)
    {
        StudioDock dock;
        dock.setSize (220, 700);
        auto d = pattern (5);
        d.length = c.length;
        d.title = c.title;
        dock.showItem (d);
        const auto grid = dock.factGrid();
        // The point is near the right end of the first row. With short facts that is Notes, which
        // has no tooltip; with the long length each fact has its own row, so the same point hits
        // Length.
        EXPECT_EQ (dock.tooltipAt ({grid.getRight() - 4, grid.getY() + 11}), c.lengthTip) << c.length;
        EXPECT_EQ (dock.tooltipAt ({40, 24}), c.titleTip) << c.title;
        // A fact that fits keeps telling its reason.
        EXPECT_EQ (dock.tooltipAt ({grid.getX() + 2, grid.getY() + (grid.getHeight() > 44 ? 2 * 22 : 22) + 11}), "from the notes");
    }
}

// The box shows at most four rows of 30 px plus 48 px of its own, or 76 px once the filter appears
// at eight projects. Three projects give 90 + 48 = 138, seven stop at 120 + 48 = 168, and eight
// give 120 + 76 = 196.
TEST (StudioDock, sizesTheProjectsBoxAndFiltersProjects)
{
    const struct
    {
        int projects;
        bool filter;
        int height;
    } cases[] = {{1, false, 30 + 48}, {3, false, 90 + 48}, {7, false, 120 + 48}, {8, true, 120 + 76}};
    for (const auto& c : cases)
    {
        StudioDock dock;
        dock.setSize (300, 900);
        dock.showItem (pattern (5, c.projects));
        EXPECT_EQ (dock.projectFilter().isVisible(), c.filter) << c.projects;
        EXPECT_EQ (dock.projectsBox().getHeight(), c.height) << c.projects;
    }

    StudioDock dock;
    dock.setSize (300, 900);
    auto d = pattern (5, 8);
    d.projects[2].projectName = "Warehouse";
    dock.showItem (d);
    const auto type = [&] (const juce::String& text)
    {
        dock.projectFilter().setText (text, false);
        // The silent setText fires no handler, so the filter is run by hand.
        dock.projectFilter().onTextChange();
    };
    type ("HOUSE");
    // The result holds indexes into the item's own project list, not row numbers: the one row left
    // still reports 2. The match ignores case and may start inside the name.
    EXPECT_EQ (dock.visibleProjects(), std::vector<int> {2});
    type ("nothing");
    EXPECT_TRUE (dock.visibleProjects().empty());
    EXPECT_EQ (dock.projectsBox().getHeight(), 30 + 76) << "never smaller than one row";
    dock.showItem (d);
    EXPECT_EQ (dock.projectFilter().getText(), "") << "a new content empties the filter";

    // A project row opens its places; a place row opens the place.
    Events events (dock);
    auto& list = dock.projectList();
    studiotest::Mouse mouse {list, {}};
    // Rows are 30 px high, so y 15 hits the first project and y 45 the row under it, which is its
    // place once the project is open. That is the ninth row, and a second click on the project
    // removes it again.
    mouse.click ({40, 15});
    EXPECT_EQ (dock.projectRowCount(), 9);
    mouse.click ({40, 45});
    EXPECT_EQ (events.take(), "place Song 1 track 1");
    mouse.click ({40, 15});
    EXPECT_EQ (dock.projectRowCount(), 8);
    // Eight rows end at y 240, so this click meets no row and must do nothing.
    mouse.click ({40, 900});
    EXPECT_EQ (events.take(), "");
}

TEST (StudioDock, keepsSimilarItemsForARefreshOfTheSameItem)
{
    StudioDock dock;
    dock.setSize (300, 700);
    dock.showItem (pattern (5));
    dock.setSimilarItems ({similar (7, 100), similar (8, 80)}, false, {});
    EXPECT_TRUE (dock.gridButton().isVisible());
    // Two rows of 44 px each.
    EXPECT_EQ (dock.similarList().getHeight(), 88);

    dock.showItem (pattern (5));
    EXPECT_EQ (dock.similarItems().size(), 2u) << "the same item keeps its list";
    // The button text depends on whether the grid's source id equals the shown item's. Source 5
    // matches here; after item 6 is shown the source is still 5, so the text goes back.
    dock.setGridSource (5);
    EXPECT_EQ (dock.gridButton().getButtonText(), "Close grid");
    dock.showItem (pattern (6));
    EXPECT_TRUE (dock.similarItems().empty());
    EXPECT_EQ (dock.gridButton().getButtonText(), "Show in grid");
    EXPECT_FALSE (dock.gridButton().isVisible());

    // A busy list, a message and an empty list each take the height of one row, 44 px, and hide
    // the grid button. The first case passes two clips to prove that busy wins over the items.
    const struct
    {
        bool busy;
        juce::String message;
        int items, height;
        bool grid;
    } cases[] = {{true, "", 2, 44, false}, {false, "No similar clips found", 0, 44, false}, {false, "", 0, 44, false},
                 {false, "", 3, 132, true}};
    for (const auto& c : cases)
    {
        std::vector<StudioSimilarClip> items;
        for (int i = 0; i < c.items; ++i)
            items.push_back (similar (10 + i, 50));
        dock.setSimilarItems (items, c.busy, c.message);
        EXPECT_EQ (dock.similarList().getHeight(), c.height) << c.items << c.busy;
        EXPECT_EQ (dock.gridButton().isVisible(), c.grid);
    }
    // Details with nothing filled in must clear the three clips left by the last case.
    dock.showItem ({});
    EXPECT_TRUE (dock.similarBox().isEmpty());
    EXPECT_FALSE (dock.gridButton().isVisible());
}

TEST (StudioDock, aRunningSearchShowsHowFarItIsThroughTheLibrary)
{
    StudioDock dock;
    dock.setSize (320, 700);
    dock.showItem (pattern (5));
    dock.setSimilarItems ({}, true, {});
    EXPECT_EQ (dock.similarProgressText(), "") << "no figure before the search reports";

    dock.setSimilarProgress (1200, 3400);
    EXPECT_EQ (dock.similarProgressText(), "1,200 of 3,400 clips");
    const auto image = snapshotSaved (dock, "studio-dock-searching");
    const auto list = dock.getLocalArea (&dock.similarList(), dock.similarList().getLocalBounds());
    // The bar under the text: filled to about a third, empty beyond.
    const int barY = list.getY() + juce::jmax (0, list.getHeight() / 2 - 12) + 23;
    const auto accent = juce::Colour (palette::accent).getARGB();
    using studiotest::argbAt;
    // 1200 of 3400 is about 35 percent, so probes at 10 and 90 percent stay well clear of the end
    // of the fill.
    EXPECT_EQ (argbAt (image, {list.getX() + list.getWidth() / 10, barY}), accent);
    EXPECT_NE (argbAt (image, {list.getX() + list.getWidth() * 9 / 10, barY}), accent);

    auto sample = pattern (6);
    // The unit in the progress text follows the shown item: a file counts samples, a pattern
    // counts clips.
    sample.isFile = true;
    dock.showItem (sample);
    dock.setSimilarItems ({}, true, {});
    dock.setSimilarProgress (3, 40);
    EXPECT_EQ (dock.similarProgressText(), "3 of 40 samples");

    // The list that arrives ends the figure.
    dock.setSimilarItems ({similar (7, 100)}, false, {});
    EXPECT_EQ (dock.similarProgressText(), "");
}

// Rows are 44 px high, so y 20 is the first and y 64 the second. Across a row, x 15 is the drag
// handle, x 60 the preview and x 200 the text.
TEST (StudioDock, similarRowsPlayDragAndOpen)
{
    StudioDock dock;
    dock.setSize (320, 700);
    dock.showItem (pattern (5));
    auto sample = similar (-4, 90);
    sample.sampleKey = "k4";
    dock.setSimilarItems ({similar (7, 100, true), sample}, false, {});
    Events events (dock);
    auto& list = dock.similarList();
    studiotest::Mouse mouse {list, {}};

    mouse.click ({60, 20});
    mouse.click ({60, 64});
    // A double click on the preview plays with its first click and opens nothing.
    mouse.click ({60, 20}, 2);
    // JUCE reports a double click through a callback of its own, so the test calls it after the
    // second release.
    list.mouseDoubleClick (mouse.at ({60, 20}, juce::ModifierKeys::leftButtonModifier, 2));
    // Just the two single clicks are logged; the press with click count 2 adds no third play. Clip
    // 7 has no sample key, hence the space before the comma.
    EXPECT_EQ (events.take(), "play similar 7 , play similar -4 k4");
    list.mouseDoubleClick (mouse.at ({200, 64}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (events.take(), "open -4");

    // Only the handle arms a drag; it starts once after 6 px.
    mouse.down = {15, 20};
    list.mouseDown (mouse.at (mouse.down));
    // From x 15 to 20 is 5 px, one short of the threshold. The move to 21 starts the drag, and the
    // one to 40 must not start it again.
    list.mouseDrag (mouse.at ({20, 20}));
    EXPECT_EQ (events.take(), "");
    list.mouseDrag (mouse.at ({21, 20}));
    list.mouseDrag (mouse.at ({40, 30}));
    list.mouseUp (mouse.at ({40, 30}));
    EXPECT_EQ (events.take(), "drag 7");
    mouse.down = {200, 20};
    list.mouseDown (mouse.at (mouse.down));
    list.mouseDrag (mouse.at ({260, 20}));
    EXPECT_EQ (events.take(), "") << "the text area arms no drag";
    // A press on the text still marks its row, even though it arms no drag.
    EXPECT_EQ (dock.pressedSimilar(), 7);
    mouse.click ({200, 200});
    // Two rows end at y 88, so y 200 hits none, and id 0 stands for no row.
    EXPECT_EQ (dock.pressedSimilar(), 0) << "below the last row";

    dock.setSimilarItems ({similar (7, 100)}, true, {});
    mouse.click ({60, 20});
    EXPECT_EQ (events.take(), "") << "nothing while busy";
}

TEST (StudioDock, previewPlaysSeeksAndDrags)
{
    StudioDock dock;
    dock.setSize (300, 700);
    // A fixed clock keeps the play head from depending on how fast the test runs.
    dock.clock = [] { return 10.0; };
    dock.showItem (pattern (5));
    Events events (dock);
    const auto area = dock.previewArea();
    // Taking the click points from the tile geometry lets them follow a change in the preview's
    // layout.
    const auto geometry = tileGeometry (area, area.getHeight());
    studiotest::Mouse mouse {dock, {}};

    mouse.click (geometry.playButton.getCentre());
    EXPECT_EQ (events.take(), "play");
    mouse.down = geometry.playButton.getCentre();
    dock.mouseDown (mouse.at (mouse.down));
    dock.mouseDrag (mouse.at (mouse.down + juce::Point<int> (20, 0)));
    // No release has been sent yet, so the play event comes from the press itself.
    EXPECT_EQ (events.take(), "play") << "the play button arms no drag";

    mouse.down = geometry.grip.getCentre();
    dock.mouseDown (mouse.at (mouse.down));
    dock.mouseDrag (mouse.at (mouse.down + juce::Point<int> (5, 0)));
    EXPECT_EQ (events.take(), "");
    dock.mouseDrag (mouse.at (mouse.down + juce::Point<int> (6, 0)));
    dock.mouseDrag (mouse.at (mouse.down + juce::Point<int> (30, 0)));
    // The release after a drag adds no event, and the moves of 6 and 30 px gave one drag between
    // them.
    dock.mouseUp (mouse.at (mouse.down));
    EXPECT_EQ (events.take(), "drag 5");

    dock.setPlayState (true, 0.2, 4.0);
    EXPECT_TRUE (dock.isPlaying());
    EXPECT_EQ (dock.playhead().key, 5);
    mouse.click ({geometry.picture.getX() + geometry.picture.getWidth() / 2, geometry.picture.getY() + 5});
    // The click is near the middle of the picture, and checking just the start of the text leaves
    // the rounding of the fraction open.
    EXPECT_TRUE (events.take().startsWith ("seek 0."));
    dock.setPlayheadEnabled (true, false);
    // Key 0 means that no item has a play head.
    EXPECT_EQ (dock.playhead().key, 0) << "patterns may not move: the play head is reset";
}

TEST (StudioDock, paintsTheDockColoursAndSavesAPicture)
{
    StudioDock dock;
    dock.setSize (320, 640);
    auto d = pattern (5, 3);
    d.typesShown = true;
    d.instrumentTypes = "Drums, Bass";
    d.instrumentTypeLabels = {{"drums", "Drums"}, {"bass", "Bass"}};
    dock.showItem (d);
    dock.setSimilarItems ({similar (7, 100, true), similar (8, 64)}, false, {});
    const auto image = snapshotSaved (dock, "studio-dock");
    using studiotest::argbAt;
    // x 4 lies in the 12 px margin left of the content, so the pixel shows the dock's bare
    // background.
    EXPECT_EQ (argbAt (image, {4, 300}), 0xff212429u);
    // Three pixels inside the left edge is meant to hit the box's own fill and not a row's text.
    EXPECT_EQ (argbAt (image, {dock.projectsBox().getX() + 3, dock.projectsBox().getCentreY()}), 0xff121417u);

    StudioDock empty;
    empty.setSize (320, 300);
    const auto blank = snapshotSaved (empty, "studio-dock-empty");
    // A dock that was given no item must still paint its background.
    EXPECT_EQ (argbAt (blank, {4, 200}), 0xff212429u);
}
} // namespace sarnik
