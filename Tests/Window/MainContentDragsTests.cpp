// Clips and samples of an opened project dragged out as files and saved as
// files, through the views' events, a recording file drag and scripted choosers;
// a clip asked to be heard through its track's plugin; and the plugins tab's names
// of a workstation's own devices.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/WriteQueue.h"
#include "Core/Platform/SafeFileName.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"
#include "App/ProjectView/DeviceRows.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/Plugins/PluginsTabView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FileDragOut.h"
#include "Window/FileExport.h"
#include "Window/LibraryMenus.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace sarnik
{
namespace
{
/** A fresh library with one fixture read into it and opened in the project view. */
class OpenedProject : public test::ContentRig
{
public:
    // Takes a path relative to the fixtures folder and hands the resolved file to the other
    // constructor.
    explicit OpenedProject (const juce::String& fixturePath)
        : OpenedProject (juce::File (SARNIK_FIXTURES_DIR).getChildFile (fixturePath))
    {
    }

    // Copies the project into the music folder, builds the content, puts a recording drag in place
    // of the real one and opens the project. Without the fixture it returns before any content
    // exists, so a test has to check fixture.existsAsFile() before it touches content or drags.
    explicit OpenedProject (const juce::File& projectFile) : fixture (projectFile)
    {
        // Set before openContent(), so it already holds while the content is built; the destructor
        // removes it again.
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        music.file ("songs").createDirectory();
        if (!fixture.existsAsFile())
            return;
        EXPECT_TRUE (fixture.copyFileTo (music.file ("songs/" + fixture.getFileName())));
        openContent();
        auto recording = std::make_unique<RecordingFileDragOut>();
        // The raw pointer is taken before ownership moves to the file export, and it can be used
        // only as long as the export keeps this object.
        drags = recording.get();
        content->fileExport().setFileDragOut (std::move (recording));
        // Kept as a result instead of asserted, because the ASSERT macros of GoogleTest cannot be
        // used in a constructor. Tests assert it themselves and print the log.
        opened = readAndOpenTheProject();
    }

    ~OpenedProject()
    {
        // The content closes while the environment variable is still set and while the members
        // below still exist.
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    /** The first clips with stored sounding notes, in row order. */
    std::vector<std::int64_t> clipsWithNotes (std::size_t wanted) const
    {
        // The list can come back shorter than wanted, so callers check its size before they index
        // it.
        std::vector<std::int64_t> ids;
        const auto* details = content->projectDetailView().details();
        for (const auto& row : details->clipRows)
        {
            std::vector<SoundingNote> notes;
            std::int64_t length = 0;
            // The size is tested first, so no more notes are looked up once enough clips are
            // found. The search through ids keeps a clip that has several rows from being returned
            // twice.
            if (ids.size() < wanted && details->findClipNotes (row.clipId, notes, length) && !notes.empty()
                && std::find (ids.begin(), ids.end(), row.clipId) == ids.end())
                ids.push_back (row.clipId);
        }
        return ids;
    }

    // The source in its own folder, not the copy under music/songs that the library reads.
    const juce::File fixture;
    // Target of the scripted choosers, apart from the data and music folders, so that saved files
    // cannot mix with the ones the program writes for drags.
    test::TempFolder saved;
    RecordingFileDragOut* drags = nullptr;
    bool opened = false;
};

// Counts the note-ons of all tracks. A file that cannot be opened or parsed gives -1, so it is
// told apart from a readable file without notes, which gives 0. JUCE's isNoteOn() leaves out
// note-ons of velocity 0, which stand for note-offs.
int noteOnsIn (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (!in.openedOk() || !midi.readFrom (in))
        return -1;
    int count = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            count += event->message.isNoteOn() ? 1 : 0;
    return count;
}
} // namespace

TEST (MainContentDrags, ADraggedFileIsNamedByAPercentEncodedUri)
{
    // Slashes and the tilde stay as they are, while space, #, % and brackets become %20, %23, %25,
    // %28 and %29. The a-umlaut is two bytes in UTF-8, C3 A4, and each byte is encoded by itself.
    // A bare # would begin a URI's fragment and cut the name short.
    const struct
    {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/m/Song.wav", "file:///m/Song.wav"},
        {"/m/My Song #2.wav", "file:///m/My%20Song%20%232.wav"},
        {"/m/50% (take).wav", "file:///m/50%25%20%28take%29.wav"},
        {"/m/K\xc3\xa4se~1.wav", "file:///m/K%C3%A4se~1.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileUriOf (juce::String::fromUTF8 (c.path)), c.uri) << c.path;
}

// Calls the views' drag events directly, as a gesture would, and looks at what the recording drag
// received: once for a drag that ends at once, once for a held one, then for ids that lead to
// nothing.
TEST (MainContentDrags, AClipDragsAsAMidiFileAndUnknownItemsDragNothing)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto ids = set.clipsWithNotes (1);
    ASSERT_EQ (ids.size(), 1u);
    const auto* details = set.content->projectDetailView().details();
    std::vector<SoundingNote> notes;
    std::int64_t length = 0;
    ASSERT_TRUE (details->findClipNotes (ids[0], notes, length));

    auto& clips = set.content->projectDetailView().clipsPage();
    clips.onDragClip (ids[0]);
    ASSERT_EQ (set.drags->drags.size(), 1u);
    EXPECT_EQ (set.drags->drags[0].source, &clips);
    const juce::File file (set.drags->drags[0].paths[0]);
    // The clip is written below the data folder first, because a drag hands over paths and the
    // file has to exist by then.
    EXPECT_TRUE (file.isAChildOf (set.data.file ("clips")));
    EXPECT_EQ (file.getFileExtension(), ".mid");
    EXPECT_EQ (noteOnsIn (file), (int) notes.size()) << "every sounding note of the clip is in the file";
    EXPECT_FALSE (set.content->ownDragActive) << "the drag has ended";

    // While the drag lasts, the files it carries are no drop into the library.
    set.drags->hold = true;
    // With hold set the recorded drag stays open after this call returns, which makes the state
    // during a drag visible to the test.
    clips.onDragClip (ids[0]);
    EXPECT_TRUE (set.content->ownDragActive);
    EXPECT_FALSE (set.content->isInterestedInFileDrag (set.drags->drags.back().paths));
    // Ends the held drag by running its stored completion, and that clears ownDragActive.
    set.drags->pending();
    EXPECT_FALSE (set.content->ownDragActive);
    set.drags->hold = false;
    // Takes the held drag out again, so the checks below count from the one drag made at first.
    set.drags->drags.pop_back();

    // A clip without notes and unknown samples start no drag and write nothing.
    clips.onDragClip (-5);
    // The reason goes to the log exactly once, and no drag is recorded for the clip.
    EXPECT_EQ (set.log.countStartingWith ("Clip | MIDI export | no sounding notes for clip -5"), 1);
    for (const auto& row : clips.shownRows())
        if (row.clipId == -5)
            ADD_FAILURE() << "no row of an unknown clip";
    set.content->projectDetailView().samplesView().onDragSample ("no such sample");
    set.content->projectDetailView().instrumentsPage().onDragItem (987654321);
    EXPECT_EQ (set.drags->drags.size(), 1u);
    // The folder was never created, so the unknown sample key failed before anything was unpacked.
    EXPECT_FALSE (set.data.file ("samples").exists());

    // The arrangement drags a clip without a sample as its MIDI file too.
    set.content->projectDetailView().arrangementView().onDragClip (ids[0], 0);
    ASSERT_EQ (set.drags->drags.size(), 2u);
    // The clip page and the arrangement lead to the same path for the same clip instead of a
    // second copy.
    EXPECT_EQ (set.drags->drags[1].paths, set.drags->drags[0].paths);
}

// The sample lies inside the project's archive, so dragging it needs a real file first. The same
// sample is then saved through the chooser, and its size is compared with the dragged file's.
TEST (MainContentDrags, AnEmbeddedSampleIsUnpackedAndDragged)
{
    OpenedProject set ("dawproject/audio-regions.dawproject");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto* details = set.content->projectDetailView().details();
    ASSERT_FALSE (details->sampleRows.empty());
    // A copy of the key, so it does not depend on the row staying where it is.
    const auto key = details->sampleRows[0].key;
    auto& samples = set.content->projectDetailView().samplesView();
    samples.onDragSample (key);
    ASSERT_EQ (set.drags->drags.size(), 1u) << set.log.all().joinIntoString ("\n");
    EXPECT_EQ (set.drags->drags[0].source, &samples);
    const juce::File file (set.drags->drags[0].paths[0]);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "chirp.wav");
    // A plain WAV header takes 44 bytes, so a larger file holds more than a header.
    EXPECT_GT (file.getSize(), 44);

    // Saved alone, it is offered under its name and takes the name typed.
    set.shell.scriptChooser ({set.saved.file ("Mine.wav")});
    // The script is the answer to the next chooser, so it has to be set before the save that opens
    // it.
    samples.onSaveSamples ({key});
    EXPECT_EQ (set.shell.lastProposal.getFileName(), details->sampleRows[0].name);
    EXPECT_EQ (set.saved.file ("Mine.wav").getSize(), file.getSize());
    EXPECT_TRUE (set.content->fileExport().lastSaveResult().startsWith ("File saved")) << set.content->fileExport().lastSaveResult();
}

// Follows the plugins page's request by the number of paths: one path is revealed by the platform
// shell, while two open a menu from which one is picked.
TEST (MainContentDrags, ThePluginsTabRevealsItsFilesInTheFileBrowser)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    auto& plugins = set.content->projectDetailView().pluginsPage();
    // An unset std::function would throw when called, so the test stops here if the page was never
    // connected.
    ASSERT_TRUE (plugins.onShowFiles);

    // One file goes straight to the platform's file browser.
    const auto calls = set.shell.calls.size();
    plugins.onShowFiles ({set.fixture.getFullPathName()});
    ASSERT_EQ (set.shell.calls.size(), calls + 1);
    EXPECT_EQ (set.shell.calls.back().what, "reveal");
    EXPECT_EQ (set.shell.calls.back().argument, set.fixture.getFullPathName());

    // Several go through the menu of the layer in place.
    auto recording = std::make_unique<RecordingFileRevealer>();
    // Taken before the move, as the file export owns the revealer afterwards.
    auto* revealer = recording.get();
    set.content->fileExport().setFileRevealer (std::move (recording));
    plugins.onShowFiles ({set.fixture.getFullPathName(), set.data.folder.getFullPathName()});
    ASSERT_EQ (revealer->menus.size(), 1u);
    // The menu's items count from 1: picking 2 reveals the second path, the data folder, and not
    // the project file.
    revealer->pick (2);
    ASSERT_EQ (revealer->shown.size(), 1u);
    EXPECT_EQ (revealer->shown[0], set.data.folder);
}

TEST (MainContentDrags, ThePluginsTabNamesTheDevicesOfFlStudioAfterIt)
{
    OpenedProject set ("fl/fl test.flp");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    auto& plugins = set.content->projectDetailView().pluginsPage();
    ASSERT_TRUE (set.content->projectDetailView().showTab (4));
    // The rows come once the installed plugins are known.
    ASSERT_TRUE (set.until ([&] { return !set.content->projectDetailView().details()->plugins.deviceRows.rows.empty(); }))
        << set.log.all().joinIntoString ("\n");
    // Counts the devices checked, so that a list without a single built-in device cannot pass with
    // no expectation run.
    int builtIn = 0;
    for (const auto& row : set.content->projectDetailView().details()->plugins.deviceRows.rows)
        if (row.isDawDevice)
        {
            ++builtIn;
            // The workstation as it writes its name, not its reader's key with a capital ("Fl").
            EXPECT_EQ (row.format, "FL Studio") << row.name;
            EXPECT_EQ (deviceFormatText (row), "FL Studio device") << row.name;
        }
    EXPECT_GT (builtIn, 0) << "the project's own FL Studio devices";
    // The page gets a size of its own here, since a view without an area gives no picture.
    plugins.setSize (1000, 600);
    snapshotSaved (plugins, "plugins-fl-devices");
}

// Goes through the save paths in turn: one clip, the same name again, several clips, a missing
// target folder and a cancelled chooser. The order matters, since later steps rely on the folder
// and the result text left by earlier ones.
TEST (MainContentDrags, ClipsSaveAsFilesWithoutReplacingAnyAndSayWhatFailed)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto ids = set.clipsWithNotes (2);
    ASSERT_EQ (ids.size(), 2u);
    auto& clips = set.content->projectDetailView().clipsPage();
    const auto* details = set.content->projectDetailView().details();

    // One clip: offered under its name in the data folder, saved under the name typed.
    set.shell.scriptChooser ({set.saved.file ("Mine.mid")});
    // A list with one id asks for a file name; a list with several, further down, asks for a
    // folder.
    clips.onSaveFiles ({ids[0]});
    EXPECT_EQ (set.shell.lastProposal, set.data.folder.getChildFile (details->clipName (ids[0]) + ".mid"));
    EXPECT_EQ (noteOnsIn (set.saved.file ("Mine.mid")) > 0, true);
    EXPECT_TRUE (set.content->fileExport().lastSaveResult().startsWith ("File saved\nYour file is ready.")) << set.content->fileExport().lastSaveResult();
    EXPECT_TRUE (set.drags->drags.empty()) << "saving drags nothing";

    // The same name again keeps the first file and numbers the new one; the chooser now starts there.
    ASSERT_TRUE (set.saved.file ("Mine.mid").replaceWithText ("mine, not to be replaced"));
    // The folder setting is stored by the writer thread.
    ASSERT_TRUE (set.until ([&] { return set.store.writeQueue() == nullptr || !set.store.writeQueue()->isBusy(); }));
    // The chooser answers with a name that now exists. The proposal's folder comes from the stored
    // setting, which is why the write queue had to be idle first.
    set.shell.scriptChooser ({set.saved.file ("Mine.mid")});
    clips.onSaveFiles ({ids[1]});
    EXPECT_EQ (set.shell.lastProposal.getParentDirectory(), set.saved.folder);
    // The text written in place of the MIDI data is still there, so the first file was not
    // touched. The second clip went to the next free name, "Mine 2.mid".
    EXPECT_EQ (set.saved.file ("Mine.mid").loadFileAsString(), "mine, not to be replaced");
    EXPECT_GT (noteOnsIn (set.saved.file ("Mine 2.mid")), 0);

    // Several into a folder: a clip without notes is counted and listed.
    const auto folder = set.saved.file ("several");
    // Created first, because the scripted chooser only returns the path.
    folder.createDirectory();
    set.shell.scriptChooser ({folder});
    // Clip -5 stands between two good ones, so a failure in the middle must not stop the rest:
    // three are asked for, two are saved.
    clips.onSaveFiles ({ids[0], -5, ids[1]});
    EXPECT_EQ (set.content->fileExport().lastSaveResult(),
               "2 of 3 files saved\nSome files could not be saved:\nUnavailable item: one or more items could not be "
               "prepared\nSaved to: " + folder.getFullPathName());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    // A folder that cannot take the file: a clear failure, nothing else touched.
    set.shell.scriptChooser ({set.saved.file ("gone/Mine.mid")});
    // The folder "gone" was never created, so writing fails although the clip itself can be
    // prepared.
    clips.onSaveFiles ({ids[0]});
    EXPECT_EQ (set.content->fileExport().lastSaveResult(), "Could not save the file\nThe file could not be copied");
    EXPECT_EQ (set.saved.file ("Mine.mid").loadFileAsString(), "mine, not to be replaced");

    // A cancelled chooser and keys of no kind do nothing.
    const auto calls = set.shell.calls.size();
    // An empty answer is a cancelled chooser. The last result stays the failure text from before,
    // so cancelling does not count as a save.
    set.shell.scriptChooser ({});
    clips.onSaveFiles ({ids[0]});
    EXPECT_EQ (set.content->fileExport().lastSaveResult(), "Could not save the file\nThe file could not be copied");
    // Neither key names something that can be saved, so no chooser opens and the count of calls
    // rises by the cancelled one alone.
    set.content->fileExport().saveItemsAsFiles ({"track:1", "nothing"});
    EXPECT_EQ (set.shell.calls.size(), calls + 1) << "only the cancelled chooser opened";
}
} // namespace sarnik

