// File tiles played through the sample player: a choice with play starts the
// file from its start after stopping the clip player, listening follows the
// selection, a click on the playing tile seeks it, the play action toggles,
// and the tile's play head and the dock's heading follow the player's state.

#include "App/FilterStudio/FilterStudioController.h"

#include "RecordingStudioViews.h"
#include "Support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using SarnikStudioQueries::StudioSampleRow;

// The tests hand their snapshot to the controller themselves through takeStudioData, so this
// library has nothing to read from and just reports itself open.
struct OpenLibrary final : LibraryPort
{
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = true;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
};

/** A sample player as the studio sees it: asking again for the key it plays or loads stops it. */
struct PlayerShell final : StudioShell
{
    juce::StringArray calls;
    StudioSamplePlayerState player;
    std::function<SampleStream()> lastOpener;
    std::int64_t clip = 0;

    // The call is logged before the toggle is decided, so asking again for pad while it loads
    // leaves "play pad" followed by "stop sample" in calls. Another key replaces the old one
    // without a logged stop and stays in loadingKey until a test calls loaded().
    void playSample (const juce::String& key, std::function<SampleStream()> opener) override
    {
        calls.add ("play " + key);
        lastOpener = std::move (opener);
        if (key == player.loadedKey || key == player.loadingKey)
            stopSample();
        else
            player.loadingKey = key, player.loadedKey = {};
    }
    void seekSample (double fraction) override { calls.add ("seek " + juce::String (fraction)); }
    void stopSample() override
    {
        calls.add ("stop sample");
        player.loadedKey = player.loadingKey = {};
    }
    StudioSamplePlayerState samplePlayerState() override { return player; }
    void stopClip() override
    {
        calls.add ("stop clip");
        clip = 0;
    }
    std::int64_t playingClip() override { return clip; }
    void stopPlayers() override
    {
        stopClip();
        stopSample();
    }
    double nowMs() override { return 0.0; }

    /** The loader finished: the sample that loaded plays. */
    void loaded (double progress = 0.0)
    {
        player.loadedKey = player.loadingKey;
        player.loadingKey = {};
        player.progress = progress;
        player.lengthSeconds = 1.5;
    }
};

// Takes the names from the file object without touching the disk, so a row can be built for a file
// that does not exist, as for the pad.
StudioSampleRow sample (const juce::File& file, const char* key, std::int64_t uses)
{
    StudioSampleRow row;
    row.sampleKey = key;
    row.fileName = file.getFileName().toStdString();
    row.path = file.getFullPathName().toStdString();
    row.external = "true";
    row.projectIds = {1};
    row.projectCount = 1;
    row.clipCount = uses;
    return row;
}

// Writes 4410 silent mono frames at 44100 Hz, a tenth of a second. The writer is destroyed on
// return, which completes the header before a test opens the file.
juce::File writeWave (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    // The writer has owned the stream since it was created; without the release both pointers
    // would delete it.
    out.release();
    juce::AudioBuffer<float> buffer (1, 4410);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

// The controller refers to the library, the shell and the views, so they are declared before it
// and are destroyed after it.
struct FileStudio
{
    test::TempFolder folder;
    OpenLibrary library;
    PlayerShell shell;
    RecordingStudioViews views;
    FilterStudioController controller{library, shell};
    std::int32_t generation = 0;

    FileStudio()
    {
        controller.setViews (&views);
        // load() returns this number to takeStudioData with its data, so the hook must be in place
        // before the first load.
        controller.loadHook = [this] (std::int32_t g, bool) { generation = g; };
        load();
        controller.onFilterChanged (3, 1);
        shell.calls.clear();
    }

    void load()
    {
        auto data = std::make_shared<StudioData>();
        // Tile -1 is the kick, -2 the pad; the pad's file is not there.
        data->samples = {sample (writeWave (folder.file ("kick.wav")), "kick", 3),
                         sample (folder.file ("pad.wav"), "pad", 1)};
        data->derive (true);
        // reloadStudio runs loadHook, which sets generation for the call below; swapping the two
        // would hand the data over under the previous number.
        controller.reloadStudio();
        controller.takeStudioData (generation, data, {});
    }
};
} // namespace

