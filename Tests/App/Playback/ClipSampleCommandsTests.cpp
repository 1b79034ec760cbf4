// The project view's clip and sample commands: one player at a time, the
// clip's notes read from the library when the details do not hold them, its
// voicing, the sample toggle, the click into a waveform, and what the views
// are told after a change of the sample player.

#include "App/Playback/ClipSampleCommands.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Analysis/Music/InstrumentGuess.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik;
using namespace sarnik::test;

// Drives the player's timer by hand until no load is pending, for at most 20 s. A failed load also
// empties loadingKey, so returning from here does not mean that the sample plays; callers check
// loadedKey or the failed state themselves.
void loadSample (SamplePlayer& player)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (player.loadingKey().isNotEmpty() && std::chrono::steady_clock::now() < end)
    {
        player.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (player.loadingKey().isEmpty()) << "the sample player did not load " << player.loadingKey();
}

// Wires the commands to real clip and sample players over offline audio, with a stored project of
// which two clips are used. The hooks for stopping other previews only count their calls, so a
// test can tell how often a command asked for a stop.
struct CommandRig
{
    CommandRig()
    {
        settings.values["playback_target"] = "midi";
        auto project = smallProject ("/music/a.dawproject");
        project.tempo = "120";
        library.store (project);
        // The clips are found through the daw_id of their tracks because their row ids are given
        // by the database. The rig takes one clip from t1 and one from t2, so switching between
        // them is a real change of clip.
        first = library.integer ("SELECT c.id FROM clips c JOIN tracks t ON t.id=c.track_id WHERE t.daw_id='t1'");
        second = library.integer ("SELECT c.id FROM clips c JOIN tracks t ON t.id=c.track_id WHERE t.daw_id='t2'");
        commands.database = &library.db;
        commands.tempoText = "120";
        const auto file = writeClickWav (library.temp.file ("hit.wav"), 48000.0, 1, 48000, 100);
        // The key "7" is also a number, which lets a test compare it with the playingItem of the
        // preview state.
        commands.sampleSources["7"] = SampleSource { {}, file.getFullPathName().toStdString(), true };
        // This file is never written, so loading the key "gone" fails although the key itself is
        // known.
        commands.sampleSources["gone"] = SampleSource { {}, library.temp.file ("gone.wav").getFullPathName().toStdString(), true };
        commands.stopClipPluginPreview = [this] { ++pluginStops; };
        commands.stopPreviews = [this] { ++previewStops; };
    }

    StoreLibrary library;
    std::int64_t first = 0, second = 0;
    // The order of the members from here on matters: target uses settings and ports, the players
    // use audio and target, and commands holds on to both players. Members are built in the order
    // of declaration, so moving one up would hand over something not yet constructed.
    OfflineAudio audio;
    MemorySettings settings;
    std::shared_ptr<RecordingMidiPorts> ports =
        std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo> { { "Synth", "s" } });
    PlaybackTarget target { settings.access(), ports };
    ClipPlayer clips { audio.setup.get(), target };
    SamplePlayer samples { *audio.setup };
    ClipSampleCommands commands { clips, samples };
    int pluginStops = 0, previewStops = 0;
};
} // namespace

// Follows one player at a time through both directions: a clip ends a loading sample, and a sample
// toggle ends a playing clip.
TEST (ClipSampleCommands, aClipTogglesSwitchesAndStopsTheSamplePlayer)
{
    CommandRig rig;
    rig.commands.toggleSamplePlayback ("7");
    EXPECT_EQ (rig.samples.loadingKey(), "7");

    rig.commands.toggleClipPlayback (rig.first);
    EXPECT_EQ (rig.clips.playingItem(), rig.first) << rig.clips.outputError();
    EXPECT_EQ (rig.samples.loadingKey(), juce::String()) << "the clip stopped the sample";
    // One stop came from the sample toggle and one from the clip toggle, so both commands silence
    // the plugin preview.
    EXPECT_EQ (rig.pluginStops, 2);
    rig.commands.toggleClipPlayback (rig.second);
    EXPECT_EQ (rig.clips.playingItem(), rig.second);
    // The same clip a second time means stop, while the call before it with another clip meant
    // switch.
    rig.commands.toggleClipPlayback (rig.second);
    EXPECT_EQ (rig.clips.playingItem(), 0);
    // The id 0 stands for no clip in playingItem as well, so toggling it must start nothing.
    rig.commands.toggleClipPlayback (0);
    EXPECT_EQ (rig.clips.playingItem(), 0);

    // A position click starts at that fraction of the play length.
    std::int32_t parts = -1;
    rig.commands.setPlaybackNotice = [&] (std::int64_t, const ClipProgramme&, std::int32_t n) { parts = n; };
    rig.commands.playClip (rig.first, 0.5);
    // Asserted and not just expected, because the next check dereferences progress, which needs a
    // playing clip.
    ASSERT_EQ (rig.clips.playingItem(), rig.first);
    EXPECT_NEAR (*rig.clips.progress(), 0.5, 0.01);
    EXPECT_EQ (parts, 1);
    // The sample toggle stops the clip again.
    rig.commands.toggleSamplePlayback ("7");
    EXPECT_EQ (rig.clips.playingItem(), 0);
}

