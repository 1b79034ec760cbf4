// The export sound picker window: its columns with and without a plugin
// chosen, the notes, project and track selection with the summary, the
// search, the preselection, the previews, the choices handed back, closing,
// and the remembered size, place and column widths.

#include "UI/Views/Export/ExportSoundPickerWindow.h"

#include "Support/Pixels.h"
#include "UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The defaults give a track that can be matched and has preview kind 1. An unmatched one carries
// the reason as its note; kind 2 is the one for which the window announces demo notes.
SoundTrackRow pickerTrack (std::int64_t id, const juce::String& name, bool matched = true, int kind = 1)
{
    SoundTrackRow row;
    row.trackId = id;
    row.name = name;
    row.matched = matched;
    row.matchNote = matched ? juce::String() : juce::String ("Cannot be matched to the file");
    row.previewKind = kind;
    return row;
}

SoundProjectRow pickerProject (std::int64_t id, const juce::String& title, std::vector<SoundTrackRow> tracks)
{
    SoundProjectRow row;
    row.projectId = id;
    row.title = title;
    // The size has to be read before the tracks are moved away below.
    row.subtitle = "Ableton Live, " + juce::String ((int)tracks.size()) + " tracks with this plugin";
    row.tracks = std::move (tracks);
    // Asks the row and not the parameter, which has been moved from by now.
    row.hasTracks = !row.tracks.empty();
    return row;
}

// The callbacks write what they receive into one list of texts, so a test can check which calls
// came, with which ids and in which order. GoogleTest builds a new fixture for each test, so no
// selection or event carries over.
struct PickerFixture : ::testing::Test
{
    void SetUp() override
    {
        picker.onPrepare = [this] (std::int64_t p, std::int64_t t)
        { events.push_back ("prepare " + juce::String (p) + " " + juce::String (t)); };
        picker.onPlay = [this] (std::int64_t p, std::int64_t t)
        { events.push_back ("play " + juce::String (p) + " " + juce::String (t)); };
        picker.onProjectRow = [this] (std::int64_t p) { events.push_back ("project " + juce::String (p)); };
        picker.onUseDefault = [this] { events.push_back ("use default"); };
        picker.onUseTrack = [this] (std::int64_t p, std::int64_t t)
        { events.push_back ("use " + juce::String (p) + " " + juce::String (t)); };
        picker.onClosed = [this] { events.push_back ("closed"); };
        picker.setInstrumentName ("Diva");
        picker.setSelection ("vst3:0123", "Diva", "u-he");
        // The rows show the name from their next rebuild.
        picker.rebuildProjectRows();
    }

    // The three projects cover the cases of interest: a single track, several tracks including one
    // with demo notes and one that cannot be matched, and no track at all. Row 0 is the default
    // preset, so project index 0 is in row 1. The events of the setup are dropped, leaving a test
    // with those of its own clicks.
    void choosePlugin()
    {
        picker.setProjectListShown (true);
        picker.setProjectRows ({pickerProject (1, "Night Drive", {pickerTrack (11, "Bass")}),
                                pickerProject (2, "Sunrise",
                                               {pickerTrack (21, "Pad", true, 2), pickerTrack (22, "Lead"),
                                                pickerTrack (23, "Odd", false)}),
                                pickerProject (3, "Empty", {})});
        events.clear();
    }

    ExportSoundPickerWindow picker;
    std::vector<juce::String> events;
};
} // namespace

TEST_F (PickerFixture, WithoutAPluginOnlyTheDefaultPresetShows)
{
    EXPECT_EQ (picker.body().getWidth(), 900);
    EXPECT_EQ (picker.projectRowsShown(), 1);
    EXPECT_EQ (picker.projectRow (0)->title, "Default preset");
    EXPECT_EQ (picker.projectRow (0)->detail, "Diva as it opens");
    EXPECT_EQ (picker.trackRowCount(), 0);
    EXPECT_TRUE (picker.projectsNote().isEmpty());
    EXPECT_TRUE (picker.tracksNote().isEmpty());
    EXPECT_EQ (picker.hintText(),
               "Pick an instrument, then a preset from one of your projects. Presets are used exactly "
               "as they were saved there.");
}