TEST (FilterStudioFilePlayback, aFileChosenWithPlayStartsFromItsOwnFileAndListeningFollowsTheSelection)
{
    FileStudio s;
    s.controller.onTileSelected (-1, false);
    EXPECT_EQ (s.views.dock.id, -1);
    EXPECT_TRUE (s.shell.calls.isEmpty()) << "nothing played, so choosing plays nothing";

    s.controller.onTileSelected (-1, true);
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop clip", "play kick"}));
    ASSERT_TRUE (s.shell.lastOpener != nullptr);
    // The opener holds its own copies: a new snapshot does not take its file away.
    s.load();
    s.controller.onFilterChanged (3, 1);
    const auto stream = s.shell.lastOpener();
    EXPECT_NE (stream.stream, nullptr) << stream.error;

    s.shell.calls.clear();
    s.controller.onTileSelected (-1, true);
    s.shell.loaded();
    s.controller.onTileSelected (-1, false);
    s.controller.onTileSelected (-2, false);
    // A kick still loading from the first play would have put "stop sample" after "play kick". Its
    // absence shows that reloading or changing the filter had already stopped it, among the calls
    // cleared above.
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop clip", "play kick", "stop clip", "play pad"}))
        << "choosing the selected tile again leaves it playing; another one plays while one played";
    EXPECT_EQ (s.views.dock.id, -2);
}

TEST (FilterStudioFilePlayback, aClickOnTheTileSeeksWhatPlaysAndRestartsWhatLoadsAndThePlayActionToggles)
{
    FileStudio s;
    s.controller.onTileSelected (-1, true);
    s.shell.loaded (0.1);
    s.shell.calls.clear();

    // The kick is loaded, so the fraction reaches the player, cut to 1 at the top: 7.0 arrives as
    // 1.
    s.controller.onTileSeek (-1, 0.5);
    s.controller.onTileSeek (-1, 7.0);
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"seek 0.5", "seek 1"}));

    s.shell.calls.clear();
    // The pad is neither selected nor loaded, so the 0.5 is dropped: the click selects the tile
    // and asks for a play, with no seek.
    s.controller.onTileSeek (-2, 0.5);
    EXPECT_EQ (s.views.dock.id, -2);
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop clip", "play pad"})) << "another file starts from its start";

    s.shell.calls.clear();
    s.controller.onTileSeek (-2, 0.25);
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop sample", "stop clip", "play pad"}))
        << "while it still loads it is stopped first, else asking again would only stop it";
    EXPECT_EQ (s.shell.player.loadingKey, "pad");

    s.shell.calls.clear();
    s.controller.onPlaySelection();
    EXPECT_EQ (s.shell.player.loadingKey, "");
    s.controller.onPlaySelection();
    EXPECT_EQ (s.shell.player.loadingKey, "pad");
    // The first press gives the first three entries: the controller asks to play pad, and the
    // shell itself turns that into a stop because pad is loading. The second press finds no key
    // set and gives the last two.
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop clip", "play pad", "stop sample", "stop clip", "play pad"}));

    s.shell.calls.clear();
    // The rows end at -2, so -3 is the first id past them. The smallest 64-bit value has no
    // positive counterpart, so turning it into a row number by negation would overflow.
    for (const std::int64_t id : {std::int64_t (-3), std::numeric_limits<std::int64_t>::min()})
        s.controller.onTileSeek (id, 0.5);
    EXPECT_TRUE (s.shell.calls.isEmpty()) << "no row, nothing plays";
}