// The drum and chosen modes ignore the names given, here "Piano" and "Keys"; only the automatic
// mode looks at them.
TEST (ClipSampleCommands, theVoicingFollowsThePickerOrTheNames)
{
    CommandRig rig;
    rig.commands.pickerMode = ClipPickerMode::drums;
    EXPECT_EQ (rig.commands.clipInstrumentChoice ("Piano", "Keys").kind, 1);
    rig.commands.pickerMode = ClipPickerMode::chosen;
    rig.commands.pickerProgram = 33;
    const auto chosen = rig.commands.clipInstrumentChoice ("Piano", "Keys");
    EXPECT_EQ (chosen.kind, 2);
    EXPECT_EQ (chosen.program, 33);
    rig.commands.pickerMode = ClipPickerMode::automatic;
    const auto guessed = rig.commands.clipInstrumentChoice ("", "Bass");
    // The expected values come from the guessing function itself, so this checks that its answer
    // is passed on and stays valid when the guessing rules change.
    const auto expected = guessTrackRoleFromNames ("", "Bass");
    EXPECT_EQ (guessed.kind, 0);
    EXPECT_EQ (guessed.autoKind, expected.kind);
    EXPECT_EQ (guessed.autoProgram, expected.program);
}

// Distinguishes the three outcomes of a click by the keys: a seek keeps loadedKey, a restart fills
// loadingKey again, and an ignored click changes neither.
TEST (ClipSampleCommands, aWaveformClickSeeksTheSameRangeRestartsAnotherAndIsIgnoredWhileLoading)
{
    CommandRig rig;
    rig.commands.playSampleRange ("7", 0.25);
    EXPECT_EQ (rig.samples.loadingKey(), "7");
    rig.commands.playSampleRange ("7", 0.75); // loading: ignored
    EXPECT_EQ (rig.samples.loadingKey(), "7");
    loadSample (rig.samples);
    ASSERT_EQ (rig.samples.loadedKey(), "7") << rig.samples.errorText();
    // Audio has to be pumped before progress is read. The result of 0.25 and not 0.75 shows that
    // the click during loading did not replace the first position.
    rig.audio.pump (1);
    EXPECT_NEAR (*rig.samples.progress(), 0.25, 0.02);

    // The key and range are the ones already loaded, so the position moves from 0.25 to 0.5
    // without a new load.
    rig.commands.playSampleRange ("7", 0.5);
    EXPECT_EQ (rig.samples.loadedKey(), "7");
    rig.audio.pump (1);
    EXPECT_NEAR (*rig.samples.progress(), 0.5, 0.02);

    // Another range starts again from the click.
    rig.commands.playSampleRange ("7", 0.6, SampleRange { 0.5, 1.0 });
    EXPECT_EQ (rig.samples.loadingKey(), "7");
    // An unknown key leaves the load that is under way alone.
    rig.commands.playSampleRange ("unknown", 0.5);
    EXPECT_EQ (rig.samples.loadingKey(), "7");

    // The toggle of the sample that plays stops it; an unknown key does nothing.
    loadSample (rig.samples);
    // The range is the one just started, so the toggle sees its own sample and stops it.
    rig.commands.toggleSamplePlayback ("7", SampleRange { 0.5, 1.0 });
    EXPECT_EQ (rig.samples.loadedKey(), juce::String());
    rig.commands.toggleSamplePlayback ("unknown");
    EXPECT_EQ (rig.samples.loadingKey(), juce::String());
}

