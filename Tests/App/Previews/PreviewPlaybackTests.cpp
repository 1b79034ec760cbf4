// The preview playback with a render that stands in for the child: what the
// display is told from the press to the end, the last press winning, silent
// preparations and their stored errors, which owner keeps the sample player,
// seeks that arrive early, an owner that goes while its job renders, the
// demo phrase, and the play callbacks' choice of plugin and file.

#include "App/Previews/PreviewCallbacks.h"
#include "Audio/NotePreviews.h"
#include "Core/Formats/NumberText.h"
#include "PreviewPlaybackRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

using Events = std::vector<std::string>;

// Builds the text a display status event is compared with. The caller's rest brings its own
// leading space, so for item 7 " busy" gives "status 7 busy", which is a different event from
// "status 7 busy Preparing preview".
std::string key (std::int64_t item, const char* rest)
{
    return "status " + std::to_string (item) + rest;
}

// Polls every 2 ms for up to 5000 rounds, about ten seconds. It only sleeps and tests and never
// drains the dispatcher, so it suits conditions that another thread changes, such as a render
// becoming active. The last return tests once more, so a condition that turns true during the
// final sleep still counts.
bool waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000 && ! condition(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    return condition();
}
} // namespace

TEST (PreviewPlayback, aPressShowsPreparingThenPlaysTheRenderLoopedAndStopKeepsQuiet)
{
    PreviewRig rig;
    const auto t = rig.withNotes;
    rig.play (t);
    ASSERT_TRUE (rig.settle());
    // The order matters as much as the content. The length and the note arrive before the plain
    // busy status, which is the sign that preparing is over and the sound plays.
    EXPECT_EQ (rig.display.events, (Events { key (t, " busy Preparing preview"), "length " + std::to_string (t),
                                             "note " + std::to_string (t), key (t, " busy") }));
    const auto request = rig.render.lastRequest();
    EXPECT_TRUE (request.loop);
    EXPECT_FALSE (request.defaultState);
    EXPECT_EQ (request.tempoText, "120");
    ASSERT_EQ (request.sequence.notes.size(), 2u);
    // Starts are in seconds: at 120 beats per minute one beat lasts 0.5, so this note sits one
    // beat after the beginning.
    EXPECT_DOUBLE_EQ (request.sequence.notes[1].start, 0.5);
    ASSERT_EQ (rig.display.lengths.size(), 1u);
    EXPECT_DOUBLE_EQ (rig.display.lengths[0], request.sequence.loopLength);

    // Settling ends the job but does not wait for the player, so the load is awaited separately
    // before the key is read. The key joins the owner's prefix to the name of the cached file
    // without its extension.
    letPlayerLoad (rig.player);
    EXPECT_EQ (rig.player.loadedKey(), juce::String ("plugin-sheet-preview:fake-" + std::to_string (t) + "-loop"));
    rig.audio.pump (4);
    // Looks at channel 0 over 1024 samples beginning at sample 512, so the very start of the
    // captured sound does not count.
    EXPECT_GT (rig.audio.captured.getMagnitude (0, 512, 1024), 0.2f) << "the render reaches the device";
    // Despite its name this is called while the sound still plays: it serves as the view's tick
    // and then reports progress.
    rig.playback.onPlayerFinished (&rig.display);
    ASSERT_FALSE (rig.display.progress.empty());
    EXPECT_GT (rig.display.progress.back(), 0.0);
    EXPECT_TRUE (rig.playback.cachedPreviewFile (t).existsAsFile());

    rig.display.events.clear();
    // The events are cleared first, so whatever the stop or the tick after it reported would show
    // up in the check below.
    rig.playback.stop();
    rig.playback.onPlayerFinished (&rig.display);
    EXPECT_EQ (rig.player.loadedKey(), juce::String());
    EXPECT_TRUE (rig.display.events.empty()) << "a stop the view asked for is not reported back";

    // The same track again: a cache hit, no second child, nothing "preparing".
    rig.play (t);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.display.events, (Events { "length " + std::to_string (t), "note " + std::to_string (t), key (t, " busy") }));
    // Both presses reach the renderer, so the calls go to two, but the second is answered from the
    // existing file and the number of children stays at one.
    EXPECT_EQ (rig.render.children(), 1);
    EXPECT_EQ (rig.render.calls(), 2);

    // Pressed again while it plays: from the beginning.
    letPlayerLoad (rig.player);
    rig.audio.pump (40);
    // The fallback of 0.0 makes a player without progress fail here, and the 1.0 used after the
    // restart does the same for the opposite comparison.
    ASSERT_GT (rig.player.progress().value_or (0.0), 0.3);
    rig.play (t);
    ASSERT_TRUE (rig.settle());
    letPlayerLoad (rig.player);
    rig.audio.pump (1);
    EXPECT_LT (rig.player.progress().value_or (1.0), 0.1);
    EXPECT_EQ (rig.render.children(), 1);
}

