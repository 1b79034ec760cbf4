// The audio setup, the playback target, the note outputs and the players on
// the offline device and on recording MIDI ports.

#include "Audio/ClipPlayer.h"
#include "Audio/NoteOutputs.h"
#include "Audio/SamplePlayer.h"
#include "Audio/SystemSynth.h"
#include "PlaybackTestSupport.h"

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Times and lengths are in seconds. The events are passed on unsorted, so callers list them in
// playing order; a loop length of 0 is the default for programmes that do not repeat.
ClipProgrammePtr programmeOf (std::vector<ProgrammeEvent> events, double length, double loopLength = 0.0)
{
    auto p = std::make_shared<ClipProgramme>();
    p->events = std::move (events);
    p->length = length;
    p->loopLength = loopLength;
    return p;
}

// Calls the timer callback by hand, so no message loop is needed, until the condition holds or 20
// s have passed. The condition is checked once more at the end, so a timeout is reported as a
// failure instead of hanging.
template <typename Condition>
void pumpTimer (juce::Timer& timer, Condition done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! done() && std::chrono::steady_clock::now() < end)
    {
        timer.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (done()) << "the player did not reach the awaited state within 20 s";
}

// The folder member is initialised before the constructor body runs, so its random name exists
// when the directory is created. Tests declare it ahead of the player, so the player is destroyed
// before the files are deleted.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("sarnik-playback-" + juce::String::toHexString (juce::Random().nextInt64()));
};
} // namespace

TEST (AudioSetup, settingTextsReadAsTheyAreWrittenOrAsTheDefaults)
{
    EXPECT_DOUBLE_EQ (AudioSetup::readRateText ("44100.5"), 44100.5);
    // A rate must be one positive number. Anything else reads as 0, which stands for no usable
    // setting.
    for (const char* text : { "44.100.0", "abc", "-48000", "", "." })
        EXPECT_DOUBLE_EQ (AudioSetup::readRateText (text), 0.0) << text;
    EXPECT_EQ (AudioSetup::readSizeText ("512"), 512);
    // The size is read as a whole number, so even a harmless decimal point makes it 0.
    EXPECT_EQ (AudioSetup::readSizeText ("512.0"), 0);
    // A volume above the range is cut to 1, while text that is no number gives the default of 0.8.
    EXPECT_FLOAT_EQ (AudioSetup::readVolumeText ("1.5"), 1.0f);
    EXPECT_FLOAT_EQ (AudioSetup::readVolumeText ("x"), 0.8f);

    OfflineAudio audio (48000.0, 480);
    // 480 samples at 48000 Hz are 10 ms.
    EXPECT_EQ (audio.setup->describeDevice(), "48000 Hz, 480 samples, 10.0 ms");
    EXPECT_EQ (audio.settings.values["audio_sample_rate"], "48000");
    // The volume is saved with three decimals.
    audio.setup->setSynthVolume (0.33333f);
    EXPECT_EQ (audio.settings.values["synth_volume"], "0.333");
}

TEST (AudioSetup, aSavedDeviceThatIsGoneFallsBackToTheDefaultWithANotice)
{
    MemorySettings settings;
    settings.values["audio_output_device"] = "Studio Interface";
    // The offline device type does not offer the saved name. The default device opens instead, so
    // there is no error, but the saved name is cleared and a notice is kept for the user.
    AudioSetup setup (settings.access(), std::make_unique<OfflineDeviceType>());
    EXPECT_EQ (setup.openError(), juce::String());
    EXPECT_EQ (settings.values["audio_output_device"], juce::String());
    EXPECT_TRUE (setup.fallbackNotice().isNotEmpty());
    EXPECT_EQ (setup.deviceManager().getCurrentAudioDevice()->getName(), "Offline");
}

TEST (AudioSetup, aRestartAtAnotherRateIsFollowedAndSaved)
{
    OfflineAudio audio (48000.0, 512);
    int changes = 0;
    audio.setup->onDeviceChanged = [&] { ++changes; };
    // Called by hand in place of the device manager's own notification, so the number of changes
    // can be counted exactly.
    audio.setup->deviceManagerChanged();
    EXPECT_EQ (changes, 1);
    // An empty string means success. The new rate is then found in the settings and on the device
    // itself.
    EXPECT_EQ (audio.setup->setSampleRate (44100.0), juce::String());
    audio.setup->deviceManagerChanged();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (audio.settings.values["audio_sample_rate"], "44100");
    EXPECT_DOUBLE_EQ (audio.device().getCurrentSampleRate(), 44100.0);
}