namespace sarnik
{
namespace
{
using TimedKey = std::pair<std::int64_t, int>;

/** The lane's notes as the arrangement places them, sorted by time and key. */
std::vector<TimedKey> placedNotes (const ProjectDetails& details, int lane)
{
    // Works out from the stored details what the exported file must contain, independently of the
    // export code. Each clip's notes are shifted by the start of its placement.
    std::vector<TimedKey> expected;
    for (const auto& placement : details.arrangement.placements)
    {
        std::vector<SoundingNote> notes;
        std::int64_t length = 0;
        // Disabled placements are left out as well as other lanes, and a clip without stored notes
        // adds nothing.
        if (placement.lane != lane || placement.disabled || !details.findClipNotes (placement.clipId, notes, length))
            continue;
        // Notes at or past the placement's end are dropped, and a length of 0 or less means no
        // cut. With start 3840 and length 1920, a clip note at 480 lands at 4320, while one at
        // 1920 is left out.
        for (const auto& note : notes)
            if (placement.length <= 0 || note.time < placement.length)
                expected.emplace_back (placement.start + note.time, note.key);
    }
    // Pairs sort by time, then key, so the comparison depends neither on the order of placements
    // nor on the order of notes in a chord.
    std::sort (expected.begin(), expected.end());
    return expected;
}
} // namespace

// Drags a whole note lane and parses the file it gets: the notes against placedNotes(), then
// tempo, time signature and a repeated drag.
TEST (MainContentDrags, ANoteTrackDragsAsOneMidiFileWithEveryNoteAtItsPlace)
{
    OpenedProject set ("ableton/live9-patch-2-0point.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto& details = *set.content->projectDetailView().details();
    auto& lanes = set.content->projectDetailView().arrangementView();

    // The note lane with the most clips, so that several clips meet in one file.
    int lane = -1;
    // Starts at 0 and is compared with a strict greater-than, so the first of several equally full
    // lanes wins. It counts all placements of the lane, disabled ones and ones without notes
    // included.
    std::size_t most = 0;
    for (int i = 0; i < (int) details.arrangement.lanes.size(); ++i)
    {
        const auto count = std::count_if (details.arrangement.placements.begin(), details.arrangement.placements.end(),
                                          [i] (const auto& p) { return p.lane == i; });
        if (details.arrangement.lanes[(size_t) i].kind == 0 && !placedNotes (details, i).empty() && (std::size_t) count > most)
        {
            lane = i;
            most = (std::size_t) count;
        }
    }
    ASSERT_GE (lane, 0);
    ASSERT_GT (most, 1u);
    const auto expected = placedNotes (details, lane);

    // For a note lane the press does nothing; the file is written by the drag itself, further
    // down. For an audio lane the press starts a render.
    lanes.onTrackDragPrepare (lane);
    EXPECT_TRUE (set.drags->drags.empty()) << "a press prepares nothing for a note track";
    EXPECT_FALSE (set.data.file ("tracks").exists());

    lanes.onTrackDragOut (lane);
    ASSERT_EQ (set.drags->drags.size(), 1u) << set.log.all().joinIntoString ("\n");
    EXPECT_EQ (set.drags->drags[0].source, &lanes);
    const juce::File file (set.drags->drags[0].paths[0]);
    EXPECT_TRUE (file.isAChildOf (set.data.file ("tracks")));
    EXPECT_EQ (file.getFileExtension(), ".mid");
    EXPECT_FALSE (set.content->ownDragActive);

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    // At 960 ticks per quarter note the file's ticks can be compared with the stored times
    // directly, without conversion.
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);
    // Notes are split at the arrangement's end, so that session clips written after it do not
    // disturb the comparison with the placed notes.
    std::vector<TimedKey> written, behind;
    std::optional<double> bpm, lastBpm;
    int metres = 0;
    std::int64_t arrangementEnd = 0;
    // The end is taken over the placements of all lanes, as this lane may stop earlier than the
    // others.
    for (const auto& placement : details.arrangement.placements)
        arrangementEnd = std::max (arrangementEnd, placement.start + placement.length);
    for (const auto* event : *midi.getTrack (0))
    {
        // JUCE gives time stamps as double; rounding makes them comparable with the integer times.
        const auto tick = (std::int64_t) std::llround (event->message.getTimeStamp());
        if (event->message.isNoteOn())
            (tick < arrangementEnd ? written : behind).emplace_back (tick, event->message.getNoteNumber());
        // A tempo event holds the length of a quarter note, so 0.5 seconds means 120 BPM. The
        // value at tick 0 and the last one in the track are kept apart, since the tempo changes in
        // between.
        if (event->message.isTempoMetaEvent())
        {
            lastBpm = 60.0 / event->message.getTempoSecondsPerQuarterNote();
            if (tick == 0)
                bpm = lastBpm;
        }
        // One time signature at tick 0 adds 1 and a later one adds 100, so the total is 1 only for
        // a single one at the start.
        if (event->message.isTimeSignatureMetaEvent())
            metres += tick == 0 ? 1 : 100;
    }
    std::sort (written.begin(), written.end());
    EXPECT_EQ (written, expected);
    // The track's session clips follow the arrangement, scene after scene.
    if (!behind.empty())
    {
        // Notes behind the arrangement are accepted only if the lane's track has session clips
        // they can come from.
        EXPECT_TRUE (std::any_of (details.sceneTrackClips.begin(), details.sceneTrackClips.end(),
                                  [&] (const SceneTrackClip& clip) { return clip.trackDawId == details.laneTrackDawIds[(size_t) lane]; }))
            << behind.size() << " notes behind the arrangement";
    }
    ASSERT_TRUE (bpm.has_value()) << details.header.tempoText;
    // The set ramps from its tempo to 175 over its first four beats: the file's steps follow it.
    EXPECT_GE (*bpm, details.header.tempoText.getDoubleValue() - 0.01);
    EXPECT_LT (*bpm, 175.0);
    // MIDI stores whole microseconds per quarter note: 175 BPM becomes 342857 and reads back as
    // about 175.00007, hence the tolerance. A file without a tempo counts as 0 and fails.
    EXPECT_NEAR (lastBpm.value_or (0.0), 175.0, 0.01) << "the ramp ends at 175";
    EXPECT_EQ (metres, 1) << "one time signature, at the start";

    // A second drag of the same track writes the same file again.
    juce::String error;
    // The last argument is false for a drag and true for a press. The same path comes back, so
    // repeated drags do not pile up numbered copies.
    EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (lane, &lanes, error, false), file);
    EXPECT_EQ (error, "");
}