// A track that kept no state plays with the plugin's defaults: playing, the display is told so
// beside the play, not as a status that would read as still preparing, and again from the cache.
TEST (PreviewPlayback, aSoundWithThePluginsDefaultsPlaysWithItsNoteBesideIt)
{
    PreviewRig rig;
    const auto t = rig.withNotes;
    const std::string note = "No preset data was stored for this track. The plugin plays with its default settings.";
    rig.render.setNote (note);
    // Both rounds share one rig on purpose: the first leaves the file in the cache and the second
    // finds it there. Clearing the events between them keeps the two sequences apart.
    for (const bool cached : { false, true })
    {
        rig.display.events.clear();
        rig.play (t);
        ASSERT_TRUE (rig.settle());
        auto expected = Events { "length " + std::to_string (t), "note " + std::to_string (t) + " " + note, key (t, " busy") };
        // Only the round that really renders begins with the preparing status. The cached round
        // must otherwise give the same events, the note's text included.
        if (! cached)
            expected.insert (expected.begin(), key (t, " busy Preparing preview"));
        EXPECT_EQ (rig.display.events, expected) << cached;
        letPlayerLoad (rig.player);
        EXPECT_TRUE (rig.player.loadedKey().isNotEmpty()) << "it plays";
    }
}

TEST (PreviewPlayback, finalStatusesOfAPress)
{
    // The expected text is the part of the last event after " idle ", so the item's id is not
    // repeated in the table.
    struct Case
    {
        const char* name;
        std::function<void (PreviewRig&)> press;
        std::string expected;
    };
    // The first two cases call the playback directly because they need a project or a library path
    // of their own, which the rig's shorter play does not take. The others go through the rig.
    const std::vector<Case> cases {
        { "a project that is not in the library",
          [] (PreviewRig& r)
          {
              auto p = r.project();
              p.projectId = 999;
              r.playback.play (r.library.temp.file ("library.db"), p, r.item (r.withNotes), r.plugin, r.pluginFile,
                               &r.display, false, true);
          },
          "The project could not be read" },
        { "a library file that cannot be opened",
          [] (PreviewRig& r)
          {
              r.playback.play (r.data.file ("missing.db"), r.project(), r.item (r.withNotes), r.plugin, r.pluginFile,
                               &r.display, false, true);
          },
          "The project could not be read" },
        { "a clip without notes", [] (PreviewRig& r) { r.play (r.emptyClipTrack, true, r.emptyClip); },
          "This clip has no notes to play" },
        { "the render's own message",
          [] (PreviewRig& r)
          {
              r.render.setError ("The plugin crashed");
              r.play (r.withNotes);
          },
          "The plugin crashed" },
    };
    for (const auto& c : cases)
    {
        // A fresh rig per case keeps an error, a cached file or a loaded sound of one case from
        // deciding the next.
        PreviewRig rig;
        c.press (rig);
        ASSERT_TRUE (rig.settle()) << c.name;
        ASSERT_FALSE (rig.display.events.empty()) << c.name;
        // The 6 is the length of " idle ". If the last event has no such part, npos plus 6 wraps
        // round to 5, so the comparison gets a piece of the wrong event and fails with a readable
        // text.
        EXPECT_EQ (rig.display.events.back().substr (rig.display.events.back().find (" idle ") + 6), c.expected)
            << c.name;
        EXPECT_EQ (rig.player.loadedKey(), juce::String()) << c.name;
        // The loading key is checked too, because a load that had only been started would not yet
        // show in the loaded key.
        EXPECT_EQ (rig.player.loadingKey(), juce::String()) << c.name;
    }
}

