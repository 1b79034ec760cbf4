// The project detail view drawn into pictures: the arrangement's tiles at their
// clips' ticks, the zoom that keeps the tick under the pointer, the play head,
// the word on a tile whose sample is missing, silenced lanes, and the tab kept
// across projects.

#include "Support/Pixels.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
// Builds the arrangement both ArrangementView tests and the first ProjectDetailView test use. A
// bar is 960 * 4 = 3840 ticks here. The order of a.placements matters, because tileArea takes an
// index into it: 0 is the found clip, 1 the one with a missing sample, 2 the one on the silenced
// lane.
ProjectArrangement twoLanes()
{
    ProjectArrangement a;
    a.hasEnd = true;
    a.endTick = 960 * 4 * 16; // sixteen bars
    ArrangementLane group;
    group.name = "Group";
    group.muted = true;
    ArrangementLane inner;
    inner.name = "Inside";
    // The parent is named by its index in a.lanes, so group has to stay the first entry there.
    // Only group is muted; inner carries no flag of its own.
    inner.parentLane = 0;
    inner.depth = 1;
    ArrangementLane plain;
    plain.name = "Plain";
    a.lanes = {group, inner, plain};
    ArrangementPlacement first;
    first.clipId = 1;
    first.lane = 2;
    first.start = 960 * 4 * 2;
    first.length = 960 * 4 * 2;
    first.colour = 0xff4a90d9;
    first.name = "Found";
    // The copy keeps lane, length and colour, so a difference in how the two tiles are drawn comes
    // from sampleMissing and not from the clip's own colour.
    ArrangementPlacement missing = first;
    missing.clipId = 2;
    missing.start = 960 * 4 * 8;
    missing.sampleMissing = true;
    missing.name = "Gone";
    // Same start and colour as first but on lane 1 inside the muted group, which makes the
    // brightness of the two name strips directly comparable.
    ArrangementPlacement silenced = first;
    silenced.clipId = 3;
    silenced.lane = 1;
    silenced.name = "Hushed";
    a.placements = {first, missing, silenced};
    return a;
}

juce::Image drawn (juce::Component& c)
{
    // Scale 1.0 keeps one picture pixel per component pixel, so the tests can use view coordinates
    // to read the picture.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

} // namespace

// Checks the tick-to-pixel mapping at zoom 1, then runs a chain of zooms on one view and compares
// the tick under the anchor before and after each.
TEST (ArrangementView, tilesSitAtTheirTicksAndZoomKeepsTheTickUnderThePointer)
{
    ArrangementView view;
    // The height holds three lanes of 46 px each. Of the 650 px beside the first 180, the sixteen
    // bars take 640, so one tick is 640 / 61440 = 1/96 px and one bar is 40 px.
    view.setBounds (0, 0, 180 + 650, 30 + 3 * 46 + 24 + 42);
    view.setArrangement (twoLanes());
    const auto area = view.timelineArea();
    EXPECT_DOUBLE_EQ (view.pixelsPerTick(), 640.0 / (960 * 4 * 16));
    // Bar 3 of sixteen starts an eighth of the way in.
    EXPECT_EQ (view.tileArea (0).getX(), area.getX() + 80);
    // Two bars are 7680 ticks, which is 80 px at 1/96 px per tick.
    EXPECT_EQ (view.tileArea (0).getWidth(), 80);
    // The clip lies on lane 2, so two lanes of 46 px come above it, and the tile starts 4 px below
    // its lane's top.
    EXPECT_EQ (view.tileArea (0).getY(), area.getY() + 2 * 46 + 4);

    // The cases build on each other: each starts from the zoom and scroll the one before left. The
    // last two ask for values outside the range and expect the limits, 128 for 500 and 1 for 0.01.
    const struct
    {
        double zoom;
        int anchorX;
        double expectZoom;
    } cases[] = {{2.0, area.getX() + 80, 2.0}, {8.0, area.getX() + 300, 8.0}, {500.0, area.getX() + 10, 128.0},
                 {0.01, area.getX() + 600, 1.0}};
    for (const auto& c : cases)
    {
        // Turns the anchor's x back into a tick with the scroll and scale in force before the
        // zoom. In the first case that is (80 + 0) * 96 = 7680. At zoom 2 a tick is 1/48 px wide,
        // so a scroll of 80 keeps it in place: (80 + 80) * 48 = 7680.
        const double tickBefore = (c.anchorX + view.scroll().x - area.getX()) / view.pixelsPerTick();
        view.zoomAt (c.zoom, c.anchorX);
        EXPECT_DOUBLE_EQ (view.zoom(), c.expectZoom);
        // The same formula has to read scroll and scale again, since zoomAt changes both. One
        // pixel of error is allowed below, which is 48 ticks at zoom 2.
        const double tickAfter = (c.anchorX + view.scroll().x - area.getX()) / view.pixelsPerTick();
        // The scroll is whole pixels and stops at the ends.
        if (view.zoom() > 1.0)
            EXPECT_NEAR (tickAfter, tickBefore, 1.0 / view.pixelsPerTick()) << c.zoom;
        else
            EXPECT_EQ (view.scroll().x, 0);
    }
}

