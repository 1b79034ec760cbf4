// The plugin sheet's sound list: filtering by the search, the open sections,
// the lazy track requests, the selection and its button, the preview, render
// and ready states reaching the rows, the layout at small sizes and the heads
// and rows as drawn.

#include "UI/Views/PluginOverview/PluginSoundListView.h"

#include "Support/Pixels.h"
#include "UI/ViewShots.h"
#include "UI/Views/Export/ExportSoundRows.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Makes a single left click at a point in the component's own coordinates, so the mouse handlers
// can be called directly without a window or a real pointer. The component is given as both the
// receiver and the origin of the event, so the position needs no conversion.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1,
                             false);
}

// A track that can't be played has no match and carries the reason as its note, so the two are set
// together. The kind is separate: 0 means there is nothing to play even when the plugin matches.
SoundTrackRow track (std::int64_t id, const juce::String& name, bool playable = true, int kind = 1)
{
    SoundTrackRow row;
    row.trackId = id;
    row.name = name;
    row.matched = playable;
    row.matchNote = playable ? juce::String() : juce::String ("Install this plugin to hear it.");
    row.previewKind = kind;
    row.previewLabel = "First 8 bars";
    row.formatLabel = "VST3";
    return row;
}

SoundProjectRow project (std::int64_t id, const juce::String& title, std::vector<SoundTrackRow> tracks)
{
    SoundProjectRow row;
    row.projectId = id;
    row.title = title;
    row.dawName = "Ableton Live 11";
    row.sourceFormat = "ableton";
    row.tracks = std::move (tracks);
    return row;
}

// The ids show where a track belongs: 21 to 23 are in project 2. The set covers the cases the
// tests need: "bass" occurs in two projects, track 22 has no matching plugin, track 23 has nothing
// to play, and Gamma has no tracks.
std::vector<SoundProjectRow> library()
{
    return {project (1, "Alpha Song", {track (11, "Slap Bass Line"), track (12, "Lead")}),
            project (2, "Beta", {track (21, "Bass Pad"), track (22, "Keys", false), track (23, "Empty", true, 0)}),
            project (3, "Gamma", {})};
}

// Sets the field first and then reports the change by hand, so that the field and the argument
// agree when the list filters.
void typeSearch (PluginSoundListView& view, const juce::String& text)
{
    view.searchField().setText (text);
    view.searchField().onTextChanged (text);
}

struct ListFixture : ::testing::Test
{
    // The order matters. The size decides which sections are visible, and setProjects asks for the
    // tracks of the visible open ones at once, so both the size and the callbacks have to be in
    // place before it. Set later, the first requests would be lost.
    void SetUp() override
    {
        view.setSize (420, 600);
        view.onLoadTrackRows = [this] (std::int64_t id) { requested.push_back (id); };
        view.onCurrentTrackChanged = [this] (std::int64_t, std::int64_t t)
        { events.push_back ("selected " + juce::String (t)); };
        view.onTrackChosen = [this] (std::int64_t, std::int64_t t) { events.push_back ("chosen " + juce::String (t)); };
        view.onStop = [this] { events.push_back ("stop"); };
        view.onPlayLooped = [this] (std::int64_t, std::int64_t t) { events.push_back ("play " + juce::String (t)); };
        view.onOpenProject = [this] (std::int64_t p) { events.push_back ("open " + juce::String (p)); };
        view.setProjects (library());
    }

    std::vector<std::int64_t> shownIds() const
    {
        std::vector<std::int64_t> ids;
        for (const auto& entry : view.shownEntries())
            ids.push_back (entry.projectId);
        return ids;
    }

    // Looks up the known track ids one after another, so the result is in this fixed order and not
    // in the order drawn. A track is left out when it has no row, because the search hides it or
    // its section is closed. Ids outside the library aren't looked for.
    std::vector<std::int64_t> rowIds() const
    {
        std::vector<std::int64_t> ids;
        for (std::int64_t id : {11, 12, 21, 22, 23})
            if (view.rowOf (id) != nullptr)
                ids.push_back (id);
        return ids;
    }