TEST (PreviewPlayback, aTrackWithoutNotesPlaysTheDemoPhraseAtTheProjectTempo)
{
    PreviewRig rig;
    // Set before the press so that the job finds it. A tempo other than the usual 120 shows
    // whether the project's value is used: the last note would start at 12.0 instead of 24.0 if
    // 120 were taken.
    rig.library.exec ("UPDATE projects SET tempo='60'");
    rig.play (rig.withoutNotes);
    ASSERT_TRUE (rig.settle());
    const auto request = rig.render.lastRequest();
    EXPECT_EQ (request.tempoText, "60");
    ASSERT_EQ (request.sequence.notes.size(), 44u);
    EXPECT_DOUBLE_EQ (request.sequence.notes.back().start, 24.0) << "beat 24 at 60 per minute";
    EXPECT_EQ (rig.display.events.back(), key (rig.withoutNotes, " busy"));
}

TEST (PreviewPlayback, aSilentPreparationIsShownOnlyWhenPlayedAndItsErrorOnce)
{
    PreviewRig rig;
    const auto t = rig.withNotes;
    rig.render.setError ("The plugin crashed");
    // The false makes the press silent. The job runs and fails, and the display hears nothing of
    // it, but the error is kept for the next audible press.
    rig.play (t, false);
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.display.events.empty());
    EXPECT_EQ (rig.render.calls(), 1);

    rig.play (t);
    // Checked without settling in between, so the stored error has to be reported inside the play
    // call itself. The unchanged call count shows that no render was begun for it.
    EXPECT_EQ (rig.display.events, (Events { key (t, " idle The plugin crashed") })) << "at once, without a job";
    EXPECT_FALSE (rig.playback.isBusy());
    EXPECT_EQ (rig.render.calls(), 1);

    rig.display.events.clear();
    rig.render.setError ({});
    // Showing the error used it up. This press therefore starts over, and with the renderer's
    // error removed it succeeds. If the error stayed stored, the track could not be played again.
    rig.play (t);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.render.calls(), 2) << "the next play renders again";
    EXPECT_EQ (rig.display.events.back(), key (t, " busy"));
}

TEST (PreviewPlayback, pressingPlayDuringASilentPreparationMakesItAudibleWithoutASecondRender)
{
    PreviewRig rig;
    const auto t = rig.withNotes;
    rig.render.setHold (true);
    rig.play (t, false);
    // The hold keeps the render from finishing, and waiting for it to be active makes sure the job
    // is really under way before the second press. Draining then delivers anything the silent job
    // might have queued for the display.
    ASSERT_TRUE (waitFor ([&] { return rig.render.active() == 1; }));
    rig.dispatcher->drain();
    EXPECT_TRUE (rig.display.events.empty());

    rig.play (t);
    // The second press joins the running job and shows the preparing status at once, while the
    // render is still held. One call in total proves that the job was taken over and not started
    // again.
    EXPECT_EQ (rig.display.events, (Events { key (t, " busy Preparing preview") }));
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.render.calls(), 1);
    EXPECT_EQ (rig.display.events.back(), key (t, " busy"));
    letPlayerLoad (rig.player);
    EXPECT_TRUE (rig.player.loadedKey().startsWith (pluginSheetPreviewPrefix));
}

