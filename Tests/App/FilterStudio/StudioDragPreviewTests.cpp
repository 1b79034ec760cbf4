// The drag card: format labels, the notes of a MIDI file (overlapping and
// unended notes left out, a note-off before a note-on of the same tick), the
// facts of MIDI files, patterns and audio files.

#include "App/FilterStudio/StudioDragPreview.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Builds a file with one track. addEvent sorts by time stamp and keeps events of the same tick in
// the order given, so the list decides whether a note-off precedes a note-on.
juce::MidiFile midiOf (const std::vector<juce::MidiMessage>& messages, int perQuarter = 480)
{
    juce::MidiMessageSequence track;
    for (const auto& m : messages)
        track.addEvent (m);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (perQuarter);
    midi.addTrack (track);
    return midi;
}

// Time stamps are ticks of the file, so they have to match the perQuarter given to midiOf.
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

// Writes silence in one channel. The writer owns the stream, and its end on return completes the
// header and closes the file before the caller reads it. The caller keeps temp alive, since its
// destructor deletes the file. bits must be a depth the WAV format can write, such as 16 or 24.
juce::File writeWav (const juce::TemporaryFile& temp, double rate, int bits, int frames)
{
    const auto file = temp.getFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, bits, {}, 0));
    juce::AudioBuffer<float> buffer (1, frames);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace

TEST (StudioDragPreview, formatLabelsAndNumberTexts)
{
    struct Case
    {
        const char* name;
        const char* label;
    };
    // The test writes none of these files: the label comes from the name, as the upper-case text
    // after the last dot, with "mid" in either case turned into "MIDI".
    for (const auto& c : {Case{"Kick.WAV", "WAV"}, Case{"Song.mid", "MIDI"}, Case{"Song.MID", "MIDI"},
                          Case{"noextension", ""}, Case{"take..flac", "FLAC"}})
        EXPECT_EQ (fileFormatLabel (juce::File ("/tmp/" + juce::String (c.name))), c.label) << c.name;
    EXPECT_EQ (bpmNumberText (120.0), "120");
    EXPECT_EQ (bpmNumberText (98.5), "98.5");
    // Clip lengths count 960 ticks to the quarter: 3840 ticks are 4 quarters, and 4 * 60 / 98.5 is
    // about 2.44 seconds. Without a tempo, or with 0, no length in seconds can be worked out and
    // the text stays empty.
    EXPECT_EQ (clipFactsText (3840, 98.5), "98.5 BPM  2.4 s");
    EXPECT_EQ (clipFactsText (3840, std::nullopt), "");
    EXPECT_EQ (clipFactsText (3840, 0.0), "");
}

TEST (StudioDragPreview, midiNotesLeaveOutOverlapsAndUnendedNotes)
{
    using M = juce::MidiMessage;
    const auto midi = midiOf ({
        at (M::noteOn (1, 60, (juce::uint8) 127), 0), at (M::noteOff (1, 60), 480),
        // The next note of the same key starts on the tick the first ends: both count.
        at (M::noteOn (1, 60, (juce::uint8) 64), 480), at (M::noteOff (1, 60), 960),
        // Struck twice before its note-off: neither counts.
        at (M::noteOn (1, 62, (juce::uint8) 100), 0), at (M::noteOn (1, 62, (juce::uint8) 100), 240),
        at (M::noteOff (1, 62), 720),
        // Never ends.
        at (M::noteOn (2, 70, (juce::uint8) 100), 100),
    });
    // The second value is the latest end of a note, on the same scale of 960 ticks per quarter as
    // the notes. The file has 480, so each time doubles.
    const auto [notes, latest] = readMidiFileNotes (midi);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].time, 0);
    EXPECT_EQ (notes[0].duration, 960) << "480 ticks per quarter become 960";
    // Velocity is stored as text, a fraction of 127 with six decimals: 127 / 127 gives 1.000000.
    EXPECT_EQ (notes[0].vel, std::optional<std::string> ("1.000000"));
    EXPECT_EQ (notes[1].time, 960);
    // The second note ends at file tick 960, doubled to 1920.
    EXPECT_EQ (latest, 1920);

    EXPECT_EQ (midiFileFactsText (midi, latest), "") << "no tempo event";
    // 500000 microseconds per quarter are 120 BPM, so 16 quarters last 16 * 0.5 = 8 seconds.
    auto timed = midiOf ({at (M::tempoMetaEvent (500000), 0), at (M::noteOn (1, 60, (juce::uint8) 100), 0),
                          at (M::noteOff (1, 60), 480 * 16)});
    EXPECT_EQ (midiFileFactsText (timed, readMidiFileNotes (timed).second), "120 BPM  8 s");
    // The tempo doubles after 8 quarters: 8 * 0.5 + 8 * 0.25 = 6 seconds. No single BPM holds for
    // the whole file, so none is shown.
    auto changing = midiOf ({at (M::tempoMetaEvent (500000), 0), at (M::tempoMetaEvent (250000), 480 * 8),
                             at (M::noteOn (1, 60, (juce::uint8) 100), 0), at (M::noteOff (1, 60), 480 * 16)});
    EXPECT_EQ (midiFileFactsText (changing, readMidiFileNotes (changing).second), "6 s") << "only the length";
}

TEST (StudioDragPreview, audioFactsAndCards)
{
    struct Case
    {
        double rate;
        int bits, frames;
        const char* facts;
    };
    // The length is frames divided by rate, as in 4000 / 8000 = 0.5. Rates are given in kHz, but
    // 800 lies below 1000 and stays in Hz.
    for (const auto& c : {Case{8000, 16, 4000, "0.5 s  8 kHz  16 bit"}, Case{48000, 24, 48000, "1 s  48 kHz  24 bit"},
                          Case{800, 16, 800, "1 s  800 Hz  16 bit"}})
    {
        const juce::TemporaryFile temp (".wav");
        const auto file = writeWav (temp, c.rate, c.bits, c.frames);
        EXPECT_EQ (audioFileFactsText (file), c.facts) << c.rate;
        // Three default records are enough: the check is that the card carries the peaks it was
        // handed, by their count.
        const std::vector<PeakRecord> peaks (3);
        const auto card = fileDragPreview (file, &peaks);
        EXPECT_EQ (card.format, "WAV");
        EXPECT_EQ (card.peaks.size(), 3u);
        EXPECT_TRUE (card.picture.empty());
    }
    const juce::TemporaryFile broken (".mid");
    broken.getFile().replaceWithText ("not a midi file");
    // The format still comes from the extension, while content that cannot be read leaves the
    // facts and the picture empty. An audio file has no picture either; its card shows peaks.
    const auto card = fileDragPreview (broken.getFile(), nullptr);
    EXPECT_EQ (card.format, "MIDI");
    EXPECT_EQ (card.facts, "");
    EXPECT_TRUE (card.picture.empty());
}