TEST_F (PickerFixture, NoProjectUsesThePlugin)
{
    picker.setProjectListShown (true);
    // While loading, the status line speaks and the note stays empty; otherwise the window would
    // claim that no project uses the plugin before the answer is in.
    picker.setLoadingProjects (true);
    EXPECT_EQ (picker.statusLine(), "Loading projects");
    EXPECT_TRUE (picker.projectsNote().isEmpty());
    picker.setLoadingProjects (false);
    EXPECT_EQ (picker.projectsNote(),
               "No project in your library uses Diva yet. The default preset is the only choice.");
    // The default preset's demo row plays with key -1.
    ASSERT_EQ (picker.trackRowCount(), 1);
    picker.trackRow (0)->playButton().onClick();
    EXPECT_EQ (events.back(), "play -1 -1");
    // The button changes with the click itself; no preview report has arrived yet.
    EXPECT_EQ (picker.playButtonText (0), "Stop");
}

TEST_F (PickerFixture, ProjectsTracksAndTheSummary)
{
    choosePlugin();
    // Three projects and the default preset; the project without tracks keeps its row.
    EXPECT_EQ (picker.projectRowsShown(), 4);
    EXPECT_EQ (picker.summaryTexts(),
               (juce::StringArray{"Instrument=Diva", "Preset=Default preset", "Used for=0 MIDI tracks"}));

    // One matchable track is chosen with its project.
    picker.projectRow (1)->onClick();
    EXPECT_EQ (picker.selectedTrackIndex(), 0);
    // Row 1 in the list, but index 0 among the projects.
    EXPECT_EQ (picker.selectedProjectRow, 0);
    EXPECT_EQ (events, (std::vector<juce::String>{"prepare 1 11", "project 1"}));
    // A plain field that redraws nothing by itself, so the summary has to be rebuilt by hand. The
    // count of 1 also checks the singular "MIDI track".
    picker.midiTrackCount = 1;
    picker.rebuildSummary();
    EXPECT_EQ (picker.summaryTexts(), (juce::StringArray{"Instrument=Diva", "Preset from track=Bass",
                                                         "In project=Night Drive", "Used for=1 MIDI track"}));
    EXPECT_TRUE (picker.useButton().isEnabled());

    // A project without a chosen track: "Use this" off, no summary.
    picker.projectRow (2)->onClick();
    EXPECT_EQ (picker.selectedTrackIndex(), -1);
    EXPECT_FALSE (picker.useButton().isEnabled());
    EXPECT_TRUE (picker.summaryTexts().isEmpty());
    ASSERT_EQ (picker.trackRowCount(), 3);

    // A track that cannot be matched is not taken; a demo-notes track shows the note.
    picker.trackRow (2)->onClick();
    EXPECT_EQ (picker.selectedTrackIndex(), -1);
    picker.trackRow (0)->onClick();
    EXPECT_EQ (picker.selectedTrackIndex(), 0);
    EXPECT_EQ (picker.tracksNote(),
               "This track has no notes of its own. Play uses demo notes, so you can still hear the preset.");

    events.clear();
    picker.useButton().onClick();
    EXPECT_EQ (events, std::vector<juce::String>{"use 2 21"});
    // The default preset has no project or track id, so it is handed back through a callback of
    // its own.
    picker.projectRow (0)->onClick();
    events.clear();
    picker.useButton().onClick();
    EXPECT_EQ (events, std::vector<juce::String>{"use default"});

    // While reading settings the rows ignore clicks and "Use this" is off.
    picker.setReadingSettings (true);
    EXPECT_EQ (picker.statusLine(), "Reading settings");
    // The default preset was selected before, so an index still at -1 shows that the click was
    // ignored.
    picker.projectRow (1)->onClick();
    EXPECT_EQ (picker.selectedProjectIndex(), -1);
    EXPECT_FALSE (picker.useButton().isEnabled());
}