TEST (PreviewPlayback, theLastPressWinsAndAnOwnerThatGoesHearsNothingMore)
{
    PreviewRig rig;
    rig.render.setHold (true);
    rig.play (rig.withNotes);
    // The first job must be inside its render before the second press, otherwise the test would
    // not cover the replacing of a running job. The hold is released before that press, so that
    // the later render can finish.
    ASSERT_TRUE (waitFor ([&] { return rig.render.active() == 1; }));
    rig.render.setHold (false);
    rig.play (rig.withoutNotes);
    ASSERT_TRUE (rig.settle());
    letPlayerLoad (rig.player);
    EXPECT_EQ (rig.player.loadedKey(), juce::String ("plugin-sheet-preview:fake-" + std::to_string (rig.withoutNotes) + "-loop"));
    // The comparison is with the whole event, so the first track's preparing status is allowed and
    // only the plain busy that marks playing is ruled out.
    for (const auto& e : rig.display.events)
        EXPECT_NE (e, key (rig.withNotes, " busy")) << "the first press never plays";

    // The owner goes while its job renders: the job is cancelled, nothing reaches the view.
    RecordingDisplay gone;
    // Held by a pointer so that it can be destroyed in the middle of its job. The display it
    // reports to is declared before it and outlives it, which lets the test inspect the events
    // afterwards.
    auto owner = std::make_unique<PreviewPlayback> (rig.player, rig.data.folder, clipPluginPreviewPrefix, true);
    owner->setRenderer (rig.render.renderer());
    rig.render.setHold (true);
    owner->play (rig.library.temp.file ("library.db"), rig.project(), rig.item (rig.emptyClipTrack), rig.plugin,
                 rig.pluginFile, &gone, false, true);
    ASSERT_TRUE (waitFor ([&] { return rig.render.active() == 1; }));
    owner.reset();
    // The owner can no longer be asked whether it is busy, so the count of live jobs, kept outside
    // the object, tells when its job has ended. The render is still held at that point, and
    // sawCancel shows that it was told to give up.
    ASSERT_TRUE (rig.dispatcher->drainUntil ([] { return PreviewPlayback::liveJobs() == 0; }));
    EXPECT_TRUE (rig.render.state->sawCancel);
    EXPECT_TRUE (gone.events.empty());
}

TEST (PreviewPlayback, theSheetLeavesThePickersPreviewAloneButThePickerTakesOver)
{
    PreviewRig rig;
    RecordingDisplay pickerView;
    // Both owners use the same sample player and the same data folder, and only the key prefix
    // tells whose sound is loaded. The last argument switches looping off, which also drops
    // "-loop" from the file name, so looped and single renders do not share a file.
    PreviewPlayback picker (rig.player, rig.data.folder, exportSoundPreviewPrefix, false);
    picker.setRenderer (rig.render.renderer());
    const auto t = rig.withNotes;
    // Waits for the picker alone, because at its second use the sheet's own render is still being
    // held. That second use repeats a track the picker has already rendered, so its file is in the
    // cache.
    auto pickerPlay = [&]
    {
        picker.play (rig.library.temp.file ("library.db"), rig.project(), rig.item (t), rig.plugin, rig.pluginFile,
                     &pickerView, false, true);
        ASSERT_TRUE (rig.dispatcher->drainUntil ([&] { return ! picker.isBusy(); }));
        letPlayerLoad (rig.player);
    };

    rig.play (t);
    ASSERT_TRUE (rig.settle());
    letPlayerLoad (rig.player);
    ASSERT_TRUE (rig.player.loadedKey().startsWith (pluginSheetPreviewPrefix));
    pickerPlay();
    EXPECT_EQ (rig.player.loadedKey(), juce::String ("export-sound-preview:fake-" + std::to_string (t))) << "not looping";

    // The sheet's render ends while the picker plays: the sheet does not take the player.
    rig.render.setHold (true);
    rig.play (rig.withoutNotes);
    ASSERT_TRUE (waitFor ([&] { return rig.render.active() == 1; }));
    pickerPlay();
    // Cleared after the picker has taken the player, so the check below covers just what the sheet
    // reports when its late render ends.
    rig.display.events.clear();
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.player.loadedKey().startsWith (exportSoundPreviewPrefix));
    EXPECT_TRUE (rig.display.events.empty());
    EXPECT_TRUE (rig.playback.cachedPreviewFile (rig.withoutNotes).existsAsFile()) << "prepared all the same";

    // Stopping the sheet leaves what others play.
    rig.playback.stop();
    // A stop acts only on a sound that carries the owner's own prefix. The sheet's stop leaves the
    // picker's key in place, and the picker's own stop empties it.
    EXPECT_TRUE (rig.player.loadedKey().startsWith (exportSoundPreviewPrefix));
    picker.stop();
    EXPECT_EQ (rig.player.loadedKey(), juce::String());
}