    PluginSoundListView view;
    std::vector<std::int64_t> requested;
    std::vector<juce::String> events;
};
} // namespace

TEST_F (ListFixture, SearchNarrowsProjectsAndTracks)
{
    struct Case
    {
        const char* text;
        std::vector<std::int64_t> projects;
        std::vector<std::int64_t> rows;
    };
    // The search ignores case and white space at the ends. A title match keeps the project's whole
    // track list, while a track match keeps just the tracks that fit: "BASS" leaves 11 and 21 and
    // drops 12, 22 and 23. Gamma can still be found by its name although it has no rows.
    const Case cases[] = {
        {"", {1, 2, 3}, {11, 12, 21, 22, 23}},
        {"  alpha ", {1}, {11, 12}}, // the name matched: every track
        {"BASS", {1, 2}, {11, 21}},  // only the tracks that match
        {"gamma", {3}, {}},
        {"nothing like it", {}, {}},
    };
    for (const auto& c : cases)
    {
        typeSearch (view, c.text);
        EXPECT_EQ (shownIds(), c.projects) << c.text;
        EXPECT_EQ (rowIds(), c.rows) << c.text;
    }
    // The last search matched nothing, and the count is still 5: it covers the tracks the list
    // holds and not those shown.
    EXPECT_EQ (view.trackCount(), 5);
}

TEST_F (ListFixture, ANameMatchKeepsTheSectionClosedATrackMatchOpensIt)
{
    // Closes the sections first, so that an open one below can only come from the search.
    view.setAllExpanded (false);
    typeSearch (view, "alpha");
    EXPECT_FALSE (view.isExpanded (1));
    typeSearch (view, "keys");
    EXPECT_TRUE (view.isExpanded (2));
    EXPECT_EQ (rowIds(), std::vector<std::int64_t>{22});

    // A choice made while searching is dropped with the search; the normal view is unchanged.
    view.toggleExpanded (2);
    EXPECT_FALSE (view.isExpanded (2));
    typeSearch (view, "");
    EXPECT_FALSE (view.isExpanded (2));
    view.toggleExpanded (1);
    // The same search opens section 2 again, which shows that the earlier closing was forgotten
    // along with its search. Section 1, opened in between without a search, keeps its state.
    typeSearch (view, "keys");
    EXPECT_TRUE (view.isExpanded (2));
    typeSearch (view, "");
    EXPECT_TRUE (view.isExpanded (1));
    EXPECT_FALSE (view.isExpanded (2));
}

TEST_F (ListFixture, ASearchWithoutMatchesHidesTheListAndSaysSo)
{
    typeSearch (view, "zzz");
    EXPECT_FALSE (view.scrollView().isVisible());
    EXPECT_EQ (view.shownProjectCount(), 0);
    // With nothing shown the answer has to be no, although no closed section exists that would
    // speak against it.
    EXPECT_FALSE (view.allExpanded());
    const auto image = snapshotSaved (view, "sound-list-no-match");
    // The bold grey line at the panel's top (panel y + 70) and the panel itself.
    EXPECT_GT (pixels::countNear (image, 0xffb4b9c0, {14, 70, 392, 20}, 40), 10);
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 300), 0xff17191c));

    // Without any project the text shows too.
    view.setProjects ({});
    const auto empty = snapshotSaved (view, "sound-list-no-match-empty");
    EXPECT_GT (pixels::countNear (empty, 0xffb4b9c0, {14, 70, 392, 20}, 40), 10);
}