TEST (PlaybackTarget, automaticPrefersAGsWavetableAndAStoredDeviceHasNoFallback)
{
    MemorySettings settings;
    auto ports = std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo> {
        { "USB MIDI", "usb" }, { "Microsoft GS Wavetable Synth", "gs" }, { "Other", "other" } });
    PlaybackTarget target (settings.access(), ports);
    // The GS synth wins although it is second in the list.
    EXPECT_EQ (target.resolveMidiDevice().identifier, "gs");
    // The name is compared with its case. Written this way it no longer matches, and the first
    // device in the list is taken.
    ports->devices[1].name = "Microsoft gs wavetable synth";
    EXPECT_EQ (target.resolveMidiDevice().identifier, "usb");

    // A device chosen by the user is not replaced when it is missing: the result is empty and the
    // problem text says why.
    target.setMidiDevice ("gone");
    EXPECT_EQ (target.resolveMidiDevice().identifier, juce::String());
    EXPECT_EQ (target.problemText(), "The MIDI device you chose is no longer available.");
    // Item 0 stands for the automatic choice, so the devices begin at item 1 and item 3 is the
    // third of them.
    EXPECT_EQ (PlaybackTarget::deviceForItem (ports->devices, 0), juce::String());
    EXPECT_EQ (PlaybackTarget::deviceForItem (ports->devices, 3), "other");

    // Not one of the known target names, so a target built from these settings reports it and
    // chooses by itself.
    settings.values["playback_target"] = "speaker";
    settings.values["midi_output_device"] = "";
    PlaybackTarget odd (settings.access(), ports);
    EXPECT_EQ (odd.problemText(), "The saved playback choice could not be read.");
    // Linux has the built-in generator, so Automatic plays there.
    EXPECT_EQ (odd.target(), builtInSynthAvailable() ? 0 : 1);
    odd.setTarget (1);
    EXPECT_EQ (settings.values["playback_target"], "midi");
}

TEST (MidiDeviceOutput, aPlaySendsTheChasedStateThenTheEventsAndAStopSilencesOnlyTheUsedChannels)
{
    OfflineAudio audio;
    audio.setup->setSynthVolume (0.8f);
    juce::uint32 now = 5000;
    RecordingMidiPorts ports (std::vector<MidiDeviceInfo> { { "Synth", "s" } });
    // The clock is a function over a local variable, so due times can be compared exactly and time
    // passes just where the test adds to it.
    MidiDeviceOutput out ({ "Synth", "s" }, audio.setup.get(), ports, [&] { return now; });
    EXPECT_EQ (out.open(), juce::String());
    // The play begins at 12.5 s. The program change at 0 and the volume at 10 lie before that and
    // must be sent first, or the note would sound with the wrong instrument and level.
    auto p = programmeOf ({ { 0.0, 0xC0, 5, 0 }, { 10.0, 0xB0, 7, 90 }, { 12.5, 0x90, 60, 100 }, { 13.0, 0x80, 60, 0 },
                            { 13.0, 0x99, 36, 100 }, { 14.0, 0x89, 36, 0 } },
                          14.0);
    out.play (p, 12.5, false);
    const auto sent = ports.sent();
    ASSERT_GE (sent.size(), 4u);
    // Master volume 0.8 = 13107 = 0x3333.
    EXPECT_TRUE (sent[0].message.isSysEx());
    // The 14-bit volume goes out as two 7-bit halves, the low one first: 13107 = 102 × 128 + 51,
    // which is 0x66 and 0x33.
    EXPECT_EQ (sent[0].message.getRawData()[5], 0x33);
    EXPECT_EQ (sent[0].message.getRawData()[6], 0x66);
    EXPECT_TRUE (sent[1].message.isProgramChange());
    // Events are due 50 ms after the call, at 5000 + 50. The chased state and the first note share
    // this time, so the order of sending has to keep the state ahead of the note.
    EXPECT_DOUBLE_EQ (sent[1].due, 5050.0);
    EXPECT_TRUE (sent[2].message.isController());
    EXPECT_TRUE (sent[3].message.isNoteOn());
    EXPECT_DOUBLE_EQ (sent[3].due, 5050.0);

    // The remaining 1.5 s end at 5050 + 1500 = 6550. At 8000 the output still counts as playing,
    // because it allows time for the sound to fade; at 9100 that time is over.
    now += 3000;
    EXPECT_TRUE (out.isPlaying());
    now += 1100;
    EXPECT_FALSE (out.isPlaying());

    ports.clear();
    out.stop();
    const auto silenced = ports.sent();
    // Channels 0 and 9: three controllers and a centred bend each, then full volume again.
    ASSERT_EQ (silenced.size(), 9u);
    // getChannel() counts from 1, so channel indexes 0 and 9 appear as 1 and 10. The second group
    // begins at message 4.
    EXPECT_EQ (silenced[0].message.getChannel(), 1);
    EXPECT_EQ (silenced[4].message.getChannel(), 10);
    EXPECT_TRUE (silenced[3].message.isPitchWheel());
    EXPECT_TRUE (silenced[8].message.isSysEx());
    ports.clear();
    // The first stop has forgotten the used channels, so a second one sends nothing at all.
    out.stop();
    EXPECT_TRUE (ports.sent().empty());
}