TEST (PreviewPlayback, aSeekBeforeTheRenderFinishedIsAppliedByTheFirstTick)
{
    PreviewRig rig;
    const auto t = rig.withNotes;
    // The render is made as long as the loop, 2.0 seconds, so that a fraction of the file and a
    // fraction of the loop mean the same place: 0.5 is one second in.
    rig.render.state->seconds = 2.0;
    rig.render.setHold (true);
    rig.play (t);
    // False means that the seek could not be applied yet. The fraction is remembered, and the
    // first tick after the player has loaded carries it out, which is why the tick comes before
    // the pump below.
    EXPECT_FALSE (rig.playback.seek (t, 0.5));
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle());
    ASSERT_DOUBLE_EQ (rig.render.lastRequest().sequence.loopLength, 2.0);
    letPlayerLoad (rig.player);
    rig.playback.onPlayerFinished (&rig.display);
    rig.audio.pump (1);
    ASSERT_TRUE (rig.player.progress().has_value());
    EXPECT_NEAR (*rig.player.progress(), 0.5, 0.02);
    EXPECT_TRUE (rig.playback.seek (t, 0.25)) << "once it plays a seek applies at once";
    rig.audio.pump (1);
    EXPECT_NEAR (*rig.player.progress(), 0.25, 0.02);
}

TEST (PreviewPlayback, theTickReportsTheEndOrWhatThePlayerSaysWentWrong)
{
    struct Case
    {
        const char* what;
        bool garbage;
        bool device;
        std::string status;
    };
    // The render went well in every case: what went wrong is the player's.
    const std::vector<Case> cases {
        { "played to the end", false, true, " idle" },
        { "a file the player cannot read", true, true, " idle This cannot play" },
        { "no output device", false, false, " idle No audio output device is available" },
    };
    for (const auto& c : cases)
    {
        // A rig that does not loop is needed here, since a looped sound would never reach its end.
        PreviewRig rig (exportSoundPreviewPrefix, false);
        const auto t = rig.withNotes;
        rig.render.state->garbage = c.garbage;
        // The device is closed before the press, so the player has no output from the start. Such
        // a case is not pumped later either.
        if (! c.device)
            rig.audio.setup->deviceManager().closeAudioDevice();
        rig.play (t);
        ASSERT_TRUE (rig.settle()) << c.what;
        letPlayerLoad (rig.player);
        if (c.device)
            rig.audio.pump (60);
        // The player's timer is called by hand, so the test does not depend on a message loop for
        // the player to notice the end or the failure. The playback's tick can report it only
        // after that.
        rig.player.timerCallback();
        rig.display.events.clear();
        rig.playback.onPlayerFinished (&rig.display);
        EXPECT_EQ (rig.display.events, (Events { key (t, c.status.c_str()) })) << c.what;
        rig.display.events.clear();
        // A second tick must stay silent. The view ticks repeatedly, and a repeated report would
        // overwrite whatever status it shows by then.
        rig.playback.onPlayerFinished (&rig.display);
        EXPECT_TRUE (rig.display.events.empty()) << c.what << ": reported once";
    }
}

TEST (PreviewPlayback, aWarmupRenderThatWouldOverfillTheCacheIsDroppedAUsersIsPruned)
{
    for (const bool warmup : { true, false })
    {
        PreviewRig rig;
        const auto cache = rig.playback.cacheFolder();
        cache.createDirectory();
        // Fills the cache with 50 files of one character, so their number and not their size makes
        // it full. The times are in milliseconds and lie one second apart, which makes old0 the
        // oldest.
        for (int i = 0; i < 50; ++i)
        {
            const auto old = cache.getChildFile ("old" + juce::String (i) + ".wav");
            old.replaceWithText ("x");
            old.setLastModificationTime (juce::Time (1000000000000LL + i * 1000LL));
        }
        rig.playback.setWarmup (warmup);
        rig.play (rig.withNotes, false);
        ASSERT_TRUE (rig.settle());
        const auto made = cache.getChildFile ("fake-" + juce::String (rig.withNotes) + "-loop.wav");
        // Both presses are silent, and only the warmup flag differs. A warmup render gives way to
        // the 50 files already there, while a user's render is kept as the 51st and old0 is
        // removed for it, so the count is 50 either way.
        EXPECT_EQ (made.existsAsFile(), ! warmup);
        EXPECT_EQ (rig.playback.cachedPreviewFile (rig.withNotes) == made, ! warmup);
        EXPECT_EQ (cache.getChildFile ("old0.wav").existsAsFile(), warmup) << "the oldest goes when a user's is kept";
        EXPECT_EQ (cache.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 50);
        EXPECT_TRUE (rig.display.events.empty());
    }
}