// Goes through the lanes that give no file: indexes out of range, an audio lane that is not
// rendered yet and a group. Each is asked through the file export for its error text, and the
// first also through the view, to see whether a message appears.
TEST (MainContentDrags, ATrackThatCannotBeMatchedOrIsAudioDragsNothing)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto& details = *set.content->projectDetailView().details();
    auto& lanes = set.content->projectDetailView().arrangementView();
    const int count = (int) details.arrangement.lanes.size();
    // Stays -1 until the first lane of kind 1, which also ends the loop.
    int audioLane = -1;
    for (int i = 0; i < count && audioLane < 0; ++i)
        if (details.arrangement.lanes[(size_t) i].kind == 1)
            audioLane = i;
    ASSERT_GE (audioLane, 0);

    // A press never shows a message, even on a lane that cannot be matched; the drag gesture does.
    const auto dialogShown = [&set]
    {
        // Looks only at the content's direct children, and a dialog that exists but is hidden does
        // not count.
        for (auto* child : set.content->getChildren())
            if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
                return true;
        return false;
    };
    // With lanes 0 to count - 1, count + 1 matches no lane. The press comes first, because the
    // dialog opened by the drag would hide whether the press had shown one too.
    lanes.onTrackDragPrepare (count + 1);
    EXPECT_FALSE (dialogShown());
    lanes.onTrackDragOut (count + 1);
    EXPECT_TRUE (dialogShown());

    // The indexes -1 and count lie just outside the valid range on either side. An audio lane
    // leaves the error empty, since a render still under way is no failure.
    const struct
    {
        int lane;
        bool prepare;
        const char* error;
    } cases[] = {
        {-1, false, "The track could not be matched"},
        {count, false, "The track could not be matched"},
        {count, true, "The track could not be matched"},
        // An audio lane's press starts its render and a drag before it is ready drags nothing.
        {audioLane, true, ""},
        {audioLane, false, ""},
    };
    for (const auto& c : cases)
    {
        // Starts with a text no case expects, so an empty result proves that the call cleared it.
        juce::String error = "stale";
        EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (c.lane, &lanes, error, c.prepare), juce::File()) << c.lane;
        EXPECT_EQ (error, c.error) << c.lane << " prepare " << c.prepare;
    }
    // A lane without clips of its own (a group) has a track but nothing to write.
    bool groupSeen = false;
    for (int i = 0; i < count && !groupSeen; ++i)
        if (details.arrangement.lanes[(size_t) i].kind == 2)
        {
            groupSeen = true;
            juce::String error;
            EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (i, &lanes, error, false), juce::File());
            EXPECT_EQ (error, "This track has no notes to export");
        }
    // Makes sure the fixture had a group at all; otherwise the loop would end without checking
    // anything.
    EXPECT_TRUE (groupSeen);
    lanes.onTrackDragOut (count + 3);
    lanes.onTrackDragPrepare (-2);
    // Covers the whole test: none of the calls above, by event or directly, started a drag.
    EXPECT_TRUE (set.drags->drags.empty());
    EXPECT_TRUE (set.log.all().joinIntoString ("\n").contains ("Track | MIDI file | The track could not be matched"));
}
} // namespace sarnik