// Compares single pixels of a snapshot with expected colours, so each sample point is chosen where
// only the element under test can give that colour.
TEST (ArrangementView, drawsThePlayHeadTheMissingBandAndSilencedLanes)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 30 + 3 * 46 + 24 + 42);
    view.setArrangement (twoLanes());
    // Lane 0 is silenced by its own flag, lane 1 only through parentLane, and lane 2 has neither.
    EXPECT_TRUE (view.isLaneSilenced (0));
    EXPECT_TRUE (view.isLaneSilenced (1)) << "through its group";
    EXPECT_FALSE (view.isLaneSilenced (2));

    // The start of bar 5 is tick 15360, 160 px into the timeline. The pixel is read on lane 0,
    // which holds no placement, so no tile can cover or tint the head there.
    view.setPlayPosition (960 * 4 * 4);
    auto picture = drawn (view);
    // Kept for the last check too, which reads the same pixel once the head is gone.
    const int headX = view.xOfTicks (960 * 4 * 4);
    EXPECT_TRUE (near (picture.getPixelAt (headX, view.laneArea (0).getCentreY()), 0xffff8c00));

    const auto found = view.tileArea (0), gone = view.tileArea (1), hushed = view.tileArea (2);
    // Reads a point halfway along an 80 px tile and 7 px below its top, inside the name strip. The
    // lambda refers to picture itself, so it reads whichever snapshot picture holds when it is
    // called.
    const auto strip = [&] (juce::Rectangle<int> tile) { return picture.getPixelAt (tile.getX() + 40, tile.getY() + 7); };
    EXPECT_TRUE (near (strip (found), 0xff4a90d9)) << "the name strip in the clip's colour";
    EXPECT_TRUE (near (strip (gone), 0xff7a8494)) << "a missing sample's tile turns neutral";
    // Counts yellowish pixels in the body below the 14 px strip instead of probing one point, so
    // the check does not depend on where the letters fall.
    int yellow = 0;
    for (int x = gone.getX(); x < gone.getRight(); ++x)
        for (int y = gone.getY() + 14; y < gone.getBottom(); ++y)
        {
            const auto c = picture.getPixelAt (x, y);
            // Yellow means strong red and green with blue under half of red. The neutral
            // 0xff7a8494 does not count: its blue of 148 doubled is 296, well above its red of
            // 122.
            yellow += c.getRed() > 90 && c.getGreen() > 80 && c.getBlue() * 2 < c.getRed() ? 1 : 0;
        }
    EXPECT_GT (yellow, 10) << "the word missing";
    // A silenced lane's tile is drawn at half opacity over the dark timeline.
    EXPECT_LT (strip (hushed).getBrightness(), strip (found).getBrightness() * 0.7f);
    // The lower bound makes sure the silenced tile is dimmed but still drawn. Half opacity should
    // land between the two factors 0.3 and 0.7.
    EXPECT_GT (strip (hushed).getBrightness(), strip (found).getBrightness() * 0.3f);

    // Without a position there is no head. The view has to be drawn again, as the earlier picture
    // is a still image that does not follow the view.
    view.setPlayPosition (std::nullopt);
    picture = drawn (view);
    EXPECT_FALSE (near (picture.getPixelAt (headX, view.laneArea (0).getCentreY()), 0xffff8c00));
}