TEST (PreviewPlayback, theDemoPhraseIsEightBarsOfFortyFourNotes)
{
    const auto phrase = demoPreviewPhrase();
    ASSERT_EQ (phrase.size(), 44u);
    struct Expected
    {
        std::size_t index;
        const char* time;
        const char* duration;
        const char* key;
        double velocity;
    };
    // Times and durations are texts in beats. The last note starts at beat 24 and lasts 7.9,
    // ending at 31.9, just inside the 32 beats of eight bars.
    for (const auto& e : std::vector<Expected> { { 0, "0", "0.4", "33", 104.0 / 127 },
                                                 { 1, "4", "0.4", "29", 104.0 / 127 },
                                                 { 23, "11.5", "0.45", "76", 92.0 / 127 },
                                                 { 26, "13.5", "0.45", "71", 96.0 / 127 },
                                                 { 30, "16", "7.9", "33", 80.0 / 127 },
                                                 { 43, "24", "7.9", "72", 80.0 / 127 } })
    {
        const auto& note = phrase[e.index];
        EXPECT_EQ (note.time, e.time) << e.index;
        EXPECT_EQ (note.duration, e.duration) << e.index;
        EXPECT_EQ (note.key, e.key) << e.index;
        ASSERT_TRUE (note.vel.has_value());
        // An exact comparison, so the velocity text has to carry enough digits to read back as the
        // same double as the fraction over 127.
        EXPECT_EQ (parseNumberText (*note.vel), e.velocity) << *note.vel;
    }
    const auto preview = buildEightBarPreview (phrase, "120", "4", "4", {}, "beats");
    EXPECT_EQ (preview.notes.size(), 44u);
    // Eight bars of four beats are 32 beats, and at 0.5 seconds a beat that makes 16.0.
    EXPECT_DOUBLE_EQ (preview.length, 16.0);
}