namespace sarnik
{
namespace
{
// Index of the first lane of kind 1, or -1 when the project has none; callers assert that before
// using it.
int firstAudioLane (const ProjectDetails& details)
{
    for (int i = 0; i < (int) details.arrangement.lanes.size(); ++i)
        if (details.arrangement.lanes[(size_t) i].kind == 1)
            return i;
    return -1;
}

// The state the lane shows for its render: busy while it runs, then ready, or a text that says why
// not. Null means the lane shows no render, so callers test the pointer before they read it.
const LaneRenderState* renderState (OpenedProject& set, int lane)
{
    return set.content->projectDetailView().arrangementView().trackRenderState (lane);
}

/** Presses the lane's drag handle and waits until its render has ended. */
bool pressAndWait (OpenedProject& set, int lane)
{
    set.content->projectDetailView().arrangementView().onTrackDragPrepare (lane);
    // Also true when the lane shows no state at all, so success here means only that nothing is
    // running. Callers check for null and ready afterwards. The state is looked up again on each
    // poll, since it can vanish in between.
    return set.until ([&] { return renderState (set, lane) == nullptr || !renderState (set, lane)->busy; });
}

/** The fixture's chirp as the sample of a set with one audio clip at beat 2 (110 BPM, one second long). */
juce::File writeChirpSet (const juce::File& folder, bool withTempo, const juce::String& clipTime = "2")
{
    // Builds a small project archive from the fixture's sound and a hand-written description. An
    // empty File means that the fixture or its sound is missing or that the archive could not be
    // written, and the callers skip on it or assert the copy.
    juce::ZipFile fixture (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/audio-regions.dawproject"));
    const auto* entry = fixture.getEntry ("audio/chirp.wav");
    if (entry == nullptr)
        return {};
    juce::MemoryBlock chirp;
    std::unique_ptr<juce::InputStream> in (fixture.createStreamForEntry (*entry));
    in->readIntoMemoryBlock (chirp);
    // Leaving the whole element out gives a set without a tempo, the case in which an audio clip
    // cannot be placed.
    const juce::String tempo = withTempo ? "<Tempo id=\"t\" unit=\"bpm\" value=\"110\"/>" : "";
    // At 110 BPM, 1.8333333333 beats last 1.8333 * 60 / 110 = 1 second. The two warp points map
    // these beats to that one second of sound, so it plays at its own speed. The slash in the
    // track's name tests how the file name is made.
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                             "<Transport>" + tempo + "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>"
                             "<Structure><Track id=\"chirps\" name=\"Chirp/1\" contentType=\"audio\"><Channel id=\"c\"/></Track></Structure>"
                             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"chirps\"><Clips>"
                             "<Clip time=\"" + clipTime + "\" duration=\"1.8333333333\"><Warps contentTimeUnit=\"seconds\">"
                             "<Warp time=\"0\" contentTime=\"0\"/><Warp time=\"1.8333333333\" contentTime=\"1\"/>"
                             "<Audio duration=\"1\" channels=\"1\" sampleRate=\"44100\"><File path=\"audio/chirp.wav\"/></Audio>"
                             "</Warps></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
    juce::ZipFile::Builder zip;
    // The builder takes ownership of the streams, and each stream keeps its own copy of the data.
    // The text is compressed at level 9, the sound is stored as it is.
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    zip.addEntry (new juce::MemoryInputStream (chirp, true), 0, "audio/chirp.wav", {});
    // The two tempo variants have different names and can share a folder, but a different clipTime
    // does not change the name. JUCE's FileOutputStream appends to an existing file, so a second
    // set of the same kind needs another folder.
    const auto file = folder.getChildFile (withTempo ? "chirp.dawproject" : "chirp-no-tempo.dawproject");
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !zip.writeToStream (out, nullptr))
        return {};
    return file;
}
} // namespace

// Takes one audio lane through its whole life: press, a drag that comes too early, the finished
// render, the drag, the sound in the file, a second press, and loading the project again.
TEST (MainContentDrags, AnAudioTrackIsRenderedOnThePressAndDraggedAsAWavOnceReady)
{
    test::TempFolder made;
    const auto project = writeChirpSet (made.folder, true);
    if (project == juce::File())
        GTEST_SKIP() << "fixtures not found";
    OpenedProject set (project);
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto& details = *set.content->projectDetailView().details();
    auto& lanes = set.content->projectDetailView().arrangementView();
    const int lane = firstAudioLane (details);
    ASSERT_GE (lane, 0);

    lanes.onTrackDragPrepare (lane);
    ASSERT_NE (renderState (set, lane), nullptr);
    // The lane is busy as soon as the press returns, before any message is delivered.
    EXPECT_TRUE (renderState (set, lane)->busy);
    lanes.onTrackDragOut (lane);
    EXPECT_TRUE (set.drags->drags.empty()) << "nothing is dragged before the render is ready";

    // Waits without pressAndWait(), because the press has been made already and this test later
    // counts the renders in the log.
    ASSERT_TRUE (set.until ([&] { return renderState (set, lane) == nullptr || !renderState (set, lane)->busy; }));
    ASSERT_NE (renderState (set, lane), nullptr);
    ASSERT_TRUE (renderState (set, lane)->ready) << renderState (set, lane)->text << "\n"
                                                 << set.log.all().joinIntoString ("\n");
    EXPECT_TRUE (set.drags->drags.empty()) << "a finished render waits for the next gesture";

    lanes.onTrackDragOut (lane);
    ASSERT_EQ (set.drags->drags.size(), 1u);
    EXPECT_EQ (set.drags->drags[0].source, &lanes);
    const juce::File file (set.drags->drags[0].paths[0]);
    // Renders lie under tracks, then a folder named after the project's id, then Audio, then one
    // folder per lane. Lanes with the same name therefore cannot overwrite each other.
    const auto renderFolder = set.data.file ("tracks")
                                  .getChildFile (juce::String (safeFileName (set.content->project().openProjectUid().toStdString(), "Project")))
                                  .getChildFile ("Audio");
    EXPECT_EQ (file.getParentDirectory(), renderFolder.getChildFile ("lane" + juce::String (lane)));
    EXPECT_EQ (file.getFileName(), juce::String (safeFileName ("Chirp/1", "Track")) + ".wav");
    // No working folder stays behind once the render has ended.
    EXPECT_TRUE (renderFolder.findChildFiles (juce::File::findDirectories, false, "work-*").isEmpty());

    // From the start to the clip's end at beat 2 + 1.8333 under 110 BPM: about 2.09 s, the chirp in its last second.
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and true makes JUCE delete the stream if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // The clip ends at beat 3.8333, which is 2.0909 seconds or about 100364 samples at 48000 Hz.
    // The tolerance of 96 samples is 2 milliseconds.
    EXPECT_NEAR ((double) reader->lengthInSamples, (2.0 + 1.8333333333) * 60.0 / 110.0 * 48000.0, 96.0);
    juce::AudioBuffer<float> sound (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&sound, 0, (int) reader->lengthInSamples, 0, true, true));
    // Beat 2 falls on sample 52363. The silence is measured up to 480 samples, or 10 milliseconds,
    // before it, so a slight early onset does not fail the test.
    const int clipStart = (int) (2.0 * 60.0 / 110.0 * 48000.0);
    EXPECT_LT (sound.getMagnitude (0, clipStart - 480), 0.001f) << "silence before the clip";
    EXPECT_GT (sound.getMagnitude (clipStart, sound.getNumSamples() - clipStart), 0.01f) << "the chirp sounds";