// Takes one view through a series of projects, so each check depends on the tab that was current
// just before it.
TEST (ProjectDetailView, keepsItsTabAcrossProjectsAndShowsAnUnreadableOne)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 700);
    auto details = std::make_shared<ProjectDetails>();
    details->header.name = "One";
    // Each tab pairs a caption with an id. The tests speak of ids, not of positions in this list.
    details->tabs = {{"Arrangement", 0}, {"Samples (1)", 1}, {"MIDI (0)", 2}};
    SampleRow sample;
    sample.name = "kick.wav";
    sample.missing = true;
    sample.lookupKnown = true;
    // The row's key is what onLocate hands out at the end of this test.
    sample.key = "missing:/gone/kick.wav";
    details->sampleRows = {sample};
    details->arrangement = twoLanes();
    view.showProject (details);
    EXPECT_EQ (view.currentTabId(), 0);
    EXPECT_TRUE (view.arrangementView().isVisible());

    // The later project switches need the samples tab to be current, so the test stops here if it
    // cannot be shown.
    ASSERT_TRUE (view.showTab (1));
    EXPECT_TRUE (view.samplesView().isVisible());
    EXPECT_FALSE (view.arrangementView().isVisible());
    ASSERT_EQ (view.samplesView().shownRows().size(), 1u);
    EXPECT_TRUE (view.samplesView().shownRows()[0].missing);
    EXPECT_FALSE (view.showTab (4)) << "a tab the project does not have";

    // The next project keeps the samples tab; one without it falls back to the first.
    auto other = std::make_shared<ProjectDetails> (*details);
    other->header.name = "Two";
    // The copy has the same tabs, so id 1 still exists and stays current.
    view.showProject (other);
    EXPECT_EQ (view.currentTabId(), 1);
    auto bare = std::make_shared<ProjectDetails> (*details);
    // Only id 0 is left, so the current id 1 has no tab to stay on.
    bare->tabs = {{"Arrangement", 0}};
    view.showProject (bare);
    EXPECT_EQ (view.currentTabId(), 0);

    juce::String locate;
    auto& page = view.samplesView();
    page.onLocate = [&] (const juce::String& key) { locate = key; };
    view.showProject (details);
    // The bare project left the view on tab 0, and showing details again does not by itself bring
    // back tab 1, so the tab is chosen explicitly.
    view.showTab (1);
    const auto cell = page.cellArea (0, 3).getCentre().toFloat();
    // The click is handed straight to the page with a made-up event, so no window or real mouse is
    // needed. On this missing row, column 3 is a cell that asks to locate the sample.
    page.cellClicked (0, 3, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), cell, {}, 1.0f, 0, 0, 0,
                                              0, &page, &page, juce::Time(), cell, juce::Time(), 1, false));
    EXPECT_EQ (locate, "missing:/gone/kick.wav");

    // With only a name there are no details, yet the view keeps a current tab id. The id stays 1
    // while the samples page itself is hidden.
    view.showNameOnly ("Broken", "Projekt nicht gefunden: x");
    EXPECT_TRUE (view.isUnreadable());
    EXPECT_EQ (view.currentTabId(), 1) << "the samples tab among the default ones";
    EXPECT_FALSE (view.samplesView().isVisible());
    EXPECT_EQ (view.details(), nullptr);
}

// Fills a single project with something for each list tab. The row counts are read before any tab
// is chosen by hand, so showProject has to fill the hidden pages too.
TEST (ProjectDetailView, handsEachListTabItsPartOfTheProject)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 700);
    auto details = std::make_shared<ProjectDetails>();
    details->header.name = "Lists";
    details->header.applicationName = "Ableton Live";
    details->tabs = {{"MIDI (2)", 2}, {"Sessions (1)", 3}, {"Plugins (1)", 4}, {"Import notes (1)", 5},
                     {"Instruments (1)", 6}};
    ClipRow clip;
    clip.clipId = 5;
    // Two copies of the same row; the next line gives the second its own id so that the clips
    // differ.
    details->clipRows = {clip, clip};
    details->clipRows[1].clipId = 6;
    SessionCell cell;
    cell.clipId = 9;
    details->sessionGrid.sceneCaptions = {"Scene"};
    details->sessionGrid.columns = {{"Track", 0xff4a90d9, 1, {}}};
    details->sessionGrid.cells = {cell};
    DetailDevice device;
    device.device.name = "Comp";
    device.device.format = "vst3";
    ProjectDetailData loaded;
    loaded.devices = {device};
    loaded.sourceFormat = "ableton";
    // Devices go in through setDevices and not as ready-made rows; the one device has to come out
    // as one visible row.
    details->setDevices (loaded);
    details->importNotes = {{"A note", "1", true, true}};
    InstrumentRow instrument;
    // Three default samples are enough, since only the number of tiles in the first instrument's
    // row is checked.
    instrument.samples.resize (3);
    details->instrumentRows = {instrument};
    view.showProject (details);

    EXPECT_EQ (view.clipsPage().shownRows().size(), 2u);
    EXPECT_EQ (view.sessionPage().shownScenes(), 1);
    ASSERT_EQ (view.pluginsPage().visibleRows().size(), 1u);
    EXPECT_EQ (view.pluginsPage().visibleRows()[0].install, DeviceInstall::unknown) << "no plugin scan yet";
    EXPECT_EQ (view.notesPage().rows().shownRows().size(), 1u);
    EXPECT_EQ (view.instrumentsPage().tileRects()[0].size(), 3u);
    // Id 3 is the sessions tab here, although it stands second in the list of tabs.
    ASSERT_TRUE (view.showTab (3));
    EXPECT_TRUE (view.sessionPage().isVisible());
    EXPECT_FALSE (view.clipsPage().isVisible());
}
} // namespace sarnik