TEST (PreviewPlayback, thePlayCallbacksChooseThePluginAndItsFile)
{
    PreviewRig rig;
    InstalledPlugin sine;
    sine.format = "clap";
    sine.pluginId = rig.plugin.pluginId;
    sine.name = "Sine.clap";
    sine.instrumentKind = 1;
    sine.path = rig.pluginFile.getFullPathName().toStdString();
    InstalledPlugin other = sine;
    other.pluginId = "clap:com.example.other";
    const auto otherFile = rig.data.file ("Other.clap");
    otherFile.replaceWithText ("module");
    other.path = otherFile.getFullPathName().toStdString();
    std::optional<InstalledPluginList> installed = InstalledPluginList();
    installed->entries = { sine, other };

    auto project = rig.project();
    project.items = { rig.item (rig.withNotes), rig.item (rig.withoutNotes), rig.item (rig.emptyClipTrack) };
    // Gives the second item an instrument other than the identity passed to the callbacks, so the
    // test can tell which of the two is chosen.
    project.items[1].instrument = { "clap", other.pluginId, "Other", "" };
    project.items[2].matchable = false;
    std::vector<PreviewProject> projects { project };
    ExportInstrumentChoice identity = rig.plugin;
    // The callbacks see later changes to the identity and the installed list, as the end of this
    // test relies on, so both have to live as long as the callbacks do.
    const auto callbacks =
        buildPreviewCallbacks (rig.display, rig.playback, rig.library.temp.file ("library.db"), projects, identity,
                               installed);

    callbacks.play (rig.projectId, rig.withNotes);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.render.lastRequest().pluginFile, rig.pluginFile);
    EXPECT_EQ (rig.render.lastRequest().item.trackId, rig.withNotes);

    callbacks.prepare (rig.projectId, rig.withoutNotes);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.render.lastRequest().plugin.pluginId, other.pluginId) << "the item's own instrument";
    EXPECT_EQ (rig.render.lastRequest().pluginFile, otherFile);

    // The pair -1, -1 asks for the demo phrase with no project behind it: the plugin's default
    // state, 44 notes and a tempo of 120.
    callbacks.play (-1, -1);
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.render.lastRequest().defaultState);
    EXPECT_EQ (rig.render.lastRequest().item.trackId, -1);
    EXPECT_EQ (rig.render.lastRequest().sequence.notes.size(), 44u);
    EXPECT_EQ (rig.render.lastRequest().tempoText, "120");
    // Remembered here so that the refusals below can be shown to start no render at all.
    const int calls = rig.render.calls();

    // No render, and the reason, for an unknown project or item and an item that cannot be
    // matched; nothing at all when only prepared.
    rig.display.events.clear();
    callbacks.prepare (rig.projectId, 12345);
    EXPECT_TRUE (rig.display.events.empty());
    callbacks.play (12345, rig.withNotes);
    callbacks.play (rig.projectId, 12345);
    callbacks.play (rig.projectId, rig.emptyClipTrack);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.render.calls(), calls);
    EXPECT_EQ (rig.display.events, (Events { key (rig.withNotes, " idle The track could not be matched"),
                                             key (12345, " idle The track could not be matched"),
                                             key (rig.emptyClipTrack, " idle The track could not be matched") }));
    rig.display.events.clear();

    // A plugin that is not installed: said when played, silent when prepared.
    identity.pluginId = "clap:com.example.gone";
    identity.name = "Gone";
    callbacks.prepare (-1, -1);
    EXPECT_TRUE (rig.display.events.empty());
    callbacks.play (-1, -1);
    EXPECT_EQ (rig.display.events, (Events { key (-1, " idle Plugin not installed") }));
    installed.reset();
    identity = rig.plugin;
    rig.display.events.clear();
    callbacks.play (rig.projectId, rig.withNotes);
    EXPECT_EQ (rig.display.events, (Events { key (rig.withNotes, " idle Plugin not installed") }))
        << "no list of installed plugins yet";
    EXPECT_EQ (rig.render.calls(), calls);
}

TEST (PreviewPlayback, theExportSoundPickerIsWiredToPlayOnceAndTick)
{
    PreviewRig rig (exportSoundPreviewPrefix, false);
    // Passes what the picker is told to a recording display, so the test can read it without the
    // picker's real view.
    struct Picker : ExportSoundPicker
    {
        RecordingDisplay seen;
        void previewStatus (std::int64_t k, const juce::String& text, bool busy) override
        {
            seen.previewStatus (k, text, busy);
        }
        void previewProgress (std::int64_t k, double fraction) override { seen.previewProgress (k, fraction); }
    } picker;
    auto project = rig.project();
    project.items = { rig.item (rig.withNotes) };
    const std::vector<PreviewProject> projects { project };
    std::optional<InstalledPluginList> installed = InstalledPluginList();
    InstalledPlugin sine;
    sine.format = "clap";
    sine.pluginId = rig.plugin.pluginId;
    sine.instrumentKind = 1;
    sine.path = rig.pluginFile.getFullPathName().toStdString();
    installed->entries = { sine };
    wireExportSoundPreview (picker, rig.playback, rig.library.temp.file ("library.db"), projects, rig.plugin, installed);
    // Calling an empty std::function throws, so the test stops here if one of the four was not
    // set.
    ASSERT_TRUE (picker.onPlay && picker.onPrepare && picker.onStop && picker.onTick);

    picker.onPlay (rig.projectId, rig.withNotes);
    ASSERT_TRUE (rig.settle());
    EXPECT_FALSE (rig.render.lastRequest().loop);
    letPlayerLoad (rig.player);
    EXPECT_EQ (rig.player.loadedKey(), juce::String ("export-sound-preview:fake-" + std::to_string (rig.withNotes)));
    // Some sound has to be played before the tick, so that there is progress to report.
    rig.audio.pump (2);
    picker.onTick();
    EXPECT_FALSE (picker.seen.progress.empty());
    picker.onStop();
    EXPECT_EQ (rig.player.loadedKey(), juce::String());
}
