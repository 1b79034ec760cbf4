// Recorded chip writes turned into notes: gate periods and their ends, the
// pitch of a frequency word, noise near the start, arpeggios, notes too short
// to have a pitch, noise-only notes, drum voices and the test bit.

#include "Core/Readers/Retro/Sid/SidConversion.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

constexpr std::uint8_t saw = 0x20, pulse = 0x40, noise = 0x80, gate = 0x01, testBit = 0x08;

/** A run of the frame count at 50 frames per second, filled by frame writes of voice 0 (or another). */
struct RunBuilder
{
    SidRunResult run;
    explicit RunBuilder (int frames)
    {
        for (int f = 0; f < frames; ++f)
            run.frameTimes.push_back (f == 0 ? 0.0 : (f - 1) * 0.02);
        run.length = frames * 0.02;
    }
    RunBuilder& write (int frame, int reg, int value, int voice = 0)
    {
        run.captures.push_back ({ frame, (std::uint8_t) (reg + 7 * voice), (std::uint8_t) value });
        return *this;
    }
    RunBuilder& frequency (int frame, std::uint16_t word, int voice = 0)
    {
        write (frame, 0, word & 0xFF, voice);
        return write (frame, 1, word >> 8, voice);
    }
    RunBuilder& control (int frame, int value, int voice = 0) { return write (frame, 4, value, voice); }
};

TEST (SidTranscription, aGatePeriodWithASteadyPitchIsOneNote)
{
    RunBuilder b (20);
    b.frequency (3, palFrequency (69)).control (3, saw | gate).control (10, saw);
    const auto notes = transcribeSidRun (b.run);
    ASSERT_EQ (notes.notes.size(), 1u);
    EXPECT_EQ (notes.notes[0].key, 69);
    EXPECT_DOUBLE_EQ (notes.notes[0].start, b.run.frameTimes[3]);
    EXPECT_DOUBLE_EQ (notes.notes[0].duration, b.run.frameTimes[10] - b.run.frameTimes[3]);
    EXPECT_EQ (notes.notes[0].noiseByte, -1);
    EXPECT_EQ (notes.gateFrames[0], 7);

    // Cleared and set again in one frame: the running note ends there and a new one starts.
    RunBuilder twice (20);
    twice.frequency (2, palFrequency (60)).control (2, saw | gate).control (8, saw).control (8, saw | gate)
        .control (14, saw);
    const auto two = transcribeSidRun (twice.run);
    ASSERT_EQ (two.notes.size(), 2u);
    EXPECT_DOUBLE_EQ (two.notes[0].duration, twice.run.frameTimes[8] - twice.run.frameTimes[2]);
    EXPECT_DOUBLE_EQ (two.notes[1].start, twice.run.frameTimes[8]);
    EXPECT_DOUBLE_EQ (two.notes[1].duration, twice.run.frameTimes[14] - twice.run.frameTimes[8]);

    // A gate opened during the init call (frame 0) starts no note.
    RunBuilder init (10);
    init.frequency (0, palFrequency (60)).control (0, saw | gate);
    EXPECT_TRUE (transcribeSidRun (init.run).notes.empty());
}

TEST (SidTranscription, noiseAtTheStartArpeggiosAndShortNotes)
{
    // Noise for two frames, then a pulse pitch: a tonal note that keeps the noise byte.
    RunBuilder b (20);
    b.frequency (2, 0x3456).control (2, noise | gate).control (4, pulse | gate).frequency (4, palFrequency (64))
        .control (12, pulse);
    const auto noisy = transcribeSidRun (b.run);
    ASSERT_EQ (noisy.notes.size(), 1u);
    EXPECT_EQ (noisy.notes[0].key, 64);
    EXPECT_EQ (noisy.notes[0].noiseByte, 0x34);

    // C, E, G twice: C and one arpeggio; C, C, C, E: C and none.
    const auto played = [] (std::initializer_list<int> keys)
    {
        RunBuilder run (30);
        run.control (1, saw | gate);
        int frame = 1;
        for (const int key : keys)
            run.frequency (frame++, palFrequency (key));
        run.control (frame, saw);
        return transcribeSidRun (run.run);
    };
    const auto arpeggio = played ({ 60, 64, 67, 60, 64, 67 });
    ASSERT_EQ (arpeggio.notes.size(), 1u);
    EXPECT_EQ (arpeggio.notes[0].key, 60);
    EXPECT_EQ (arpeggio.arpeggios, 1);
    const auto held = played ({ 60, 60, 60, 64 });
    EXPECT_EQ (held.notes[0].key, 60);
    EXPECT_EQ (held.arpeggios, 0);

    // Only the gate frame has a pitch: too short.
    RunBuilder brief (20);
    brief.frequency (3, palFrequency (60)).control (3, saw | gate).control (4, gate);
    const auto shortNote = transcribeSidRun (brief.run);
    EXPECT_TRUE (shortNote.notes.empty());
    EXPECT_EQ (shortNote.tooShortOmitted, 1);

    // The test bit with a waveform gives no pitch.
    RunBuilder tested (20);
    tested.frequency (3, palFrequency (60)).control (3, saw | gate | testBit).control (10, saw);
    const auto silent = transcribeSidRun (tested.run);
    EXPECT_TRUE (silent.notes.empty());
    EXPECT_EQ (silent.tooShortOmitted, 1);
}