// Walks the sample player through idle, loading, loaded and failed, and calls updateSamplePreview
// by hand after each step.
TEST (ClipSampleCommands, aChangeOfTheSamplePlayerStopsThePreviewsAndTellsTheViews)
{
    CommandRig rig;
    std::vector<SamplePreviewState> shown;
    rig.commands.showSamplePreview = [&] (const SamplePreviewState& s) { shown.push_back (s); };
    // Nothing has changed yet, so the other previews must not be stopped, although the views are
    // told the state even now.
    EXPECT_EQ (rig.commands.updateSamplePreview().currentKey, juce::String());
    EXPECT_EQ (rig.previewStops, 0);

    rig.commands.toggleSamplePlayback ("7");
    auto state = rig.commands.updateSamplePreview();
    EXPECT_TRUE (state.loading);
    EXPECT_EQ (state.currentKey, "7");
    // The item is the number in the key "7". After the failed load below it is 0.
    EXPECT_EQ (state.playingItem, 7);
    EXPECT_EQ (rig.previewStops, 1);
    loadSample (rig.samples);
    state = rig.commands.updateSamplePreview();
    EXPECT_FALSE (state.loading);
    EXPECT_EQ (state.currentKey, "7");
    EXPECT_TRUE (state.duration.has_value());

    rig.commands.toggleSamplePlayback ("gone");
    loadSample (rig.samples);
    state = rig.commands.updateSamplePreview();
    EXPECT_EQ (state.failedKey, "gone");
    EXPECT_TRUE (state.failedStatus.isNotEmpty());
    EXPECT_EQ (state.playingItem, 0);
    // One call for each of the four updates, the first idle one included.
    EXPECT_EQ (shown.size(), 4u);
}

// The hook claims only the second clip for the studio, so the first clip restarts in the clip
// player and the second is handed over.
TEST (ClipSampleCommands, aNewVoicingRestartsTheClipOrHandsItBackToTheFilterStudio)
{
    CommandRig rig;
    rig.commands.restartClipPlayback();
    EXPECT_EQ (rig.clips.playingItem(), 0) << "nothing plays: nothing starts";

    int studioPlays = 0;
    std::int64_t studioClip = rig.second;
    rig.commands.studioHoldsClip = [&] (std::int64_t id) { return id == studioClip; };
    rig.commands.playStudioClip = [&] { ++studioPlays; };
    // Starting halfway makes the restart visible: progress falls from 0.5 back to 0.
    rig.commands.playClip (rig.first, 0.5);
    ASSERT_EQ (rig.clips.playingItem(), rig.first);
    rig.commands.restartClipPlayback();
    EXPECT_EQ (rig.clips.playingItem(), rig.first);
    EXPECT_NEAR (*rig.clips.progress(), 0.0, 0.01) << "again from its start";
    EXPECT_EQ (studioPlays, 0);

    rig.commands.playClip (rig.second, 0.0);
    rig.commands.restartClipPlayback();
    EXPECT_EQ (studioPlays, 1) << "the studio's own clip plays again there";
    // The hand-over also stops the clip player, so the clip does not sound twice.
    EXPECT_EQ (rig.clips.playingItem(), 0);
}

TEST (ClipSampleCommands, thePlaybackNoticeHasOneLinePerCountInOrder)
{
    // Builds a programme from its five counts alone. The arguments stand in the order in which
    // their lines appear in the notice.
    const auto programme = [] (std::int32_t unreadable, std::int32_t noVelocity, std::int32_t joined, std::int32_t curves,
                               std::int32_t expressions)
    {
        ClipProgramme p;
        p.unreadableNotes = unreadable;
        p.notesWithoutVelocity = noVelocity;
        p.joinedNotes = joined;
        p.silentCurveValues = curves;
        p.notesWithUnplayedExpressions = expressions;
        return p;
    };
    // The rows cover no lines at all, singular and plural wording, and a count of 0 between
    // others, which leaves its line out. The line about note parts appears from 2 parts on, and a
    // negative count such as -2 is treated like 0.
    const struct
    {
        ClipProgramme programme;
        std::int32_t parts;
        juce::String expected;
    } cases[] = {
        {programme (0, 0, 0, 0, 0), 1, ""},
        {programme (0, 0, 0, 0, 0), 2, "only the first of 2 note parts"},
        {programme (1, 1, 1, 0, 0), 1,
         "1 note is not readable and does not sound\n1 note has no velocity and sounds at medium volume\n"
         "1 overlapping note of the same pitch was joined into one"},
        {programme (3, 0, 2, 4, 5), 3,
         "3 notes are not readable and do not sound\n2 overlapping notes of the same pitch were joined into one\n"
         "Curve values that do not sound: 4\nNotes that sound without their per-note expressions: 5\n"
         "only the first of 3 note parts"},
        {programme (-2, 0, 0, 0, 0), 0, ""},
    };
    // The expected text doubles as the failure message because the rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ (clipPlaybackNotes (c.programme, c.parts), c.expected) << c.expected;
}