TEST_F (PickerFixture, SearchKeepsProjectsWithAMatchingTrack)
{
    choosePlugin();
    picker.projectRow (2)->onClick();
    // Upper case against a track named "Lead": the search ignores case.
    picker.searchField().setText ("LEAD", true);
    // Called by hand so that the filter has run before the checks, without waiting for a message
    // loop to deliver the change.
    picker.searchField().onTextChange();
    ASSERT_EQ (picker.projectRowsShown(), 2);
    EXPECT_EQ (picker.projectRow (1)->title, "Sunrise");
    // The search narrows the projects, not the tracks of the chosen one, so all three remain
    // although one alone matches.
    EXPECT_EQ (picker.trackRowCount(), 3);
}

TEST_F (PickerFixture, PreselectionAndAMissingProject)
{
    picker.setProjectListShown (true);
    // The wanted project and track are given before the rows exist and take effect when the rows
    // arrive. Track 22 is the second one, hence index 1.
    picker.setContext (2, 22);
    events.clear();
    picker.setProjectRows ({pickerProject (2, "Sunrise", {pickerTrack (21, "Pad"), pickerTrack (22, "Lead")})});
    EXPECT_EQ (picker.selectedProjectIndex(), 0);
    EXPECT_EQ (picker.selectedTrackIndex(), 1);
    EXPECT_EQ (events.back(), "prepare 2 22");

    // Project 9 is not among the rows, so the selection falls back to the default preset, whose
    // key is -1 for both ids, and that one is prepared instead.
    picker.setContext (9, 1);
    events.clear();
    picker.setProjectRows ({pickerProject (2, "Sunrise", {pickerTrack (21, "Pad")})});
    EXPECT_EQ (picker.selectedProjectIndex(), -1);
    EXPECT_EQ (events.back(), "prepare -1 -1");
}

TEST_F (PickerFixture, PreviewReportsForOtherKeysChangeNothing)
{
    choosePlugin();
    picker.projectRow (2)->onClick();
    picker.trackRow (1)->playButton().onClick();
    EXPECT_EQ (events.back(), "play 2 22");
    EXPECT_EQ (picker.playButtonText (1), "Stop");
    EXPECT_EQ (picker.playButtonText (0), "Play");
    // Reports carry the track id as their key. Track 22 is playing, so one for 21 must not move
    // its bar.
    picker.previewProgress (21, 0.5);
    EXPECT_EQ (picker.trackRow (1)->previewProgress, 0.0);
    // Progress above 1 is limited to 1.
    picker.previewProgress (22, 3.0);
    EXPECT_EQ (picker.trackRow (1)->previewProgress, 1.0);
    picker.previewStatus (22, "The plugin crashed", false);
    // A late report after the failure: the preview has ended, so the bar stays at 0 and the
    // message stays in the row.
    picker.previewProgress (22, 0.5);
    EXPECT_EQ (picker.trackRow (1)->previewProgress, 0.0);
    EXPECT_EQ (picker.trackRow (1)->noteText(), "The plugin crashed");
}

TEST_F (PickerFixture, EscapeInTheSearchClosesLikeCancel)
{
    juce::String saved;
    // State and columns are joined by "|". No divider was moved, so the columns' part is empty and
    // the text ends with the bar.
    picker.onSaveState = [&saved] (const juce::String& state, const juce::String& columns)
    { saved = state + "|" + columns; };
    picker.setVisible (true);
    picker.searchField().onEscapeKey();
    EXPECT_EQ (events, std::vector<juce::String>{"closed"});
    EXPECT_FALSE (picker.isVisible());
    EXPECT_TRUE (saved.endsWith ("|"));
    // True means the key was handled. Other keys are passed on.
    EXPECT_TRUE (picker.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress ('a')));
}