    // A press on the ready lane gives the same file without a new render.
    juce::String error;
    EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (lane, &lanes, error, true), file);
    EXPECT_EQ (error, "");
    // Still one line with a path in the log, although the lane was pressed twice.
    EXPECT_EQ (set.log.countStartingWith ("Audio track drag | /"), 1);

    // Loading the project again forgets the render and clears the lane.
    set.content->project().loadProjectView (set.content->project().openProjectUid());
    // Checked before waiting: the state goes as soon as loading starts, not when it ends.
    EXPECT_EQ (renderState (set, lane), nullptr);
    ASSERT_TRUE (set.until ([&] { return set.content->project().isProjectLoaded(); }));
    // A press that finds no finished render returns an empty File and starts one, so this shows
    // that the earlier file was forgotten.
    EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (lane, &lanes, error, true), juce::File()) << "it renders again";
}

// Renders a lane, replaces the project on disk while it is open and has the library read it again.
// The length of the newly dragged file tells which version of the set it was made from.
TEST (MainContentDrags, AnAudioTrackReadAgainIsRenderedAgainNotDraggedFromTheEarlierRender)
{
    test::TempFolder made;
    const auto project = writeChirpSet (made.folder, true);
    if (project == juce::File())
        GTEST_SKIP() << "fixtures not found";
    OpenedProject set (project);
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    auto& lanes = set.content->projectDetailView().arrangementView();
    const int lane = firstAudioLane (*set.content->projectDetailView().details());
    ASSERT_GE (lane, 0);
    ASSERT_TRUE (pressAndWait (set, lane));
    ASSERT_TRUE (renderState (set, lane) != nullptr && renderState (set, lane)->ready);

    // The set changes on disk (its clip now starts at beat 6) and the library reads it again.
    const auto stored = set.music.file ("songs/" + project.getFileName());
    // The changed set has the same file name, so it is built in a folder of its own and then
    // copied over the stored one.
    test::TempFolder changed;
    ASSERT_TRUE (writeChirpSet (changed.folder, true, "6").copyFileTo (stored));
    // Puts the file's time a minute ahead, clearly apart from the one first read, however quickly
    // the test got here.
    stored.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1));
    // The earlier details may be gone after the reading, so this pointer is only compared and
    // never followed.
    const auto* before = set.content->projectDetailView().details();
    ASSERT_GE (set.content->menus().actions().readAllAgain(), 0);
    // The end of the reading alone is not enough: the view must also have taken the new details,
    // or the checks would still see the old lanes.
    ASSERT_TRUE (set.until ([&] { return !set.content->logic().readingActive()
                                         && set.content->projectDetailView().details() != before; }));
    ASSERT_TRUE (set.until ([&] { return set.content->project().isProjectLoaded(); }));
    EXPECT_EQ (renderState (set, lane), nullptr) << "the rebuilt lanes show no render";

    juce::String error;
    EXPECT_EQ (set.content->fileExport().dragTrackAsMidi (lane, &lanes, error, true), juce::File())
        << "the render of the set as it was is not handed out";
    ASSERT_TRUE (set.until ([&] { return renderState (set, lane) == nullptr || !renderState (set, lane)->busy; }));
    ASSERT_TRUE (renderState (set, lane) != nullptr && renderState (set, lane)->ready);
    lanes.onTrackDragOut (lane);
    ASSERT_EQ (set.drags->drags.size(), 1u);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (juce::File (set.drags->drags[0].paths[0])), true));
    ASSERT_NE (reader, nullptr);
    // The clip now ends at beat 7.8333, about 205091 samples, where the earlier render had about
    // 100364. The two cannot be confused within 96 samples.
    EXPECT_NEAR ((double) reader->lengthInSamples, (6.0 + 1.8333333333) * 60.0 / 110.0 * 48000.0, 96.0)
        << "the dragged file holds the clip where it lies now";
}

