// The arrangement engine on the offline device, with voices that record what
// they are sent, and its audio mix filled synchronously between blocks:
// event timing after locates and loops, channel volumes, the end, a restart
// at another rate, a lost device, and audio clips placed, resampled and
// stretched on the timeline, and the same clips from a mix on its own thread.

#include "Audio/ArrangementEngine.h"
#include "Audio/StretchRenderer.h"
#include "PlaybackTestSupport.h"

#include <chrono>
#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// One raw MIDI message with its place on the engine's sample count, which runs on through loop
// passes instead of jumping back.
struct Sent
{
    std::int64_t sample;
    std::uint8_t status, data1, data2;
};

/** Records every message with the absolute sample it is due at. */
struct RecordingVoice final : ArrangementVoice
{
    // Both references point into the rig. pump() updates blockStart before each block, and adding
    // the offset within the block gives the absolute sample.
    RecordingVoice (std::vector<Sent>& l, const std::int64_t& start) : log (l), blockStart (start) {}
    bool prepare (double, int) override { return true; }
    void sendMessage (std::uint8_t s, std::uint8_t d1, std::uint8_t d2, int offset) override
    {
        log.push_back ({ blockStart + offset, s, d1, d2 });
    }
    void render (juce::AudioBuffer<float>& buffer, int count) override
    {
        for (int c = 0; c < 2; ++c)
            buffer.clear (c, 0, count);
        if (loud)
            buffer.setSample (0, 0, 3.0f);
    }
    void reset() override {}
    std::int32_t errorCode() const override { return 0; }
    std::vector<Sent>& log;
    const std::int64_t& blockStart;
    bool loud = false;
};

struct EngineRig
{
    explicit EngineRig (double rate = 48000.0, int block = 512, bool sink = false) : audio (rate, block)
    {
        audio.setup->setSynthVolume (1.0f);
        engine = std::make_unique<ArrangementEngine> (*audio.setup, 2.0, sink, clock.clock(),
                                                      [this] { return std::make_unique<RecordingVoice> (sent, blockStart); });
    }

    // The order matters: the mix is filled first, then the position is noted, then the block runs.
    // Noted after the block, the position would already have moved on and each recorded sample
    // would be a block late.
    void pump (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            if (auto* mix = engine->audioMix())
                mix->fillAhead();
            blockStart = engine->positionSamples();
            audio.pump (1);
            // The test clock runs in milliseconds and follows the audio: 512 samples at 48000 Hz
            // add about 10.67. The rate is read from the device each time, so a change of rate is
            // followed.
            clock.now += 1000.0 * audio.device().getCurrentBufferSizeSamples() / audio.device().getCurrentSampleRate();
        }
    }

    std::vector<Sent> noteOns() const
    {
        std::vector<Sent> ons;
        // The mask drops the channel. A note-on with velocity 0 means note-off in MIDI, so it is
        // not counted.
        for (const auto& s : sent)
            if ((s.status & 0xF0) == 0x90 && s.data2 > 0)
                ons.push_back (s);
        return ons;
    }

    OfflineAudio audio;
    TestClock clock;
    std::vector<Sent> sent;
    std::int64_t blockStart = 0;
    // Declared last and so destroyed first: its voices refer to sent and blockStart, and it was
    // built on the audio setup.
    std::unique_ptr<ArrangementEngine> engine;
};

std::shared_ptr<ArrangementProgramme> programmeOf (std::vector<std::vector<ProgrammeEvent>> tracks)
{
    auto p = std::make_shared<ArrangementProgramme>();
    for (auto& events : tracks)
    {
        ProgrammeTrack t;
        t.programme.events = std::move (events);
        p->tracks.push_back (std::move (t));
    }
    return p;
}