/** Noise-only hits on a voice: gate with noise for two frames every four frames. */
RunBuilder noiseHits (int hits, int voice = 0)
{
    RunBuilder b (hits * 4 + 4);
    for (int h = 0; h < hits; ++h)
    {
        const int frame = 1 + 4 * h;
        b.frequency (frame, 0x2000, voice).control (frame, noise | gate, voice).control (frame + 2, noise, voice);
    }
    return b;
}

TEST (SidTranscription, noiseOnlyNotesBecomeHiHatsOnlyInNumbers)
{
    auto few = transcribeSidRun (noiseHits (19).run);
    EXPECT_EQ (few.noiseNotes.size(), 19u);
    assignSidDrums (few);
    EXPECT_TRUE (few.notes.empty());
    EXPECT_EQ (few.noiseOnlyOmitted, 19);

    auto many = transcribeSidRun (noiseHits (20).run);
    assignSidDrums (many);
    ASSERT_EQ (many.notes.size(), 20u);
    for (const auto& note : many.notes)
    {
        EXPECT_TRUE (note.isDrum);
        EXPECT_EQ (note.key, 42);
    }
}

TEST (SidTranscription, aVoiceOfNoisyHitsBecomesKicksAndSnaresByTheirNoiseByte)
{
    // 20 hits that start with noise and then sound a pitch; their gate is mostly noise.
    RunBuilder b (100);
    for (int h = 0; h < 20; ++h)
    {
        const int frame = 1 + 4 * h;
        b.frequency (frame, h == 7 ? 0x3000 : 0x0200).control (frame, noise | gate);
        b.frequency (frame + 1, palFrequency (40)).control (frame + 1, pulse | gate).control (frame + 2, noise);
    }
    auto notes = transcribeSidRun (b.run);
    ASSERT_EQ (notes.notes.size(), 20u);
    assignSidDrums (notes);
    ASSERT_EQ (notes.notes.size(), 20u);
    for (std::size_t i = 0; i < notes.notes.size(); ++i)
    {
        EXPECT_TRUE (notes.notes[i].isDrum) << i;
        EXPECT_EQ (notes.notes[i].key, i == 7 ? 38 : 36) << i;
    }
}

TEST (SidTranscription, dominantPitchAndDrumPatternRules)
{
    bool arpeggio = false;
    EXPECT_EQ (dominantPitch ({ -1, 62, 62, 64 }, 0, arpeggio), 62);
    EXPECT_EQ (dominantPitch ({ 62, -1, 64, 64, 64 }, 0, arpeggio), 62) << "a gap after the first frame ends the walk";
    EXPECT_EQ (dominantPitch ({}, 55, arpeggio), 55);
    EXPECT_EQ (dominantPitch ({ 64, 60, 60 }, 0, arpeggio), 60);
    EXPECT_FALSE (arpeggio);

    std::vector<SidNote> notes (40);
    std::vector<const SidNote*> view;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        notes[i].key = i % 10 < 7 ? 36 : (int) (50 + i);
        view.push_back (&notes[i]);
    }
    EXPECT_TRUE (isDrumPattern (view));
    view.resize (19);
    EXPECT_FALSE (isDrumPattern (view)) << "no whole window";
}

} // namespace
} // namespace sarnik