TEST_F (ListFixture, OpenSectionsAskForTheirTracksOncePerProjectList)
{
    // These come from the setup: at a height of 600 the three sections are open and in view as
    // soon as the projects are set.
    EXPECT_EQ (requested, (std::vector<std::int64_t>{1, 2, 3}));
    requested.clear();
    // Two toggles close the section and open it again. The list remembers that it has already
    // asked for this project.
    view.toggleExpanded (1);
    view.toggleExpanded (1);
    EXPECT_TRUE (requested.empty());

    // Closed sections stay closed when a new list arrives, so setting it asks for nothing. Opening
    // project 2 then asks again, although the old list had asked for it: the memory of requests
    // ends with the list.
    view.setAllExpanded (false);
    view.setProjects (library());
    EXPECT_TRUE (requested.empty());
    view.toggleExpanded (2);
    EXPECT_EQ (requested, (std::vector<std::int64_t>{2}));

    // The answer makes the rows again with the notes read.
    TrackPreview update;
    update.trackId = 21;
    update.label = "Demo";
    update.kind = 2;
    view.setTrackResult (2, {update});
    // The row is looked up after the result and not before, because a pointer taken earlier would
    // belong to a row that has been replaced.
    ASSERT_NE (view.rowOf (21), nullptr);
    EXPECT_EQ (view.rowOf (21)->notesState, 2);
    EXPECT_EQ (view.rowOf (21)->presetText, "Demo");
}

TEST_F (ListFixture, OnlySectionsInTheVisibleAreaAreRequested)
{
    std::vector<SoundProjectRow> many;
    for (int p = 1; p <= 12; ++p)
        many.push_back (project (p, "Project " + juce::String (p), {track (p * 100, "A"), track (p * 100 + 1, "B")}));
    // The size changes while the old projects are still set, so requests are cleared afterwards
    // and what follows belongs to the new list alone.
    view.setSize (420, 300);
    requested.clear();
    view.setProjects (std::move (many));
    // 300 - 36 for the bar, 45 for the search strip: about 219 px, 152 px a section.
    EXPECT_EQ (requested, (std::vector<std::int64_t>{1, 2}));
    // The view now runs from 760 to about 979. Section 5 ends at 760 and is just out of view,
    // section 6 fills 760 to 912 and section 7 begins at 912. Projects 1 and 2 aren't asked for
    // again.
    view.scrollView().setViewPosition (0, 152 * 5);
    EXPECT_EQ (requested, (std::vector<std::int64_t>{1, 2, 6, 7}));
}

TEST_F (ListFixture, SelectionAndTheUseButton)
{
    view.selectTrack (1, 11, true);
    // Selecting the same track again reports nothing, so an owner that starts a preview on these
    // events doesn't start it twice.
    view.selectTrack (1, 11, true);
    EXPECT_EQ (events, (std::vector<juce::String>{"selected 11", "chosen 11"}));
    EXPECT_TRUE (view.useButton().isEnabled());
    EXPECT_TRUE (view.rowOf (11)->selected);

    events.clear();
    // Both tracks can be selected, and that is reported, but neither is reported as chosen, since
    // there is nothing to hear. The button to use the track is disabled for the same reason.
    view.selectTrack (2, 22, true); // not playable
    view.selectTrack (2, 23, true); // nothing to play
    EXPECT_EQ (events, (std::vector<juce::String>{"selected 22", "selected 23"}));
    EXPECT_FALSE (view.useButton().isEnabled());
    EXPECT_FALSE (view.rowOf (11)->selected);

    std::vector<std::int64_t> used;
    view.onUseInNewProject = [&used] (std::int64_t, std::int64_t t) { used.push_back (t); };
    // The button acts on the current selection, also when the selection was made with the last
    // argument false.
    view.selectTrack (1, 12, false);
    view.useButton().onClick();
    EXPECT_EQ (used, std::vector<std::int64_t>{12});
}