// All tracks share one voice, each with a route that carries its own index, so the messages of
// track 0 are found on channel 0, at status 0xB0 for controllers.
ArrangementChannelPlan onePlanPerTrack (std::size_t tracks)
{
    ArrangementChannelPlan plan;
    plan.voiceCount = 1;
    for (std::size_t t = 0; t < tracks; ++t)
        plan.routes.push_back ({ (std::int32_t) t, 0, 0, (std::int32_t) t });
    plan.sharedFlags.assign (tracks, false);
    return plan;
}

struct TempFolder
{
    // The path below is set before this body runs, as member initialisers come first. Its random
    // part keeps runs at the same time out of each other's folder.
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("sarnik-engine-" + juce::String::toHexString (juce::Random().nextInt64()));
};

// All times are in seconds. The source span over the timeline span is the speed: 4 s of file on 8
// s of timeline plays at 0.5, and equal spans play at the file's own speed.
MixClip clipOf (const juce::File& file, std::int32_t track, double start, double end, double sourceStart,
                double sourceEnd, bool repitch = false)
{
    MixClip clip;
    clip.trackIndex = track;
    clip.start = start;
    clip.end = end;
    clip.sourceStart = sourceStart;
    clip.sourceEnd = sourceEnd;
    clip.repitch = repitch;
    // The file is captured by value and each call opens a fresh stream, but the file on disk has
    // to stay until the rendering is over.
    clip.open = [file] { return sarnik::SampleStream { file.createInputStream(), {}, false }; };
    return clip;
}

/** Renders the clips alone through a voice-mode engine without voices. Live, the mix fills its
    rings on its own thread and every block waits until they hold it. */
juce::AudioBuffer<float> renderClips (std::vector<MixClip> clips, double seconds, double rate = 48000.0,
                                      std::int32_t* stretchLimit = nullptr, bool live = false)
{
    EngineRig rig (rate, 512);
    auto programme = programmeOf ({ {} });
    for (const auto& c : clips)
    {
        // The sections give the note-less programme its length. An empty one ends after a tail of
        // about 1.5 s, too early for most of these renders.
        ProgrammeAudioSection s;
        s.end = c.end;
        programme->audioSections.push_back (s);
    }
    ArrangementChannelPlan plan;
    EXPECT_TRUE (rig.engine->prepare (programme, plan));
    auto mix = std::make_unique<ArrangementAudioMix> (! live);
    // Taken before the move. The mix stays at the same address when the engine becomes its owner,
    // so the live loop can go on asking it how far it is.
    auto& filling = *mix;
    mix->setClips (std::move (clips));
    rig.engine->setAudioMix (std::move (mix));
    rig.engine->start (0.0);
    // Rounded up to whole blocks, so the result can be a little longer than asked: 3 s at 48000 Hz
    // is 281.25 blocks, and 282 are played.
    const int blocks = (int) std::ceil (seconds * rate / 512);
    if (! live)
        rig.pump (blocks);
    for (int b = 0; live && b < blocks; ++b)
    {
        // Blocks are pumped here faster than real time, so each one waits until the filler is at
        // least a block ahead. After 20 s the wait gives up and the check below fails instead of
        // hanging.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        while ((! filling.isPrimed() || filling.framesAhead() < 512) && juce::Time::getMillisecondCounterHiRes() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        EXPECT_TRUE (filling.isPrimed() && filling.framesAhead() >= 512) << "the filler did not get a block ahead, block " << b;
        // The device is pumped directly, because the rig's own pump() would call fillAhead() on
        // this thread too, while the mix is filling itself on another.
        rig.audio.pump (1);
    }
    if (stretchLimit != nullptr)
        *stretchLimit = rig.engine->takeStretchLimitCount();
    rig.engine->stop();
    return rig.audio.captured;
}
} // namespace