TEST (MidiDeviceOutput, theEndIsRightAcrossTheCounterWrapAndLoopsKeepTheirPhase)
{
    // Starts 1001 ms before the 32-bit counter returns to 0. After 3000 ms it reads 1999, a
    // smaller number than at the start.
    juce::uint32 now = 0xFFFFFFFFu - 1000u;
    RecordingMidiPorts ports (std::vector<MidiDeviceInfo> { { "Synth", "s" } });
    MidiDeviceOutput out ({ "Synth", "s" }, nullptr, ports, [&] { return now; });
    out.open();
    out.play (programmeOf ({ { 0.0, 0x90, 60, 100 }, { 4.0, 0x80, 60, 0 } }, 4.0), 0.0, false);
    now += 3000;
    // The counter has wrapped; a plain comparison would call this the end.
    EXPECT_TRUE (out.isPlaying());
    now += 3000;
    EXPECT_FALSE (out.isPlaying());

    now = 10000;
    ports.clear();
    out.play (programmeOf ({ { 0.0, 0x90, 60, 100 }, { 0.5, 0x80, 60, 0 } }, 1.0, 1.0), 0.0, true);
    // The player is not serviced for 5.3 s, longer than five passes of the loop.
    now += 5300;
    out.service();
    std::vector<double> passStarts;
    // Messages sent without a due time are left out, since just the scheduled note-ons show the
    // phase.
    for (const auto& s : ports.sent())
        if (s.message.isNoteOn() && ! s.immediate)
            passStarts.push_back (s.due);
    // With a single start the loop below would check nothing.
    ASSERT_GE (passStarts.size(), 2u);
    // The first pass at 10050, the next ones on the same phase after the stall, up to one second ahead.
    EXPECT_DOUBLE_EQ (passStarts[0], 10050.0);
    for (std::size_t i = 1; i < passStarts.size(); ++i)
    {
        // Each start lies a whole number of seconds after the first. Missed passes are dropped,
        // not sent late: at 15300 the next one on this phase is 16050.
        EXPECT_EQ (std::fmod (passStarts[i] - 10050.0, 1000.0), 0.0);
        EXPECT_GT (passStarts[i], 15300.0);
        EXPECT_LT (passStarts[i], 16300.0 + 1000.0);
    }
}

TEST (SynthOutput, theBuiltInGeneratorSoundsTheSoundCheckAndEndsByItself)
{
    // Without an installed sound font nothing can sound, so the test is skipped and not failed.
    if (! SystemSynth::isAvailable())
        GTEST_SKIP() << "No General MIDI SoundFont is installed (fluid-soundfont-gm)";
    OfflineAudio audio (48000.0, 512);
    SynthOutput out (*audio.setup);
    ASSERT_EQ (out.open(), juce::String());
    out.play (makeSoundCheckProgramme(), 0.0, false);
    // 48 blocks of 512 frames are about 0.5 s, inside the sound check. The 250 further blocks
    // bring the total to about 3.2 s, by which time it must have ended without a stop.
    audio.pump (48);
    EXPECT_GT (audio.captured.getMagnitude (0, 0, audio.captured.getNumSamples()), 0.01f);
    EXPECT_TRUE (out.isPlaying());
    audio.pump (250);
    EXPECT_FALSE (out.isPlaying());
    out.stop();
}