TEST_F (ListFixture, PreviewStatesReachTheRows)
{
    // The play button first selects its track and then asks for playback, so the owner knows the
    // current track before the sound is requested. The row shows that it is busy at once, without
    // waiting for an answer.
    view.rowOf (11)->playButton().onClick();
    EXPECT_EQ (events, (std::vector<juce::String>{"selected 11", "play 11"}));
    auto* row = view.rowOf (11);
    EXPECT_EQ (row->busyText, "Preparing preview");
    EXPECT_TRUE (row->previewing);
    EXPECT_TRUE (view.isPreviewActive());
    EXPECT_EQ (row->playButtonTooltip(), "Stop");

    // Progress for a track other than the previewed one is ignored, so a late report can't move
    // the ring of the current one. Values above 1 are cut: 1.7 becomes 1.0.
    view.previewProgress (12, 0.5);
    EXPECT_EQ (view.activeProgress(), 0.0);
    view.previewProgress (11, 1.7);
    EXPECT_EQ (view.activeProgress(), 1.0);
    EXPECT_EQ (row->previewProgress, 1.0);

    // The end with a failure shows the text under the row, which grows.
    const int before = row->getHeight();
    // The last argument says whether the preview is still running. False with a text is a failure,
    // and the row needs more height to hold it.
    view.previewStatus (11, "The plugin crashed", false);
    EXPECT_FALSE (view.isPreviewActive());
    EXPECT_EQ (row->noteText(), "The plugin crashed");
    EXPECT_GT (row->getHeight(), before);

    // Selecting another track stops a running preview and forgets the texts.
    view.previewStatus (11, {}, true);
    events.clear();
    view.selectTrack (1, 12, true);
    // The stop is reported before the new selection. In the other order the owner could stop the
    // preview that belongs to the new track.
    EXPECT_EQ (events.front(), "stop");
    EXPECT_TRUE (view.rowOf (11)->noteText().isEmpty());
}

// A track that kept no state sounds with the plugin's defaults: the row says so when its picture
// or its preview tells it, while it prepares and plays and after, in the row's grey, not as a failure.
TEST_F (ListFixture, ASoundsNoteStaysUnderTheRowWhileItPreparesPlaysAndAfter)
{
    const juce::String note = "No preset data was stored for this track. The plugin plays with its default settings.";
    view.previewNote (11, note);
    auto* row = view.rowOf (11);
    EXPECT_EQ (row->noteText(), note);
    row->playButton().onClick();
    EXPECT_EQ (view.rowOf (11)->busyText, "Preparing preview");
    EXPECT_EQ (view.rowOf (11)->noteText(), note) << "preparing";
    view.previewStatus (11, {}, true);
    // The note arrives a second time once the sound plays, and must still be there a single time
    // and unchanged.
    view.previewNote (11, note);
    row = view.rowOf (11);
    EXPECT_TRUE (row->previewing);
    EXPECT_EQ (row->busyText, "") << "playing, not preparing";
    EXPECT_EQ (row->noteText(), note) << "playing";
    const auto image = snapshotSaved (view, "sound-list-default-settings-playing");
    // The note area is in the row's coordinates. Adding the row's place in the scrolled content
    // and the place of the scroll area gives its place in the picture, which holds as long as the
    // list is scrolled to the top.
    const auto area = row->noteArea() + row->getBoundsInParent().getPosition() + view.scrollView().getPosition();
    EXPECT_GT (pixels::countNear (image, 0xff8b9099, area, 40), 20) << "the note in grey";
    EXPECT_EQ (pixels::countNear (image, 0xffecd23c, area, 40), 0) << "no warning's yellow";

    // Ended, selected away, laid out again: a fact of the track, it stays; a failure says more.
    view.previewStatus (11, {}, false);
    EXPECT_EQ (view.rowOf (11)->noteText(), note) << "ended";
    view.selectTrack (1, 12, true);
    // An empty result changes no track but still makes the rows again, so the note must be kept by
    // the list and not by the row.
    view.setTrackResult (1, {});
    EXPECT_EQ (view.rowOf (11)->noteText(), note) << "after a new layout";
    // A failure takes the place of the note, as the row has one text line for both.
    view.previewStatus (11, "The plugin crashed", false);
    EXPECT_EQ (view.rowOf (11)->noteText(), "The plugin crashed");
    view.setProjects (library());
    EXPECT_TRUE (view.rowOf (11)->noteText().isEmpty()) << "new projects, no old notes";
}

