// What the user reads where Play was pressed when nothing could play: the same
// words for the arrangement's reason codes and the players' error texts, and a
// clip without an output reports its reason at every press.

#include "App/Playback/ClipSampleCommands.h"
#include "App/Playback/PlayFailure.h"
#include "App/Shell/GermanInterface.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik;
using namespace sarnik::test;

// The reason codes and the players' own error sentences go through the same playFailureReport, so
// neither kind needs a separate path at the place of the press. Each row gives one reason with the
// problem and the remedy it must yield.
TEST (PlayFailure, reasonsBecomeAProblemAndWhatToDo)
{
    const juce::String noOutput = "No audio output device is available";
    const juce::String connect = "Connect or choose an audio output in the settings.";
    struct Case
    {
        const char* reason;
        juce::String problem, remedy;
    };
    // The first four rows are one code and three wordings that share a single report. The last row
    // shows the fallback: a text without an entry of its own becomes the remedy, under the general
    // problem "This cannot play", so its detail still reaches the user.
    const Case cases[] = {
        {"audio_device_required", noOutput, connect},
        {"No audio output device is available", noOutput, connect},
        {"No audio output: the device could not be opened", noOutput, connect},
        {"No audio setup was handed to the player", noOutput, connect},
        {"midi_output_unavailable", "The MIDI output cannot be opened", "Choose another MIDI output in the settings."},
        {"nothing_to_play", "Nothing to play in this arrangement", {}},
        {"memory_budget", "This arrangement is too large to play", {}},
        {"The file kick.wav is not readable", "This cannot play", "The file kick.wav is not readable"},
    };
    for (const auto& c : cases)
    {
        const auto report = playFailureReport (c.reason);
        // Ends the test before an empty optional is dereferenced in the next two checks.
        ASSERT_TRUE (report.has_value()) << c.reason;
        EXPECT_EQ (report->problem, c.problem) << c.reason;
        EXPECT_EQ (report->remedy, c.remedy) << c.reason;
    }
    EXPECT_FALSE (playFailureReport ({}).has_value()) << "nothing failed";
    // text() puts the remedy on a second line. Without a remedy the problem stands alone, with no
    // trailing line break, as the next check shows.
    EXPECT_EQ (playFailureReport ("audio_device_required")->text(), noOutput + "\n" + connect);
    EXPECT_EQ (playFailureReport ("nothing_to_play")->text(), "Nothing to play in this arrangement");
}

TEST (PlayFailure, thePlayersReasonsShowInTheInterfaceLanguage)
{
    // Created before the first report is made, since both problem and remedy are expected in
    // German.
    const GermanInterface german;
    const char* const cannotPlay = "Das lässt sich nicht abspielen";
    struct Case
    {
        const char* reason;
        const char* problem;
        const char* remedy;
    };
    // The two MIDI device texts do not get the MIDI problem that the code midi_output_unavailable
    // has. They fall under the general problem, and their translated sentence takes the place of
    // the remedy.
    const Case cases[] = {
        {"No audio output: the device could not be opened", "Kein Audioausgabegerät verfügbar",
         "Schließ in den Einstellungen einen Audioausgang an oder wähle einen."},
        {"No MIDI output device is available", cannotPlay, "Kein MIDI-Ausgabegerät verfügbar"},
        {"The MIDI output device could not be opened", cannotPlay,
         "Das MIDI-Ausgabegerät konnte nicht geöffnet werden"},
        {"The built-in sound generator could not load its sounds", cannotPlay,
         "Der integrierte Klangerzeuger konnte seine Klänge nicht laden"},
        {"This system has no built-in sound generator Sarnik can use", cannotPlay,
         "Dieses System hat keinen integrierten Klangerzeuger, den Sarnik verwenden kann"},
        // A reason the program does not know stays as it came.
        {"ALSA: device busy", cannotPlay, "ALSA: device busy"},
    };
    for (const auto& c : cases)
    {
        const auto report = playFailureReport (c.reason);
        ASSERT_TRUE (report.has_value()) << c.reason;
        // The expected texts hold umlauts, so they are decoded as UTF-8 rather than passed as
        // plain char pointers.
        EXPECT_EQ (report->problem, juce::String::fromUTF8 (c.problem)) << c.reason;
        EXPECT_EQ (report->remedy, juce::String::fromUTF8 (c.remedy)) << c.reason;
    }
}

TEST (PlayFailure, aClipWithoutAnOutputReportsItsReasonAtEveryPress)
{
    StoreLibrary library;
    library.store (smallProject ("/music/a.dawproject"));
    const auto clip = library.integer ("SELECT c.id FROM clips c JOIN tracks t ON t.id=c.track_id WHERE t.daw_id='t1'");
    OfflineAudio audio;
    MemorySettings settings;
    // An empty MIDI device list, together with the null pointer handed to the clip player, leaves
    // the press without any output to play on.
    PlaybackTarget target {settings.access(), std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo>{})};
    ClipPlayer clips {nullptr, target};
    SamplePlayer samples {*audio.setup};
    ClipSampleCommands commands {clips, samples};
    commands.database = &library.db;
    commands.tempoText = "120";
    juce::StringArray reported;
    commands.reportPlayFailure = [&] (const juce::String& reason) { reported.add (reason); };

    // Pressing the same clip twice shows that a failed start leaves nothing marked as playing.
    // Otherwise the second toggle would count as a stop and report nothing.
    commands.toggleClipPlayback (clip);
    commands.toggleClipPlayback (clip);
    EXPECT_EQ (clips.playingItem(), 0);
    // Must hold before reported[0] is used: an index out of range gives an empty string, for which
    // playFailureReport has no value to dereference.
    ASSERT_EQ (reported.size(), 2) << "each press is answered";
    EXPECT_EQ (playFailureReport (reported[0])->problem, "No audio output device is available");

    // A press that names its control is answered there, and only there.
    juce::StringArray besideThePress;
    // The callback given with the press takes the place of reportPlayFailure for that press, so
    // the shared list stays at two entries.
    commands.toggleClipPlayback (clip, [&] (const juce::String& reason) { besideThePress.add (reason); });
    EXPECT_EQ (besideThePress, juce::StringArray (reported[0]));
    EXPECT_EQ (reported.size(), 2);
}
} // namespace