namespace sarnik
{
// The view's keyboard commands: the list tabs step their selection by rows, the
// selection previews only what can play, other tabs take no step.
TEST (ProjectDetailView, keyStepsMoveTheListSelectionsAndPreviewOnlyWhatCanPlay)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 700);
    auto details = std::make_shared<ProjectDetails>();
    details->header.name = "Keys";
    // The plugins tab is listed with no devices; it serves at the end as the tab that takes no
    // step.
    details->tabs = {{"Samples (2)", 1}, {"MIDI (2)", 2}, {"Plugins (0)", 4}};
    ClipRow clip;
    clip.clipId = 5;
    clip.canPlay = true;
    details->clipRows = {clip, clip};
    details->clipRows[1].clipId = 6;
    // Only the second clip is unplayable, so one step down goes from a selection that can preview
    // to one that cannot.
    details->clipRows[1].canPlay = false;
    SampleRow found;
    found.name = "kick.wav";
    // A found sample's key is its number as text. The preview selection carries that number, 41,
    // as its second value, while a clip's id goes into the first.
    found.key = "41";
    found.canPlay = true;
    SampleRow missing;
    missing.name = "snare.wav";
    missing.key = "missing:/gone/snare.wav";
    missing.missing = true;
    details->sampleRows = {found, missing};
    view.showProject (details);

    ASSERT_TRUE (view.showTab (2));
    EXPECT_FALSE (view.canPreviewSelection()) << "nothing selected yet";
    // The first argument is the step across columns, the second the step along rows.
    EXPECT_FALSE (view.handleKey (1, 0)) << "a list takes no column step";
    EXPECT_TRUE (view.handleKey (0, -1)) << "without a selection any step selects the first row";
    EXPECT_EQ (view.clipsPage().table().getSelectedRow(), 0);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ (view.currentSelection(), (ProjectDetailView::PreviewSelection {5, 0}));
    EXPECT_TRUE (view.canPreviewSelection());
    EXPECT_TRUE (view.handleKey (0, 1));
    EXPECT_EQ (view.clipsPage().table().getNumSelectedRows(), 1) << "the step deselects the others";
    EXPECT_EQ (view.currentSelection(), (ProjectDetailView::PreviewSelection {})) << "the second clip cannot play";
    EXPECT_FALSE (view.canPreviewSelection());
    // At the end of the list the step is refused with false and the selection does not move.
    EXPECT_FALSE (view.handleKey (0, 1)) << "the last row stays";
    EXPECT_EQ (view.clipsPage().table().getSelectedRow(), 1);

    ASSERT_TRUE (view.showTab (1));
    ASSERT_EQ (view.samplesView().shownRows().size(), 2u);
    // A step of 5 in a list of two shows both rules: the first step only selects row 0, and the
    // next is cut to the last row, 1.
    EXPECT_TRUE (view.handleKey (0, 5)) << "without a selection a long step also selects the first row";
    EXPECT_EQ (view.samplesView().table().getSelectedRow(), 0);
    EXPECT_TRUE (view.handleKey (0, 5)) << "then it stops at the last row";
    EXPECT_EQ (view.samplesView().table().getSelectedRow(), 1);
    // The test does not assume how the two samples are ordered. It looks up which one is last and
    // derives both expectations from that: 41 and playable if it is the found one, 0 and not
    // playable otherwise.
    const bool foundLast = ! view.samplesView().shownRows()[1].missing;
    EXPECT_EQ (view.canPreviewSelection(), foundLast) << "only the found sample plays";
    EXPECT_EQ (view.currentSelection(), (ProjectDetailView::PreviewSelection {0, foundLast ? 41 : 0}));
    EXPECT_TRUE (view.handleKey (0, -1));
    // One step up reaches the other of the two rows, so the answer has to flip.
    EXPECT_EQ (view.canPreviewSelection(), ! foundLast);

    ASSERT_TRUE (view.showTab (4));
    EXPECT_FALSE (view.handleKey (0, 1));
    // The plugins tab gives an empty preview selection, whatever was selected on the tabs visited
    // before.
    EXPECT_EQ (view.currentSelection(), (ProjectDetailView::PreviewSelection {}));
}
} // namespace sarnik
