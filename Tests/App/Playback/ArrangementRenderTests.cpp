// Real Live sets (and a DAWproject whose tempo ramps) stored through the library road, loaded with the detail
// data and played offline through the arrangement playback: every note-on
// reaches the output at its time in seconds under the set's own tempo map,
// within one audio block. The expected times come from the stored clips and
// the tempo map alone, not from the programme builder.

#include "App/Playback/ArrangementCommands.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Audio/ArrangementPlayback.h"
#include "Audio/SystemSynth.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Formats/NumberText.h"

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;
using sarnik::test::OfflineAudio;
using sarnik::test::MemorySettings;

// One block lasts 512 / 48000 s, about 10.7 ms, which is the tolerance for the note times below.
constexpr int blockSize = 512;
constexpr double rate = 48000.0;

// Takes the place of the synth and logs the absolute sample of each note-on. It holds references
// to the test's log and block start, so the test has to update the start before each block; the
// offset within the block is added here.
struct NoteOnVoice final : sarnik::ArrangementVoice
{
    NoteOnVoice (std::vector<std::int64_t>& l, const std::int64_t& start) : log (l), blockStart (start) {}
    bool prepare (double, int) override { return true; }
    void sendMessage (std::uint8_t s, std::uint8_t, std::uint8_t d2, int offset) override
    {
        // The mask removes the channel, so 0x93 counts as 0x90. In MIDI a note-on with velocity 0
        // ends a note, so it is not logged.
        if ((s & 0xF0) == 0x90 && d2 > 0)
            log.push_back (blockStart + offset);
    }
    void render (juce::AudioBuffer<float>& b, int n) override
    {
        for (int c = 0; c < 2; ++c)
            b.clear (c, 0, n);
    }
    void reset() override {}
    std::int32_t errorCode() const override { return 0; }
    std::vector<std::int64_t>& log;
    const std::int64_t& blockStart;
};

/** The seconds of every sounding note of the request, from its clip's stored time and the tempo map. */
std::vector<double> expectedNoteOnSeconds (const sarnik::ArrangementRequest& request)
{
    const auto tempo = positiveNumber (request.tempoText);
    // Without a usable tempo the count runs at 120 BPM, and the tempo map is then ignored as well.
    const double bpm = tempo.known ? tempo.value : 120.0;
    const auto map = buildTempoMap (bpm, request.tempoChanges);
    // The map is used only if all four conditions hold; otherwise one fixed tempo applies to the
    // whole set.
    const bool useMap = tempo.known && request.tempoVaries && request.tempoMapValid && map.isValid();
    std::vector<double> seconds;
    for (const auto& track : request.tracks)
        for (const auto& clip : track.clips)
        {
            // Clips that are switched off, or that lack a time or a unit, make no sound and so add
            // no expected times.
            if ((clip.enable && (*clip.enable == "false" || *clip.enable == "0")) || ! clip.time || ! clip.timeUnit)
                continue;
            const auto time = parseNumberText (*clip.time);
            if (! time)
                continue;
            double startBeats = *time;
            // Clip starts in seconds are turned into beats first, because the notes are added in
            // beats. At a fixed 120 BPM, 3 s become 6 beats.
            if (*clip.timeUnit == "seconds")
                startBeats = useMap ? map.beatsAt (*time) : *time * bpm / 60.0;
            for (const auto& note : clip.notes)
            {
                // Note times count 960 to the beat. A note at 480 in that clip lies at beat 6.5,
                // which at 120 BPM is 3.25 s.
                const double beats = startBeats + (double) note.time / 960.0;
                seconds.push_back (useMap ? map.secondsAt (beats) : beats * 60.0 / bpm);
            }
        }
    // The test takes the last entry as the end of the set and searches with lower_bound, and both
    // need ascending order.
    std::sort (seconds.begin(), seconds.end());
    return seconds;
}
} // namespace