TEST (ArrangementEngine, eventsArriveAtTheirSampleAfterALocateAndEveryLoopPass)
{
    EngineRig rig;
    auto programme = programmeOf ({ { { 0.25, 0x90, 60, 100 }, { 0.45, 0x80, 60, 0 }, { 0.75, 0x90, 62, 90 }, { 0.9, 0x80, 62, 0 } } });
    ASSERT_TRUE (rig.engine->prepare (programme, onePlanPerTrack (1)));
    rig.engine->setLoopLength (1.0);
    // The note at 0.25 s has already ended at 0.45 s, so starting at 0.5 s must not sound it.
    rig.engine->start (0.5);
    // 300 blocks are 3.2 s and carry the position from 0.5 s to 3.7 s, enough for two full passes
    // after the first half.
    rig.pump (300);
    const auto ons = rig.noteOns();
    ASSERT_GE (ons.size(), 5u);
    // From 0.5 s: the note at 0.75, then every pass from the top of the loop.
    EXPECT_EQ (ons[0].sample, 36000);
    // The second pass starts at sample 48000, and its note at 0.25 s is 12000 samples further on.
    EXPECT_EQ (ons[1].sample, 48000 + 12000);
    EXPECT_EQ (ons[2].sample, 48000 + 36000);
    EXPECT_EQ (ons[3].sample, 96000 + 12000);
    EXPECT_TRUE (rig.engine->isPlaying());
}

TEST (ArrangementEngine, channelVolumesFollowTrackGainsAndAResetSendsAFreshOne)
{
    EngineRig rig;
    // Controller 7 is the channel volume and 121 resets the controllers. The second track stays
    // empty.
    auto programme = programmeOf ({ { { 0.0, 0xB0, 7, 100 }, { 0.1, 0xB0, 121, 0 } }, {} });
    ASSERT_TRUE (rig.engine->prepare (programme, onePlanPerTrack (2)));
    rig.engine->setTrackVolume (0, 0.25f);
    rig.engine->start (0.0);
    rig.pump (20);
    std::vector<std::pair<int, int>> volumes;
    for (const auto& s : rig.sent)
        if (s.status == 0xB0 && s.data1 == 7)
            volumes.emplace_back ((int) s.sample, s.data2);
    // 0.25 at exponent 2 halves the volume; the reset at 0.1 s sends a scaled 100 at once.
    ASSERT_GE (volumes.size(), 2u);
    // The reset at 0.1 s falls on sample 4800. The square root of 0.25 is 0.5, which turns the
    // programme's 100 into 50.
    EXPECT_EQ (volumes.back(), std::make_pair (4800, 50));
    const auto before = rig.sent.size();
    // Muting sends a single volume of 0 in the next block, and the block after that sends nothing.
    rig.engine->setTrackMute (0, true);
    rig.pump (1);
    ASSERT_EQ (rig.sent.size(), before + 1);
    EXPECT_EQ (rig.sent.back().data2, 0);
    rig.pump (1);
    EXPECT_EQ (rig.sent.size(), before + 1) << "nothing when nothing changed";
}

TEST (ArrangementEngine, anEmptyProgrammeEndsAfterItsTailAndTheOutputStaysInRange)
{
    EngineRig rig;
    ASSERT_TRUE (rig.engine->prepare (programmeOf ({ {} }), onePlanPerTrack (1)));
    rig.engine->start (0.0);
    // 140 blocks are 71680 samples and the two below bring it to 72704, so the tail has to end
    // between them, close to 1.5 s or 72000 samples.
    rig.pump (140);
    EXPECT_TRUE (rig.engine->isPlaying());
    rig.pump (2);
    EXPECT_FALSE (rig.engine->isPlaying());
    EXPECT_FALSE (rig.engine->lostDevice()) << "the end of the programme is not a lost device";

    EngineRig loud;
    ASSERT_TRUE (loud.engine->prepare (programmeOf ({ {} }), onePlanPerTrack (1)));
    loud.engine->start (0.0);
    loud.pump (1);
    EXPECT_LE (loud.audio.captured.getMagnitude (0, loud.audio.captured.getNumSamples()), 1.0f);
}