TEST (FilterStudioFilePlayback, theTilePlayHeadAndTheDockFollowThePlayer)
{
    FileStudio s;
    s.controller.onTileSelected (-2, true);
    struct Case
    {
        const char* name;
        StudioSamplePlayerState player;
        std::int64_t playKey;
        std::optional<double> length;
        double position;
        juce::String heading;
    };
    StudioSamplePlayerState loading, playing, other, failed;
    loading.loadingKey = "pad";
    playing.loadedKey = "pad";
    playing.progress = 0.25;
    playing.lengthSeconds = 1.5;
    other.loadedKey = "kick";
    other.progress = 0.5;
    failed.failedKey = "pad";
    failed.failure = "the file is not where the project says";
    // Tile -2 stays selected throughout. While pad loads, the tile is already followed but has no
    // length yet; when kick plays, its progress of 0.5 must not show up on the pad's tile, so the
    // position stays 0.
    const std::vector<Case> cases{
        {"loading", loading, -2, std::nullopt, 0.0, ""},
        {"playing", playing, -2, 1.5, 0.25, ""},
        {"another sample plays", other, 0, std::nullopt, 0.0, ""},
        {"failed", failed, 0, std::nullopt, 0.0, "the file is not where the project says"},
    };
    for (const auto& c : cases)
    {
        s.views.dockHeading = {};
        // 99 is neither -2 nor 0, so a case passes only if the update really writes the key.
        s.views.playKey = 99;
        s.shell.player = c.player;
        s.controller.updateStudioPlayback();
        EXPECT_EQ (s.views.playKey, c.playKey) << c.name;
        EXPECT_EQ (s.views.playLength, c.length) << c.name;
        EXPECT_EQ (s.views.playPosition, c.position) << c.name;
        EXPECT_EQ (s.views.dockHeading, c.heading) << c.name;
    }

    // Patterns only: no file tile to follow.
    s.controller.onFilterChanged (3, 0);
    s.views.playKey = 99;
    s.shell.player = playing;
    s.controller.updateStudioPlayback();
    // Pad is playing in this state, yet the 99 survives: with patterns shown the update writes no
    // play key at all.
    EXPECT_EQ (s.views.playKey, 99);
}

TEST (FilterStudioFilePlayback, aSimilarSampleTogglesFromTheDockAndStopsWhenAnotherItemIsShown)
{
    FileStudio s;
    s.controller.onTileSelected (-1, false);
    s.shell.calls.clear();

    s.controller.onSimilarPlay (-2, "pad");
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop clip", "play pad"}));
    EXPECT_EQ (s.controller.similarSamplePlaying(), "pad");
    // The similar list learns which sample plays and how far.
    s.shell.loaded();
    s.shell.player.progress = 0.25;
    s.controller.updateStudioPlayback();
    EXPECT_EQ (s.views.similarPlayingKey, "pad");
    EXPECT_EQ (s.views.similarPosition, std::optional<double> (0.25));
    s.controller.onSimilarPlay (-2, "pad");
    EXPECT_EQ (s.shell.player.loadingKey, "") << "pressed again, it stops";
    EXPECT_EQ (s.controller.similarSamplePlaying(), "");

    s.shell.calls.clear();
    s.controller.onSimilarPlay (0, "unknown");
    EXPECT_TRUE (s.shell.calls.isEmpty()) << "a key without a row plays nothing";

    s.controller.onSimilarPlay (-2, "pad");
    s.shell.loaded();
    s.shell.calls.clear();
    // The kick was chosen without play, and a similar sample does not count as the selection
    // playing, so nothing follows the stop.
    s.controller.onTileSelected (-1, false);
    EXPECT_EQ (s.shell.calls, juce::StringArray ({"stop sample"}))
        << "showing the chosen tile again stops the similar sample and starts nothing";
    EXPECT_EQ (s.controller.similarSamplePlaying(), "");

    // Once the player holds another file, the similar sample is forgotten.
    s.controller.onSimilarPlay (-2, "pad");
    // Set directly, as if the kick had been started from elsewhere. The controller learns of it in
    // updateStudioPlayback, not from a call to itself.
    s.shell.player.loadingKey = "kick";
    s.controller.updateStudioPlayback();
    EXPECT_EQ (s.controller.similarSamplePlaying(), "");
}