TEST (ArrangementRender, theNotesOfRealLiveSetsSoundAtTheirTimesUnderTheTempoMap)
{
    if (! sarnik::SystemSynth::isAvailable())
        GTEST_SKIP() << "the voice path needs the built-in generator's SoundFont (fluid-soundfont-gm)";
    StoreLibrary library;
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    int setsWithNotes = 0;
    auto sets = fixtures.getChildFile ("ableton").findChildFiles (juce::File::findFiles, false, "*.als");
    // A project whose tempo ramps, so that the notes follow a tempo map.
    sets.add (writeRichDawproject (library.temp.folder));
    bool followedAMap = false;
    for (const auto& set : sets)
    {
        Project project;
        ProjectWriter::Result stored;
        // A set that cannot be read or stored is passed over. The count checked at the end keeps
        // the test from passing with too few sets.
        if (readAndStore (library, set, project, stored).isNotEmpty())
            continue;
        ProjectDetailData data;
        ASSERT_TRUE (loadProjectDetailData (library.db, stored.projectId, data, projectViewNoteLimit).wasOk());
        ProjectDetails details;
        details.build (data);
        std::vector<TempoChangeRow> changes;
        bool current = false;
        ASSERT_EQ (readTempoChangesChecked (library.db, stored.projectId, changes, current), juce::String());
        ArrangementPlayerInput input;
        arrangementPlayerInput (input, details, {}, data.tempo.value_or (std::string()), data.tempoAutomated,
                                  changes, current);
        auto request = completeArrangementRequest (std::move (input), {}, 0, details.laneTrackIds);
        // Worked out before play, which takes the request over by move.
        const auto expected = expectedNoteOnSeconds (request);
        if (expected.empty())
            continue;
        ++setsWithNotes;
        // Stays true once any set has a varying tempo with a valid map, so the map branch is known
        // to have been used.
        followedAMap = followedAMap || (request.tempoVaries && request.tempoMapValid);

        OfflineAudio audio (rate, blockSize);
        MemorySettings settings;
        settings.values["playback_target"] = "synth";
        sarnik::PlaybackTarget target (settings.access());
        std::vector<std::function<void()>> posted;
        std::mutex lock;
        // Calls that the playback posts are collected under a lock, as they may come from another
        // thread, and are run by the loop below on the test's own thread.
        sarnik::ArrangementPlayback playback (*audio.setup, target, [&] (std::function<void()> call)
                                                   {
                                                       std::lock_guard<std::mutex> guard (lock);
                                                       posted.push_back (std::move (call));
                                                   });
        std::vector<std::int64_t> noteOns;
        std::int64_t blockStart = 0;
        // Each voice writes to this round's list and reads this round's block start by reference.
        playback.voiceFactory = [&] { return std::make_unique<NoteOnVoice> (noteOns, blockStart); };
        playback.makeMix = [] { return std::make_unique<sarnik::ArrangementAudioMix> (true); };
        playback.play (std::move (request), 0.0);
        for (int i = 0; i < 5000 && playback.state() == sarnik::ArrangementPlayback::Preparing; ++i)
        {
            std::vector<std::function<void()>> calls;
            {
                std::lock_guard<std::mutex> guard (lock);
                // The list is swapped out under the lock and run after its release. A posted call
                // that posts again would otherwise wait for a mutex its own thread already holds.
                calls.swap (posted);
            }
            for (auto& c : calls)
                c();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // Also catches a preparation that has not finished after 5000 rounds, and the message then
        // carries the reason.
        ASSERT_EQ (playback.state(), sarnik::ArrangementPlayback::Playing) << set.getFileName() << playback.reason();
        // Half a second past the last note, so that its block is certainly played.
        const auto lastSecond = expected.back() + 0.5;
        // Ends at the target position or when the engine stops. The block limit guards against a
        // position that does not advance: for 10 s it is 480000 / 512 = 937 blocks, plus 100.
        for (std::int64_t block = 0; block < (std::int64_t) (lastSecond * rate / blockSize) + 100
                                     && playback.engine() != nullptr && playback.engine()->isPlaying()
                                     && playback.engine()->positionSamples() < (std::int64_t) (lastSecond * rate);
             ++block)
        {
            // The mix is filled by hand before each block, in step with the offline device.
            if (auto* mix = playback.engine()->audioMix())
                mix->fillAhead();
            // Read before the pump, since the position moves on while the block plays and the
            // voice needs the sample at which it began.
            blockStart = playback.engine()->positionSamples();
            audio.device().pump (1);
        }
        playback.stop();

        // Every note-on of the programme came out, each at a time the stored clips and the map give.
        std::size_t programmeNoteOns = 0;
        // Counts note-ons by the same rule as the voice, so a lost or doubled note shows up as a
        // difference in number.
        for (const auto& track : playback.programme()->tracks)
            for (const auto& e : track.programme.events)
                programmeNoteOns += (e.status & 0xF0) == 0x90 && e.data2 > 0 ? 1 : 0;
        EXPECT_EQ (noteOns.size(), programmeNoteOns) << set.getFileName();
        for (const auto sample : noteOns)
        {
            const double seconds = (double) sample / rate;
            // Finds the first expected time that is no more than one block early. For sample
            // 96000, which is 2.0 s, the search starts at about 1.9893 s, and the check below
            // accepts up to about 2.0107 s.
            const auto nearest = std::lower_bound (expected.begin(), expected.end(), seconds - blockSize / rate);
            ASSERT_NE (nearest, expected.end()) << set.getFileName() << " at " << seconds;
            EXPECT_LE (std::abs (*nearest - seconds), blockSize / rate) << set.getFileName() << " at " << seconds;
        }
    }
    // Guards against a loop that skipped nearly everything, since skipped sets fail nothing on
    // their own.
    EXPECT_GE (setsWithNotes, 3);
    EXPECT_TRUE (followedAMap);
}