TEST (ArrangementEngine, aRestartAtAnotherRateKeepsThePositionAndALostDeviceIsTold)
{
    EngineRig rig;
    auto programme = programmeOf ({ { { 0.0, 0x90, 60, 100 }, { 10.0, 0x80, 60, 0 } } });
    ASSERT_TRUE (rig.engine->prepare (programme, onePlanPerTrack (1)));
    rig.engine->start (0.0);
    // 94 blocks are 48128 samples, just over one second, so the note that ends at 10 s is still
    // held.
    rig.pump (94);
    const double seconds = rig.engine->positionSamples() / 48000.0;
    // Emptied so that only messages from the restart are counted. No block is pumped afterwards,
    // so the note has to be sent by the change of rate itself.
    rig.sent.clear();
    ASSERT_EQ (rig.audio.setup->setSampleRate (44100.0), juce::String());
    // The position is counted in samples and has to be converted: 48128 at 48000 Hz is about
    // 44217.6 at 44100 Hz. Rounding to a whole sample explains the tolerance.
    EXPECT_NEAR (rig.engine->positionSamples() / rig.engine->sampleRate(), seconds, 1.0 / 44100.0);
    EXPECT_TRUE (rig.engine->isPlaying());
    // The held note is chased again at the new rate.
    ASSERT_EQ (rig.noteOns().size(), 1u);

    rig.audio.device().lose();
    EXPECT_FALSE (rig.engine->isPlaying());
    EXPECT_TRUE (rig.engine->lostDevice());
}

TEST (ArrangementAudioMix, aPlainClipSoundsAtItsPlaceAndAResampledOneKeepsItsLength)
{
    TempFolder temp;
    struct Case
    {
        double fileRate;
        int repeat;
    };
    // The first rate equals the device's, the second has to be converted.
    for (const double fileRate : { 48000.0, 44100.0 })
    {
        // A 0.25 s burst at 0.5 s into a 2 s file; the clip plays 0.25..1.75 s of it from 1.0 s on.
        const auto file = writeClickWav (temp.folder.getChildFile ("burst.wav"), fileRate, 2, (int) (2 * fileRate),
                                         (int) (0.5 * fileRate), (int) (0.25 * fileRate), 441.0);
        const auto out = renderClips ({ clipOf (file, 0, 1.0, 2.5, 0.25, 1.75) }, 3.0);
        const int onset = firstLoudFrame (out, 0.05f);
        const int end = lastLoudFrame (out, 0.05f);
        // The burst lies 0.25 s after the point where the clip enters the file, so it sounds at
        // 1.0 + 0.25 s, sample 60000.
        EXPECT_NEAR (onset, (int) (1.25 * 48000), 4) << fileRate;
        EXPECT_NEAR (end - onset, 0.25 * 48000, 0.25 * 48000 * 0.01) << fileRate;
    }
}

TEST (ArrangementAudioMix, aStretchedClipKeepsItsOnsetAndItsLengthAtHalfAndDoubleSpeed)
{
    TempFolder temp;
    const double rate = 48000.0;
    // A 2 s tone at 1.0 s into a 4 s file.
    const auto file = writeClickWav (temp.folder.getChildFile ("burst.wav"), 44100.0, 2, 4 * 44100, 44100, 2 * 44100,
                                     441.0);
    for (const double speed : { 0.5, 2.0 })
    {
        // The clip plays the whole file at the speed, from 1 s on the timeline.
        const double span = 4.0 / speed;
        const auto out = renderClips ({ clipOf (file, 0, 1.0, 1.0 + span, 0.0, 4.0) }, 1.0 + span + 0.5, rate);
        // The tone starts and ends where it first and last reaches half its level.
        const int onset = firstLoudFrame (out, 0.4f);
        const int end = lastLoudFrame (out, 0.4f);
        // The second of silence before the tone is stretched as well. At 0.5 the tone starts at 1
        // + 2 = 3 s and lasts 4 s; at 2.0 it starts at 1.5 s and lasts 1 s.
        const double expectedOnset = (1.0 + 1.0 / speed) * rate;
        const double expectedLength = 2.0 / speed * rate;
        EXPECT_NEAR (onset, expectedOnset, 0.01 * rate) << "speed " << speed;
        EXPECT_NEAR (end - onset, expectedLength, expectedLength * 0.01) << "speed " << speed;
    }
}