TEST_F (ListFixture, RenderAndReadyStatesSurviveANewLayout)
{
    view.setPreviewState (21, 0.5);
    view.setReadyToDrag (11, true);
    EXPECT_TRUE (view.rowOf (21)->rendering);
    EXPECT_TRUE (view.rowOf (11)->readyToDrag);
    // Makes the rows again without new data. Render progress and the ready mark have to be put
    // back on the new rows from what the list keeps by track id.
    view.setTrackResult (1, {});
    EXPECT_TRUE (view.rowOf (21)->rendering);
    EXPECT_DOUBLE_EQ (view.rowOf (21)->renderProgress, 0.5);
    EXPECT_TRUE (view.rowOf (11)->readyToDrag);

    const auto image = snapshotSaved (view, "sound-list-states");
    const auto ready = view.rowOf (11)->getBoundsInParent() + view.scrollView().getPosition();
    // "Ready to drag" in green where the notes label sits, and the tick on the .wav cell.
    EXPECT_GT (pixels::countNear (image, 0xff4caf50, {ready.getX() + 80, ready.getY() + 33, 128, 16}, 40), 5);
    const auto rendering = view.rowOf (21)->getBoundsInParent() + view.scrollView().getPosition();
    // The ring round the play button (centre 21, 30) is orange over half its turn.
    EXPECT_GT (pixels::countNear (image, 0xffff8c00, {rendering.getX() + 21, rendering.getY() + 12, 18, 40}, 30), 10);

    // No value ends the rendering. It differs from 0.0, which would be a render that has just
    // begun.
    view.setPreviewState (21, std::nullopt);
    view.setReadyToDrag (11, false);
    EXPECT_FALSE (view.rowOf (21)->rendering);
    EXPECT_FALSE (view.rowOf (11)->readyToDrag);
}

TEST_F (ListFixture, NotesMotionReachesRowsMadeLater)
{
    // With the sections closed no row exists when the setting changes. Opening one afterwards
    // makes the row, so the list has to remember the setting and hand it to new rows.
    view.setAllExpanded (false);
    view.setNotesMotion (false);
    view.toggleExpanded (1);
    ASSERT_NE (view.rowOf (11), nullptr);
    EXPECT_FALSE (view.rowOf (11)->showPlayhead);
}

TEST_F (ListFixture, AMessageDropsTheProjects)
{
    // Starts a preview so that the message has something to stop. Its project is about to go, and
    // a sound left running would have no row to stop it from.
    view.previewStatus (11, "Preparing preview", true);
    events.clear();
    view.setMessage ("Reading tracks...");
    EXPECT_EQ (events, std::vector<juce::String>{"stop"});
    EXPECT_TRUE (view.projectRows().empty());
    EXPECT_EQ (view.rowCount(), 0);
    EXPECT_FALSE (view.scrollView().isVisible());
    EXPECT_FALSE (view.searchField().isVisible());
    // Without the search field and the bar at the bottom, the panel takes the whole view.
    EXPECT_EQ (view.panelBounds(), view.getLocalBounds());
    const auto image = snapshotSaved (view, "sound-list-message");
    EXPECT_GT (pixels::countNear (image, 0xff8b9099, {10, 10, 200, 16}, 40), 5);

    view.setProjects (library());
    EXPECT_TRUE (view.message().isEmpty());
    EXPECT_TRUE (view.scrollView().isVisible());
}

TEST_F (ListFixture, TinySizesGiveZeroSizedFields)
{
    // Of the 40 px, 36 go to the bar at the bottom and leave 4 for the panel. The search strip and
    // the list don't fit in that and must end at zero height and not below it, while the footer
    // keeps its 30.
    view.setSize (300, 40);
    EXPECT_EQ (view.panelBounds(), juce::Rectangle<int> (0, 0, 300, 4));
    EXPECT_EQ (view.searchField().getHeight(), 0);
    EXPECT_EQ (view.scrollView().getHeight(), 0);
    EXPECT_EQ (view.footerBounds().getHeight(), 30);
}