// A render that fails has to give its reason in three places: on the lane, in the log and in a
// message. The second half is the counterpart, a looped clip that does render.
TEST (MainContentDrags, AnAudioTrackThatCannotBeRenderedShowsWhyOnItsLaneAndInAMessage)
{
    test::TempFolder made;
    const struct
    {
        juce::File project;
        const char* shown;
        const char* logged;
    } cases[] = {
        // Without a readable tempo no audio clip can be placed: the tempo is named, and the log says so.
        {writeChirpSet (made.folder, false), "Tempo or time signature is missing, invalid or changes",
         "Audio track drag | not included | 1 x | Audio position cannot be converted without a readable tempo"},
    };
    for (const auto& c : cases)
    {
        if (!c.project.existsAsFile())
            GTEST_SKIP() << "fixtures not found";
        // Each case gets a library of its own, closed at the end of its turn, so states and log
        // lines of one case cannot satisfy another.
        OpenedProject set (c.project);
        ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
        const int lane = firstAudioLane (*set.content->projectDetailView().details());
        ASSERT_GE (lane, 0);
        ASSERT_TRUE (pressAndWait (set, lane));
        ASSERT_NE (renderState (set, lane), nullptr);
        EXPECT_EQ (renderState (set, lane)->text, c.shown);
        EXPECT_FALSE (renderState (set, lane)->ready);
        EXPECT_TRUE (set.log.contains (c.logged)) << set.log.all().joinIntoString ("\n");
        EXPECT_TRUE (set.log.contains ("Track | MIDI file | " + juce::String (c.shown))) << "shown in a message box";
        // A drag after the failed render must not hand out a partial file.
        set.content->projectDetailView().arrangementView().onTrackDragOut (lane);
        EXPECT_TRUE (set.drags->drags.empty());
    }

    // The fixture's clip is a container that loops its stored audio: it is rendered once per turn.
    const juce::File looped (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/audio-regions.dawproject"));
    if (!looped.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    OpenedProject set (looped);
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const int lane = firstAudioLane (*set.content->projectDetailView().details());
    ASSERT_GE (lane, 0);
    ASSERT_TRUE (pressAndWait (set, lane));
    ASSERT_NE (renderState (set, lane), nullptr);
    // The check on ready is what matters, since pressAndWait() also returns true for a render that
    // failed.
    EXPECT_TRUE (renderState (set, lane)->ready) << renderState (set, lane)->text;
    set.content->projectDetailView().arrangementView().onTrackDragOut (lane);
    EXPECT_EQ (set.drags->drags.size(), 1u);
}
} // namespace sarnik

namespace sarnik
{
namespace
{
// Finds the clip among the rows shown now, or gives null. The callers ask again after each step
// instead of keeping the pointer, since a change of status may rebuild the rows.
const ClipRow* shownClip (ClipsView& clips, std::int64_t clipId)
{
    for (const auto& row : clips.shownRows())
        if (row.clipId == clipId)
            return &row;
    return nullptr;
}
} // namespace

// Asks for a clip through its track's plugin and follows the text on its row: the reason it ends
// with, a second request, and the stop when another main tab opens.
TEST (MainContentClipPluginPreview, AClipAskedThroughItsPluginShowsWhyOnItsRowAndAnotherTabClearsIt)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto ids = set.clipsWithNotes (1);
    ASSERT_EQ (ids.size(), 1u);
    auto& clips = set.content->projectDetailView().clipsPage();
    ASSERT_TRUE (clips.onPluginPreview) << "the clip list's request reaches the controller";

    clips.onPluginPreview (ids[0]);
    const auto* row = shownClip (clips, ids[0]);
    ASSERT_NE (row, nullptr);
    // No installed plugin plays this set's tracks here: the row ends with the reason.
    ASSERT_TRUE (set.until ([&]
                            {
                                // A row that is missing or still busy keeps the wait going, and so
                                // does an empty text; only a finished row with a reason ends it.
                                const auto* now = shownClip (clips, ids[0]);
                                return now != nullptr && !now->busy && now->statusText.isNotEmpty();
                            }));
    // Which reason comes depends on how far the preparation gets, so any of these four is
    // accepted.
    const juce::StringArray reasons { "The track could not be matched", "The project could not be read",
                                      "Cannot be matched to the file", "Plugin not installed" };
    const auto status = shownClip (clips, ids[0])->statusText;
    EXPECT_TRUE (reasons.contains (status)) << status;
    EXPECT_NE (status, "Preparing preview");

    // Asked again it tries anew; another main tab stops it and clears the row.
    clips.onPluginPreview (ids[0]);
    // The text stands on the row as soon as the request returns, before any message is delivered,
    // so the old reason is replaced at once.
    EXPECT_EQ (shownClip (clips, ids[0])->statusText, "Preparing preview");
    set.content->showMainTab (1);
    EXPECT_TRUE (shownClip (clips, ids[0])->statusText.isEmpty());
    EXPECT_FALSE (shownClip (clips, ids[0])->busy);
    // Delivers what the stopped request may have queued. A late answer must not write its text
    // onto the cleared row.
    set.dispatcher->drain();
    EXPECT_TRUE (shownClip (clips, ids[0])->statusText.isEmpty()) << "the stopped check's answer is dropped";
}

TEST (MainContentClipPluginPreview, GoesBeforeThePlayersItPlaysThrough)
{
    OpenedProject set ("ableton/live8-patch-markers-auto.als");
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    // Checked first, so that the null below shows that stopPlayback() removed the preview and not
    // that it never existed.
    ASSERT_NE (set.content->project().clipPluginPreviewIfMade(), nullptr);
    // Left behind, its end would write into the players' freed commands.
    set.content->project().stopPlayback();
    EXPECT_EQ (set.content->project().clipPluginPreviewIfMade(), nullptr);
    // The page's handler goes together with the preview, so a later click in the list cannot reach
    // an object that no longer exists.
    EXPECT_FALSE (set.content->projectDetailView().clipsPage().onPluginPreview);
}
} // namespace sarnik