TEST (ArrangementAudioMix, theLiveMixPlaysFrameForFrameWhatTheOfflineMixPlays)
{
    TempFolder temp;
    const auto file = writeClickWav (temp.folder.getChildFile ("tone.wav"), 44100.0, 2, 3 * 44100, 0, 3 * 44100, 330.0);
    // Past the two seconds of the rings, so that they are topped up while playing; a stretched
    // clip and one converted from the file's rate, each on a track of its own.
    const auto clips = [&]
    {
        // The first clip spreads 3.0 s of file over 3.3 s and is stretched. The second has 2.5 s
        // on both sides and needs only the change of rate.
        return std::vector<MixClip> { clipOf (file, 0, 0.0, 3.3, 0.0, 3.0), clipOf (file, 1, 0.5, 3.0, 0.0, 2.5) };
    };
    const auto offline = renderClips (clips(), 3.5);
    const auto live = renderClips (clips(), 3.5, 48000.0, nullptr, true);
    ASSERT_EQ (live.getNumSamples(), offline.getNumSamples());
    // Two silent renders would be equal as well, so there has to be sound before the comparison
    // means anything.
    ASSERT_GT (offline.getMagnitude (0, offline.getNumSamples()), 0.05f);
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < offline.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (live.getSample (c, i) - offline.getSample (c, i)));
    // No tolerance is allowed: filling on another thread may change when frames are made, but not
    // their values.
    EXPECT_EQ (worst, 0.0f);
}

TEST (ArrangementAudioMix, theThirtyThirdStretchedClipAtOnceStaysSilentAndIsCounted)
{
    TempFolder temp;
    const auto file = writeClickWav (temp.folder.getChildFile ("tone.wav"), 48000.0, 1, 48000, 0, 48000, 220.0);
    std::vector<MixClip> clips;
    // Each clip plays 0.25 s of file over 0.5 s at the device's own rate, so it is the speed alone
    // that calls for stretching.
    for (int i = 0; i < 33; ++i)
        clips.push_back (clipOf (file, i, 0.0, 0.5, 0.0, 0.25));
    std::int32_t refused = 0;
    renderClips (std::move (clips), 0.1, 48000.0, &refused);
    // Ten blocks are rendered, yet the count is 1: a refused clip is counted once, not again in
    // every block.
    EXPECT_EQ (refused, 1);
}

TEST (StretchRenderer, theInputHandedOverNeverDriftsFromTheRatio)
{
    StretchRenderer same (48000.0, 48000.0, 1.0);
    EXPECT_DOUBLE_EQ (same.ratio(), 1.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (same.inputFramesFor (512), 512);

    StretchRenderer renderer (44100.0, 48000.0, 1.0);
    // 44100 / 48000 is 0.91875, so a block of 512 needs 470.4 input frames, which no whole number
    // meets.
    EXPECT_DOUBLE_EQ (renderer.ratio(), 0.91875);
    juce::AudioBuffer<float> input (2, 1024), output (2, 512);
    input.clear();
    juce::AudioBuffer<float> primeInput (2, renderer.primeInputFrames());
    primeInput.clear();
    // Priming comes before the first block, and its frames are not part of the total checked at
    // the end.
    renderer.prime (primeInput);
    for (int block = 0; block < 1000; ++block)
    {
        // Asked anew for each block, as the number has to vary between blocks to make up for the
        // fraction.
        const int m = renderer.inputFramesFor (512);
        renderer.process (input, m, output, 512);
    }
    // 1000 times 470.4. Rounding each block by itself to 470 would end 400 frames short, and the
    // clip would slowly slip against the timeline.
    EXPECT_EQ (renderer.totalInput(), 470400);
}