TEST_F (ListFixture, HeadsOpenProjectsAndSections)
{
    auto& heads = view.headsComponent();
    ASSERT_EQ (heads.heads.size(), 3u);
    // Copies the head, as the list of heads is laid out again when a section opens or closes.
    // Later steps read the position afresh for that reason: closing Alpha moves the heads below it
    // up.
    const auto gamma = heads.heads[2];
    // A project without tracks opens from anywhere in its head.
    heads.mouseUp (mouseAt (heads, {gamma.width - 5, gamma.y + 10}));
    // Outside the link area a project with tracks closes its section.
    const auto alpha = heads.heads[0];
    heads.mouseUp (mouseAt (heads, {alpha.width - 5, alpha.y + 10}));
    // Closing Alpha's section sends no event to the owner, so the list holds just the click on
    // Gamma.
    EXPECT_EQ (events, std::vector<juce::String>{"open 3"});
    EXPECT_FALSE (view.isExpanded (1));
    // The link opens the project.
    heads.mouseUp (mouseAt (heads, {40, heads.heads[0].y + 10}));
    EXPECT_EQ (events.back(), "open 1");

    heads.mouseMove (mouseAt (heads, {40, heads.heads[1].y + 10}));
    EXPECT_EQ (view.hoveredProject(), 2);
    EXPECT_EQ (heads.getTooltip(), "Open this project in the Project library");
    const auto image = snapshotSaved (view, "sound-list-heads");
    const auto origin = view.scrollView().getPosition();
    // Both pixels lie near the top edge of their heads, so they show the background and not the
    // title. The hovered head has the dark orange fill and the other its normal grey.
    EXPECT_TRUE (pixels::near (image.getPixelAt (origin.x + 300, origin.y + heads.heads[1].y + 3), 0xff2a1f10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (origin.x + 300, origin.y + heads.heads[0].y + 3), 0xff212429));
    heads.mouseExit (mouseAt (heads, {0, 0}));
    // Zero means that no head is under the mouse, which is why a project can't use 0 as its id
    // here.
    EXPECT_EQ (view.hoveredProject(), 0);
}

TEST_F (ListFixture, TheSelectedRowIsDrawnInTheAccent)
{
    view.selectTrack (1, 12, true);
    // The search leaves a single row and makes the rows again, which also shows that the selection
    // outlasts a change of the filter.
    typeSearch (view, "lead");
    const auto image = snapshotSaved (view, "sound-list-selected");
    const auto row = view.rowOf (12)->getBoundsInParent() + view.scrollView().getPosition();
    // The accent is a strip at the left edge of the row, and the fill further in is the same dark
    // orange that a hovered head gets.
    EXPECT_TRUE (pixels::near (image.getPixelAt (row.getX() + 1, row.getY() + 20), 0xffff8c00));
    EXPECT_TRUE (pixels::near (image.getPixelAt (row.getX() + 20, row.getY() + 4), 0xff2a1f10));
}

TEST (PluginSoundHeadsMeasure, TitleWidthLeavesRoomForTheWorkstation)
{
    auto p = project (1, "A", {});
    p.dawName = {};
    // A head too narrow for a title gives 0 and not a negative width, so the value can go straight
    // into a rectangle.
    EXPECT_EQ (PluginSoundListView::headTitleWidth (p, 10), 0);
    const int wide = PluginSoundListView::headTitleWidth (p, 400);
    EXPECT_GT (wide, 2);
    // Even without a workstation name, 74 px of the width stay reserved, so a title in a head of
    // 400 gets at most 326.
    EXPECT_LE (wide, 400 - 74);
}
} // namespace sarnik