TEST (ClipPlayer, aLoopStartsInsideTheLoopAndAFailedOutputIsNotTriedAgain)
{
    OfflineAudio audio;
    MemorySettings settings;
    settings.values["playback_target"] = "midi";
    auto ports = std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo> { { "Synth", "s" } });
    PlaybackTarget target (settings.access(), ports);
    std::int32_t now = 100;
    ClipPlayer player (audio.setup.get(), target, [&] { return now; });
    int changes = 0;
    player.onStateChanged = [&] { ++changes; };
    // The start of 10.0 s lies beyond the loop of 4 s and is folded into it: 10 - 2 × 4 = 2 s,
    // which is the progress of 0.5 below.
    player.play (programmeOf ({ { 0.0, 0x90, 60, 100 }, { 1.0, 0x80, 60, 0 } }, 4.0, 4.0), 7, 10.0, true);
    EXPECT_EQ (player.playingItem(), 7);
    EXPECT_DOUBLE_EQ (*player.progress(), 0.5);
    EXPECT_DOUBLE_EQ (*player.duration(), 4.0);
    player.stop();
    player.stop();
    // One change for the play and one for the first stop. The second stop finds nothing playing
    // and announces nothing.
    EXPECT_EQ (changes, 2);

    ports->refuseOpen = true;
    // An output that is already open would not show the refusal; it has to be given up so that the
    // next play opens it again.
    player.releaseOutput();
    player.play (makeSoundCheckProgramme(), -1, 0.0, false);
    // 0 means that nothing plays, whereas -1 is the item number used here for the sound check.
    EXPECT_EQ (player.playingItem(), 0);
    EXPECT_EQ (player.outputError(), "The MIDI output device could not be opened");
    // The port would open now, yet the next play still fails: a failed output is not tried again
    // until clearError() is called.
    ports->refuseOpen = false;
    player.play (makeSoundCheckProgramme(), -1, 0.0, false);
    EXPECT_EQ (player.playingItem(), 0);
    player.clearError();
    player.play (makeSoundCheckProgramme(), -1, 0.0, false);
    EXPECT_EQ (player.playingItem(), -1);
}

TEST (SamplePlayer, clicksLandOnTheirFrameAtTheDeviceRateForEveryChannelCount)
{
    TempFolder temp;
    OfflineAudio audio (48000.0, 512);
    struct Case
    {
        int channels;
        double rate;
        bool note;
    };
    // The cases cover mono, a stereo file that has to be resampled, and three channels, which play
    // with a note to the user.
    for (const auto& c : { Case { 1, 48000.0, false }, Case { 2, 44100.0, false }, Case { 3, 44100.0, true } })
    {
        const int clickFrame = 22050;
        const auto file = writeClickWav (temp.folder.getChildFile ("click" + juce::String (c.channels) + ".wav"), c.rate,
                                         c.channels, (int) c.rate, clickFrame, 8);
        SamplePlayer player (*audio.setup);
        // The opener holds its own copy of the file path, since it is called from a loader thread
        // and not during play().
        player.play ("k", [file] { return sarnik::SampleStream { file.createInputStream(), {}, false }; }, 0.0, false);
        pumpTimer (player, [&] { return player.loadingKey().isEmpty(); });
        ASSERT_EQ (player.loadedKey(), "k") << player.errorText();
        EXPECT_TRUE (player.isTimerRunning()) << "a loaded sample reports its progress and its end";
        EXPECT_EQ (player.noteText().isNotEmpty(), c.note);
        EXPECT_NEAR (*player.duration(), 1.0, 0.001);
        // Empties the recording, so that its frame 0 is the first frame pumped after loading.
        audio.captured.setSize (2, 0);
        // 51200 frames, more than the one second of the sample, so its end is reached as well.
        audio.pump (100);
        // Frame 22050 at 44100 Hz is 0.5 s and lands on frame 24000 at 48000 Hz. The mono file
        // already has the device's rate, so its click stays at 22050.
        const int expected = (int) std::lround (clickFrame * 48000.0 / c.rate);
        const int found = firstLoudFrame (audio.captured, 0.3f);
        EXPECT_NEAR (found, expected, 3) << c.channels << " channels at " << c.rate;
        // The click is 8 frames long, so two frames after its start is still inside it.
        EXPECT_GT (std::abs (audio.captured.getSample (1, found + 2)), 0.3f) << "both sides sound";
        // The end is handled in the timer callback, which is why the key is still there until this
        // call.
        player.timerCallback();
        EXPECT_EQ (player.loadedKey(), juce::String()) << "the end unloads";
    }
}