TEST_F (PickerFixture, ColumnWidthsAreRestoredAndFitted)
{
    // One unusable width discards the pair, even though 300 alone would do.
    picker.restoreState ({}, "150,300");
    EXPECT_EQ (picker.columnsText(), "");
    picker.restoreState ({}, "300,2000000");
    EXPECT_EQ (picker.storedColumnWidth (0), 300);
    // Too large a width is limited to 1000000 and not rejected.
    EXPECT_EQ (picker.storedColumnWidth (1), 1000000);
    const auto [w1, w2] = picker.columnWidths();
    // The stored widths stay as they were read, while the shown ones are fitted to the window:
    // together they take 900 - 236 = 664.
    EXPECT_EQ (w1 + w2, 900 - 236);
    // Text that is not a number also clears the valid pair restored before it.
    picker.restoreState ({}, "x,300");
    EXPECT_EQ (picker.columnsText(), "");

    picker.setSize (760, 600);
    EXPECT_EQ (picker.columnWidths(), std::make_pair (250, 200));

    picker.setSize (900, 600);
    // The first column leaves the second its width; the second keeps 200.
    picker.dragColumnDivider (0, 5000);
    EXPECT_EQ (picker.columnsText(), "404,260");
    picker.dragColumnDivider (1, 0);
    EXPECT_EQ (picker.columnsText(), "404,200");
    // Positions include the 18 px left of the first column: 318 - 18 = 300. The divider itself
    // begins 3 px before that position, at 315.
    picker.dragColumnDivider (0, 318);
    EXPECT_EQ (picker.columnsText(), "300,200");
    EXPECT_EQ (picker.divider (0).getX(), 315);
    // The divider's own handler takes the same kind of position: first column, 18 px, then the new
    // width of the second.
    picker.divider (1).onDrag (300 + 18 + 250);
    EXPECT_EQ (picker.columnsText(), "300,250");
}

TEST_F (PickerFixture, TheWindowIsPlacedFromItsSavedState)
{
    // A fixed screen area makes the placement independent of the display the test runs on.
    picker.screenArea = {0, 0, 1920, 1080};
    picker.restoreState ("100 120 950 650", {});
    EXPECT_TRUE (picker.placeWindow());
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (100, 120, 950, 650));

    // At this position just 20 by 10 px would be on the screen, so it is dropped and the size
    // kept. The window is centred: (1920 - 800) / 2 = 560 and (1080 - 500) / 2 = 290. The result
    // false tells that the saved place was not used.
    picker.restoreState ("fs 1900 1070 800 500", {});
    EXPECT_FALSE (picker.placeWindow());
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (560, 290, 800, 500));

    // Unreadable text changes no size: the 800 by 500 from before stays and is centred again.
    picker.restoreState ("nothing here", {});
    EXPECT_FALSE (picker.placeWindow());
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (560, 290, 800, 500));

    juce::String saved;
    picker.onSaveState = [&saved] (const juce::String& state, const juce::String& columns)
    { saved = state + "|" + columns; };
    // Dragging one divider fixes both widths, so the saved text also holds the second column's
    // 210.
    picker.dragColumnDivider (0, 318);
    picker.saveWindowState();
    // The window state text is the framework's, kept while the window is shown.
    EXPECT_TRUE (saved.endsWith ("|300,210")) << saved;
}

TEST_F (PickerFixture, DrawnColumnsAndSummary)
{
    choosePlugin();
    picker.setInstrumentList ({}, nullptr);
    const auto image = snapshotSaved (picker.body(), "sound-picker");
    const auto [w1, w2] = picker.columnWidths();
    // The column lines, the heading line and the summary's line.
    EXPECT_TRUE (pixels::near (image.getPixelAt (w1 + 18, 300), 0xff333840));
    EXPECT_TRUE (pixels::near (image.getPixelAt (w1 + w2 + 18, 300), 0xff333840));
    EXPECT_TRUE (pixels::near (image.getPixelAt (w1 + w2 + 100, 600 - 54), 0xff333840));
    const auto heading = picker.headingBounds (1);
    EXPECT_EQ (heading.getX(), w1 + 18 + 44);
    // Counts pixels near the colour instead of testing single ones, as the exact shape and
    // smoothing of letters depend on the font.
    EXPECT_GT (pixels::countNear (image, 0xffe6e8ea, heading, 40), 10);
    // The summary's value in bold white at its left.
    EXPECT_GT (pixels::countNear (image, 0xffe6e8ea, {18, 600 - 42 + 13, 60, 17}, 40), 5);
}
} // namespace sarnik