TEST (SamplePlayer, aLoopedRangeWrapsInsideOneBlockAndTheSameRequestStops)
{
    TempFolder temp;
    OfflineAudio audio (48000.0, 512);
    juce::AudioBuffer<float> ramp (1, 1000);
    const auto file = temp.folder.getChildFile ("ramp.wav");
    {
        // Each sample holds its own frame number divided by 1000, so a captured value tells which
        // frame was played.
        for (int i = 0; i < 1000; ++i)
            ramp.setSample (0, i, (float) i / 1000.0f);
        juce::WavAudioFormat wav;
        // The writer owns the stream. It is destroyed at the end of this block, which completes
        // the file before the player opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (ramp, 0, 1000);
    }
    // Full volume lets the samples through unscaled, so they can be compared with the ramp.
    audio.setup->setSynthVolume (1.0f);
    SamplePlayer player (*audio.setup);
    auto opener = [file] { return sarnik::SampleStream { file.createInputStream(), {}, false }; };
    // The range is given as fractions of the sample: 0.25 to 0.5 of 1000 frames is 250 up to 499.
    // A block of 512 frames is longer than these 250, so it has to wrap inside.
    player.play ("r", opener, 0.0, true, 0.25, 0.5);
    pumpTimer (player, [&] { return player.loadingKey().isEmpty(); });
    audio.pump (1);
    // Frames 250..499 and again from 250, inside the block.
    EXPECT_NEAR (audio.captured.getSample (0, 0), 0.25f, 1e-4f);
    EXPECT_NEAR (audio.captured.getSample (0, 249), 0.499f, 1e-4f);
    EXPECT_NEAR (audio.captured.getSample (0, 250), 0.25f, 1e-4f);

    int changes = 0;
    player.onStateChanged = [&] { ++changes; };
    // The same key and range as the sample that is playing, so the call acts as a stop and
    // announces one change.
    player.play ("r", opener, 0.0, true, 0.25, 0.5);
    EXPECT_EQ (player.loadedKey(), juce::String());
    EXPECT_EQ (changes, 1);
}

TEST (SamplePlayer, stoppingAStuckLoadReturnsAtOnce)
{
    OfflineAudio audio;
    // The loader thread uses both flags by reference, so the test waits for that thread to end
    // before it returns.
    std::atomic<bool> release { false }, entered { false };
    SamplePlayer player (*audio.setup);
    player.play ("slow", [&]
                 {
                     entered = true;
                     while (! release.load())
                         std::this_thread::sleep_for (std::chrono::milliseconds (1));
                     return sarnik::SampleStream::failed ("the file is not where the project says");
                 },
                 0.0, false);
    // A loader stopped before it opens its file ends at once; this one is stuck inside the opener.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Waits until the loader is inside the opener, because a stop before that would not show the
    // stuck case.
    while (! entered.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_TRUE (entered.load()) << "the loader did not reach the opener";
    const auto started = juce::Time::getMillisecondCounterHiRes();
    player.stop();
    // The opener is still blocked here, so a stop that waited for the thread would never return.
    // The bound of 50 ms shows that it does not wait.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 50.0);
    EXPECT_EQ (player.loadingKey(), juce::String());
    // The abandoned thread is still held by the player. It can end once release is set, and the
    // timer callback then clears it away.
    EXPECT_TRUE (player.hasLoaderThreads());
    release = true;
    pumpTimer (player, [&] { return ! player.hasLoaderThreads(); });
    EXPECT_EQ (player.failedKey(), juce::String()) << "a cancelled load records nothing";
}

TEST (SamplePlayer, aFileTooLargeOrUnreadableIsRefusedWithItsReason)
{
    OfflineAudio audio;
    SamplePlayer player (*audio.setup);
    // Nine bytes of plain text, which no audio reader accepts. The opener itself succeeds, so the
    // refusal comes from reading the format.
    player.play ("junk", [] { return sarnik::SampleStream { std::make_unique<juce::MemoryInputStream> ("not audio", 9, true), {}, false }; },
                 0.0, false);
    pumpTimer (player, [&] { return player.loadingKey().isEmpty(); });
    EXPECT_EQ (player.failedKey(), "junk");
    EXPECT_EQ (player.errorText(), "this audio format cannot be read");
    std::atomic<bool> cancel { false };
    // A stream that already carries an error is passed on with its own text, not with a message
    // about the format.
    EXPECT_EQ (readSampleForPlayback (sarnik::SampleStream::failed ("gone"), 48000.0, cancel).error, "gone");
}
