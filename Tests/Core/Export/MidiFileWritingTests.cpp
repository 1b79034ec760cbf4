// The MIDI files of exports and drags, checked byte for byte: which notes and
// curves go in and in what order, the tempo and time-signature events, the
// three file layouts, the file names, and writes that fail without leaving a
// partial target or a temporary file behind.

#include "Core/Export/MidiFileWriting.h"

#include "Core/Formats/NumberText.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <tuple>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Start and length are in beats, 960 ticks each. The channel counts from 0, so channel 2 shows up
// as status byte 92.
ExportNote note (double start, double length, std::int32_t key = 60, std::int32_t velocity = 100, std::int32_t channel = 0)
{
    ExportNote n;
    n.start = start;
    n.length = length;
    n.key = key;
    n.velocity = velocity;
    n.channel = channel;
    return n;
}

ExportTrack track (std::string name, std::vector<ExportNote> notes, std::vector<ExportCurveEvent> curves = {})
{
    ExportTrack t;
    t.name = std::move (name);
    t.notes = std::move (notes);
    t.curveEvents = std::move (curves);
    return t;
}

// The writers turn down a timeline whose ok is false, so it is set here, and the test for refusals
// clears it again.
ExportTimeline timeline (std::vector<ExportTrack> tracks, double tempo = 120.0, std::int32_t numerator = 4,
                         std::int32_t denominator = 4)
{
    ExportTimeline t;
    t.ok = true;
    t.tempo = tempo;
    t.numerator = numerator;
    t.denominator = denominator;
    t.tracks = std::move (tracks);
    return t;
}

// Two upper-case digits a byte with single spaces between, so the expected bytes can be written as
// plain text.
juce::String hex (const juce::uint8* data, size_t size)
{
    juce::StringArray bytes;
    for (size_t i = 0; i < size; ++i)
        bytes.add (juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toUpperCase());
    return bytes.joinIntoString (" ");
}

// The chunks of a file as text. Chunks read before a fault stay in place, so a test that depends
// on the whole file has to look at wellFormed too.
struct MidiBytes
{
    /** The header chunk's body, as hex. */
    juce::String header;
    /** Each track chunk's body (its events), as hex. */
    juce::StringArray tracks;
    // Becomes true only when the last chunk ends exactly at the end of the file.
    bool wellFormed = false;
};

/** Splits a file into its chunks, checking each length against the bytes that are there. */
MidiBytes readChunks (const juce::File& file)
{
    MidiBytes result;
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return result;
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    size_t pos = 0;
    // A chunk needs 8 bytes for its type and length. Fewer bytes left over end the loop with the
    // position short of the file's size, and the file then counts as malformed.
    while (pos + 8 <= block.getSize())
    {
        const juce::String type (reinterpret_cast<const char*> (data + pos), 4);
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (data + pos + 4);
        // Has to come before the body is read, since a length that is too large would lead past
        // the end of the block.
        if (pos + 8 + length > block.getSize())
            return result;
        const auto body = hex (data + pos + 8, length);
        if (type == "MThd")
            result.header = body;
        else if (type == "MTrk")
            result.tracks.add (body);
        else
            return result;
        pos += 8 + length;
    }
    result.wellFormed = pos == block.getSize();
    return result;
}

// Folders are listed as well as files, so a blocking folder appears among the names. Sorting makes
// the result independent of the file system's order, and a folder that does not exist gives an
// empty list.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}

/** A folder that cannot be deleted or written as a file: it holds a file. */
void blockWith (const juce::File& path)
{
    // Creating the file also creates the folders above it, so the path itself becomes a folder
    // that is not empty. A failed assertion leaves only this helper, not the test that calls it.
    ASSERT_TRUE (path.getChildFile ("keep").create().wasOk());
}

// Gives the events as "tick:bytes", joined in the order of the sequence, so order, time and
// content are compared in one string.
juce::String eventsOf (const ExportTrack& t, int* count = nullptr)
{
    // The builder adds to the counter it is given, so it has to start at 0 for the count to be
    // this track's own.
    int notes = 0;
    const auto sequence = buildMidiFileData (t, notes);
    if (count != nullptr)
        *count = notes;
    juce::StringArray events;
    for (const auto* holder : sequence)
        events.add (juce::String ((int) holder->message.getTimeStamp()) + ":"
                    + hex (holder->message.getRawData(), (size_t) holder->message.getRawDataSize()));
    return events.joinIntoString (" | ");
}

// Format 1, one track, and 0x03C0 = 960 ticks a quarter note.
const char* const header1 = "00 01 00 01 03 C0";
// Each of these events starts with its delta time of 0. The tempo is in microseconds a quarter
// note: 0x07A120 = 500000 is 120 BPM.
const char* const tempo120 = "00 FF 51 03 07 A1 20";
// The denominator is stored as a power of two, 02 for 4. The last two bytes are 24 MIDI clocks a
// metronome click and 8 thirty-second notes a quarter note.
const char* const metre44 = "00 FF 58 04 04 02 18 08";
const char* const endOfTrack = "00 FF 2F 00";
const char* const tempoNotice = "Tempo changes are not written to MIDI files; the starting tempo is used.";
} // namespace

TEST (MidiFileWriting, unusableNotesAreSkippedAndOnlyTakenNotesCounted)
{
    struct Case
    {
        const char* what;
        ExportNote n;
        bool taken;
    };
    auto disabled = note (0, 1);
    disabled.disabled = true;
    // Each limit is tried on both sides, such as key 127 and 128 or velocity 1 and 0. A length of
    // 0.0003 beats is 0.288 ticks and rounds to 0, which would put the note-off on its own
    // note-on. A start of 1e300 does not fit an integer tick, so it has to be refused as a
    // floating-point number.
    const Case cases[] = {
        {"plain", note (0, 1), true},
        {"disabled clip", disabled, false},
        {"start NaN", note (notANumber, 1), false},
        {"length infinite", note (0, infinity), false},
        {"negative start", note (-0.5, 1), false},
        {"length 0", note (0, 0), false},
        {"negative length", note (1, -1), false},
        {"length rounds to no tick", note (0, 0.0003), false},
        {"key 127", note (0, 1, 127), true},
        {"key 128", note (0, 1, 128), false},
        {"key negative", note (0, 1, -1), false},
        {"velocity 0", note (0, 1, 60, 0), false},
        {"velocity 1", note (0, 1, 60, 1), true},
        {"velocity 128", note (0, 1, 60, 128), false},
        {"channel 15", note (0, 1, 60, 100, 15), true},
        {"channel 16", note (0, 1, 60, 100, 16), false},
        {"channel negative", note (0, 1, 60, 100, -1), false},
        {"far past any file", note (1e300, 1), false},
    };
    for (const auto& c : cases)
    {
        // Starting at 5 shows that the builder adds to the count, so a caller can sum up several
        // tracks.
        int count = 5;
        const auto sequence = buildMidiFileData (track ("T", {c.n}), count);
        EXPECT_EQ (count, c.taken ? 6 : 5) << c.what;
        // A note taken is a note-on and a note-off. A note skipped leaves neither.
        EXPECT_EQ (sequence.getNumEvents(), c.taken ? 2 : 0) << c.what;
    }
}

TEST (MidiFileWriting, eventsComeInTickOrderWithNoteOffsFirstAtEqualTicks)
{
    struct Case
    {
        const char* what;
        ExportTrack t;
        const char* events;
        int notes;
    };
    // At tick 1920 the note-off has to come first, or it would silence the note of the same key
    // that starts there. In the second case 0.0006 beats are 0.576 ticks: start and length each
    // round to 1, so the note ends at 2, while rounding the sum of 1.152 would end it at 1. Curve
    // events at equal ticks keep their given order. Status 0xD2 takes one data byte, and a data
    // byte such as 0x87 is cut to 07.
    const Case cases[] = {
        {"a note ending where the next of its key starts",
         track ("T", {note (2, 2, 60, 90), note (0, 2, 60, 80)}),
         "0:90 3C 50 | 1920:80 3C 00 | 1920:90 3C 5A | 3840:80 3C 00", 2},
        {"the end is the sum of the rounded start and length",
         track ("T", {note (0.0006, 0.0006, 61, 100, 2)}), "1:92 3D 64 | 2:82 3D 00", 1},
        {"curve kinds by their high nibble, each on its channel; others skipped",
         track ("T", {}, {{10, 0xE1, 0x10, 0x40}, {10, 0xB0, 7, 100}, {20, 0xD2, 0x33, 0}, {20, 0xA3, 60, 0x20},
                          {20, 0x90, 60, 100}, {20, 0xC0, 5, 0}}),
         "10:E1 10 40 | 10:B0 07 64 | 20:D2 33 | 20:A3 3C 20", 0},
        {"data bytes keep their low seven bits", track ("T", {}, {{0, 0xE0, 0xFF, 0xFF}, {0, 0xB1, 0x87, 0x90}}),
         "0:E0 7F 7F | 0:B1 07 10", 0},
        {"at equal ticks notes go before curves, and a note-off before both",
         track ("T", {note (1, 1, 64)}, {{960, 0xB0, 1, 2}, {1920, 0xB0, 1, 3}}),
         "960:90 40 64 | 960:B0 01 02 | 1920:80 40 00 | 1920:B0 01 03", 1},
        {"curve events of no place in a file are skipped", track ("T", {}, {{-1, 0xB0, 1, 2}, {std::int64_t (1) << 40, 0xB0, 1, 2}}),
         "", 0},
    };
    for (const auto& c : cases)
    {
        int count = 0;
        EXPECT_EQ (eventsOf (c.t, &count), c.events) << c.what;
        EXPECT_EQ (count, c.notes) << c.what;
    }
}

// What already lies at tick 0 stays ahead of the tempo and time signature, so the note-on comes
// first. The note-off follows after 87 40, a variable-length number: 7 * 128 + 64 = 960 ticks, one
// beat.
TEST (MidiFileWriting, aSingleTrackFileCarriesTempoAndTimeSignatureBehindTickZeroEvents)
{
    TempFolder temp;
    const auto result = writeTrackMidiFile (timeline ({track ("Lead", {note (0, 1, 60, 100)})}), 0, temp.folder);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.file, temp.file ("Lead.mid"));
    EXPECT_EQ (result.noteCount, 1);
    EXPECT_TRUE (result.notices.isEmpty());

    const auto bytes = readChunks (result.file);
    ASSERT_TRUE (bytes.wellFormed);
    EXPECT_EQ (bytes.header, header1);
    ASSERT_EQ (bytes.tracks.size(), 1);
    EXPECT_EQ (bytes.tracks[0], juce::String ("00 90 3C 64 ") + tempo120 + " " + metre44 + " 87 40 80 3C 00 " + endOfTrack);
}

TEST (MidiFileWriting, tempoAndTimeSignatureBytes)
{
    struct Case
    {
        double bpm;
        std::int32_t numerator, denominator;
        const char* meta;
        /** The notice of a denominator the file cannot hold; empty when none is due. */
        const char* notice;
        /** The run's notice of a tempo the file cannot hold; empty when none is due. */
        const char* tempoNotice = "";
    };
    // 90 BPM is 60000000 / 90, rounded to 666667 or 0x0A2C2B. A tempo that is zero, negative or
    // not a number gives no tempo event, while the time signature is still written. A denominator
    // goes up to the next power of two, 3 to 4 and 2147483647 to 2 to the 31st, stored as 1F.
    // Three bytes end at 16777215 microseconds, about 3.58 BPM, and the lowest value is 1.
    const Case cases[] = {
        {120.0, 6, 8, "00 FF 51 03 07 A1 20 00 FF 58 04 06 03 18 08", ""},
        {90.0, 7, 3, "00 FF 51 03 0A 2C 2B 00 FF 58 04 07 02 18 08",
         "The time signature 7/3 was written as 7/4, since a MIDI file holds only denominators that are powers of two."},
        {0.0, 3, 4, "00 FF 58 04 03 02 18 08", ""},
        {notANumber, 4, 4, "00 FF 58 04 04 02 18 08", ""},
        {-120.0, 4, 4, "00 FF 58 04 04 02 18 08", ""},
        {120.0, 5, 1, "00 FF 51 03 07 A1 20 00 FF 58 04 05 00 18 08", ""},
        // Slower than three bytes can say: the slowest tempo they hold.
        {1.0, 4, 4, "00 FF 51 03 FF FF FF 00 FF 58 04 04 02 18 08", "",
         "The tempo of 1 BPM lies outside what a MIDI file can hold; 3.58 BPM was written"},
        {1e12, 4, 4, "00 FF 51 03 00 00 01 00 FF 58 04 04 02 18 08", "",
         "The tempo of 1000000000000 BPM lies outside what a MIDI file can hold; 60000000 BPM was written"},
        // The numerator's low byte; a denominator past 2^30 still ends.
        {120.0, 257, 2147483647, "00 FF 51 03 07 A1 20 00 FF 58 04 01 1F 18 08",
         "The time signature 257/2147483647 was written as 257/2147483648, since a MIDI file holds only "
         "denominators that are powers of two."},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        // A curve event at tick 0 gives the track something to write without a note-off behind the
        // tempo and time signature.
        const auto t = timeline ({track ("T", {}, {{0, 0xB0, 7, 1}})}, c.bpm, c.numerator, c.denominator);
        const auto result = writeTrackMidiFile (t, 0, temp.folder);
        ASSERT_EQ (result.error, "") << c.bpm;
        const auto bytes = readChunks (result.file);
        ASSERT_EQ (bytes.tracks.size(), 1);
        EXPECT_EQ (bytes.tracks[0], juce::String ("00 B0 07 01 ") + c.meta + " " + endOfTrack) << c.bpm << " " << c.numerator;
        // The notices of a single track file are expected without the one about the tempo, which
        // the run over all tracks adds below.
        const auto expected = juce::String (c.notice).isEmpty() ? juce::StringArray() : juce::StringArray (c.notice);
        EXPECT_EQ (result.notices, expected) << c.numerator << "/" << c.denominator;
        // A run says it once, however many files it wrote.
        const auto tracks = writeMidiTracks (t, temp.file ("run"), true, {});
        ASSERT_EQ (tracks.error, "");
        // The run's notices come in a fixed order, the denominator ahead of the tempo.
        auto runNotices = expected;
        if (juce::String (c.tempoNotice).isNotEmpty())
            runNotices.add (c.tempoNotice);
        EXPECT_EQ (tracks.notices, runNotices) << c.numerator << "/" << c.denominator << " at " << c.bpm;
    }
}

TEST (MidiFileWriting, readersFindTheTimeSignatureAndItsClocks)
{
    TempFolder temp;
    const auto t = timeline ({track ("T", {note (0, 1, 60, 90, 2), note (1.5, 0.5, 64, 30, 2)})}, 150.0, 6, 8);
    const auto result = writeTrackMidiFile (t, 0, temp.folder);
    ASSERT_EQ (result.error, "");

    // Reads the file with JUCE's own reader, so the check does not rest on bytes worked out by
    // hand alone.
    juce::FileInputStream in (result.file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 960);
    juce::MidiMessageSequence metre;
    midi.findAllTimeSigEvents (metre);
    ASSERT_EQ (metre.getNumEvents(), 1);
    const auto& event = metre.getEventPointer (0)->message;
    int numerator = 0, denominator = 0;
    // The reader turns the stored power of two back into the denominator, 3 into 8.
    event.getTimeSignatureInfo (numerator, denominator);
    EXPECT_EQ (numerator, 6);
    EXPECT_EQ (denominator, 8);
    ASSERT_EQ (event.getMetaEventLength(), 4);
    // The clocks are read from the event's raw data, behind the numerator and the power of two.
    EXPECT_EQ (event.getMetaEventData()[2], 24);
    EXPECT_EQ (event.getMetaEventData()[3], 8);

    // A second, independent reader where the system has it: Debian's python3-mido
    // lives with the system's interpreter, not with one earlier in the path.
    const char* const python = juce::File ("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
    // Tries the import on its own first, so a missing module skips the rest instead of failing it.
    // The checks with JUCE's reader have run by then.
    juce::ChildProcess probe;
    if (! probe.start (juce::StringArray ({python, "-c", "import mido"})) || ! probe.waitForProcessToFinish (20000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    // Prints the type and resolution, then the events of the merged tracks in time order.
    // Note-offs are not printed, so a note-on of velocity 0 in their place would show up as an
    // extra line.
    const char* script = "import mido,sys\n"
                         "f=mido.MidiFile(sys.argv[1])\n"
                         "print(f.type,f.ticks_per_beat)\n"
                         "for m in mido.merge_tracks(f.tracks):\n"
                         " if m.type=='time_signature':print(m.numerator,m.denominator,m.clocks_per_click,m.notated_32nd_notes_per_beat)\n"
                         " if m.type=='set_tempo':print(round(mido.tempo2bpm(m.tempo),3))\n"
                         " if m.type=='note_on':print(m.channel,m.note,m.velocity)\n";
    juce::ChildProcess reader;
    juce::StringArray command {python, "-c", script};
    command.add (result.file.getFullPathName());
    ASSERT_TRUE (reader.start (command));
    const auto output = reader.readAllProcessOutput().trim();
    EXPECT_EQ (reader.getExitCode(), 0u) << output;
    // The first note stands ahead of the tempo and time signature, as all three are at tick 0. The
    // second starts at beat 1.5 and comes last.
    const juce::StringArray expected {"1 960", "2 60 90", "150.0", "6 8 24 8", "2 64 30"};
    EXPECT_EQ (juce::StringArray::fromLines (output), expected)
        << output;
}

namespace
{
// Beat and BPM are text, as the rows hold them. The origin decides the shape of a ramp: in the
// cases below "ableton" is linear in beats and "reaper" linear in time.
TempoChangeRow tempoRow (const char* beat, const char* bpm, const char* form, const char* origin)
{
    TempoChangeRow row;
    row.time = beat;
    row.kind = "tempo";
    row.tempo = bpm;
    row.form = form;
    row.origin = origin;
    return row;
}

// Leaves tempo and form untouched, since a time-signature row has no use for them.
TempoChangeRow metreRow (const char* beat, std::int32_t numerator, std::int32_t denominator)
{
    TempoChangeRow row;
    row.time = beat;
    row.kind = "signature";
    row.numerator = numerator;
    row.denominator = denominator;
    return row;
}

/** The tempo and time-signature events of a file's first track, read back. */
struct ReadCourse
{
    /** Tick and microseconds per quarter note. */
    std::vector<std::pair<double, double>> tempos;
    /** Tick, numerator and denominator. */
    std::vector<std::tuple<double, int, int>> metres;

    /** Seconds at a tick, summed over the file's own tempo events. */
    double secondsAt (double tick) const
    {
        // Until the first tempo event a MIDI file runs at 500000 microseconds a quarter note,
        // which is 120 BPM.
        double seconds = 0.0, from = 0.0, microseconds = 500000.0;
        for (const auto& [at, value] : tempos)
        {
            // An event at the tick itself has no effect on the time up to it.
            if (at >= tick)
                break;
            seconds += (at - from) / 960.0 * microseconds / 1e6;
            from = at;
            microseconds = value;
        }
        return seconds + (tick - from) / 960.0 * microseconds / 1e6;
    }
};

// A file that cannot be opened or parsed gives an empty course, so the callers' checks on the
// number of events fail instead of reading past the end.
ReadCourse courseIn (const juce::File& file)
{
    ReadCourse course;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() < 1)
        return course;
    for (const auto* holder : *midi.getTrack (0))
    {
        const auto& m = holder->message;
        // The reader gives seconds as a floating-point number. Rounding brings back the whole
        // microseconds of the file, so tempos can be compared exactly.
        if (m.isTempoMetaEvent())
            course.tempos.emplace_back (m.getTimeStamp(), std::round (m.getTempoSecondsPerQuarterNote() * 1e6));
        int numerator = 0, denominator = 0;
        if (m.isTimeSignatureMetaEvent())
        {
            m.getTimeSignatureInfo (numerator, denominator);
            course.metres.emplace_back (m.getTimeStamp(), numerator, denominator);
        }
    }
    return course;
}
} // namespace

TEST (MidiFileWriting, theFilesCarryTheTempoCourseWithEveryPositionWithinATickOfItsSeconds)
{
    // The seconds at each beat in closed form: a tempo linear in beats from
    // B to A over L beats reaches beat b after 60 L ln (1 + (A - B) b / (B L)) / (A - B);
    // one linear in time from B to A lasts 120 L / (A + B) seconds and reaches b at
    // t with B t + (A - B) t^2 / (2 T) = 60 b.
    const auto beatLinear = [] (double b, double from, double to, double length)
    { return 60.0 * length * std::log (1.0 + (to - from) * b / (from * length)) / (to - from); };
    // Solves the quadratic for t, with k = (A - B) / T as the change of tempo a second. Like the
    // formula above it divides by the difference of the tempos, so steady stretches are worked out
    // directly in the cases.
    const auto timeLinear = [] (double b, double from, double to, double length)
    {
        // The ramp runs at the mean of its two tempos: 16 beats from 120 to 140 BPM take 120 * 16
        // / 260, about 7.4 seconds.
        const auto total = 120.0 * length / (from + to);
        const auto k = (to - from) / total;
        return (-from + std::sqrt (from * from + 2.0 * k * 60.0 * b)) / k;
    };
    struct Case
    {
        const char* what;
        std::vector<TempoChangeRow> rows;
        std::function<double (double)> seconds;
        // The highest tempo of the course, where a tick is shortest. It sets the tolerance for the
        // whole case.
        double fastest;
        // A lower bound, since the number of steps is left to the writer. A jump needs its two
        // tempos, while a ramp needs at least one more between its ends to count as followed.
        std::size_t fewestTempos;
    };
    // A ramp row runs to the row after it and ends on that row's tempo, so the closing jump does
    // not change the tempo at that point. The beats behind it check that the reached tempo is
    // held.
    const Case cases[] = {
        { "jumps", { tempoRow ("0", "120", "jump", "flstudio"), tempoRow ("8", "90", "jump", "flstudio") },
          [] (double b) { return b <= 8 ? b / 2.0 : 4.0 + (b - 8) * 60.0 / 90.0; }, 120.0, 2 },
        { "a ramp linear in beats, then the tempo it reached",
          { tempoRow ("0", "60", "ramp", "ableton"), tempoRow ("16", "180", "jump", "ableton") },
          [&] (double b) { return b <= 16 ? beatLinear (b, 60, 180, 16) : beatLinear (16, 60, 180, 16) + (b - 16) / 3.0; },
          180.0, 3 },
        { "a ramp linear in time after a jump",
          { tempoRow ("0", "100", "jump", "reaper"), tempoRow ("4", "120", "ramp", "reaper"),
            tempoRow ("20", "140", "jump", "reaper") },
          [&] (double b)
          {
              return b <= 4 ? b * 0.6
                            : 2.4 + (b <= 20 ? timeLinear (b - 4, 120, 140, 16)
                                             : timeLinear (16, 120, 140, 16) + (b - 20) * 60.0 / 140.0);
          },
          140.0, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The starting tempo is taken from the first row, so the timeline and its course agree at
        // beat 0.
        auto t = timeline ({ track ("Bass", { note (0, 1), note (30, 1) }) }, parseNumberText (*c.rows[0].tempo).value());
        // The flag comes with rows here, and no notice is expected. Tests that set it without rows
        // get the notice that tempo changes are not written.
        t.tempoAutomated = true;
        t.tempoChanges = c.rows;
        TempFolder temp;
        const auto written = writeMidiTracks (t, temp.folder, true, {});
        ASSERT_EQ (written.error, "");
        EXPECT_TRUE (written.notices.isEmpty()) << written.notices.joinIntoString ("\n");
        // Goes to a folder of its own, apart from the run's files.
        const auto single = writeTrackMidiFile (t, 0, temp.file ("drag"));
        ASSERT_EQ (single.error, "");
        EXPECT_TRUE (single.notices.isEmpty()) << single.notices.joinIntoString ("\n");
        // The tempo track of the combined file, and the one track of a file of its own.
        for (const auto& file : { temp.file ("MIDI tracks/All MIDI tracks.mid"), single.file })
        {
            SCOPED_TRACE (file.getFileName());
            const auto course = courseIn (file);
            ASSERT_GE (course.tempos.size(), c.fewestTempos);
            EXPECT_EQ (course.tempos.front().first, 0.0);
            // At 120 BPM a tick is about 0.52 ms, at 180 BPM about 0.35 ms.
            const auto tick = 60.0 / (960.0 * c.fastest);
            // Goes past the last row, at beat 20 at the latest, so the steady end is covered. A
            // sixteenth is exact in binary, so the sum of the steps does not drift.
            for (double beat = 0.0; beat <= 32.0; beat += 1.0 / 16.0)
                ASSERT_NEAR (course.secondsAt (beat * 960.0), c.seconds (beat), tick) << "beat " << beat;
        }
    }
}

TEST (MidiFileWriting, theFilesCarryEveryTimeSignatureOfTheCourseAndNameADenominatorTheyRound)
{
    auto t = timeline ({ track ("Bass", { note (0, 1) }) }, 120.0, 4, 4);
    t.metreAutomated = true;
    // Out of order, with rows that cannot be placed.
    t.tempoChanges = { metreRow ("11", 7, 6), metreRow ("8", 3, 4), metreRow ("-1", 5, 4), metreRow ("9", 0, 4) };
    TempFolder temp;
    const auto written = writeMidiTracks (t, temp.folder, true, {});
    ASSERT_EQ (written.error, "");
    const auto single = writeTrackMidiFile (t, 0, temp.file ("drag"));
    ASSERT_EQ (single.error, "");
    // The denominator goes up to the next power of two, 6 to 8. The rows at beat -1 and with a
    // numerator of 0 leave neither an event nor a notice.
    const juce::StringArray rounded (
        "The time signature 7/6 was written as 7/8, since a MIDI file holds only denominators that are powers of two.");
    EXPECT_EQ (written.notices, rounded);
    EXPECT_EQ (single.notices, rounded);
    // The rows come out in order of position: beat 8 at 7680 ticks and beat 11 at 10560, behind
    // the starting 4/4.
    const std::vector<std::tuple<double, int, int>> expected { { 0.0, 4, 4 }, { 7680.0, 3, 4 }, { 10560.0, 7, 8 } };
    for (const auto& file : { temp.file ("MIDI tracks/All MIDI tracks.mid"), single.file })
    {
        const auto course = courseIn (file);
        EXPECT_EQ (course.metres, expected) << file.getFileName();
        // Without tempo rows the starting tempo is the one tempo event, also when the time
        // signature changes.
        ASSERT_EQ (course.tempos.size(), 1u) << file.getFileName();
        EXPECT_EQ (course.tempos[0], std::make_pair (0.0, 500000.0)) << file.getFileName();
    }
}

TEST (MidiFileWriting, writeTrackMidiFileRefusesOrWritesNothingWithReasons)
{
    struct Case
    {
        const char* what;
        ExportTimeline t;
        std::size_t index;
        const char* error;
        bool file;
        int notes;
    };
    auto refused = timeline ({track ("T", {note (0, 1)})});
    refused.ok = false;
    // The first three cases share one error and the index has its own. A track whose notes are all
    // skipped is no error but gives no file, whereas a curve event asks for a file even when its
    // kind is not written, as with status 0x90.
    const Case cases[] = {
        {"timeline refused", refused, 0, "The time signature is missing or invalid", false, 0},
        {"no numerator", timeline ({track ("T", {note (0, 1)})}, 120, 0, 4), 0, "The time signature is missing or invalid", false, 0},
        {"negative denominator", timeline ({track ("T", {note (0, 1)})}, 120, 4, -4), 0,
         "The time signature is missing or invalid", false, 0},
        {"index past the tracks", timeline ({track ("T", {note (0, 1)})}), 1, "The track could not be matched", false, 0},
        {"only skipped notes", timeline ({track ("T", {note (0, 0), note (-1, 1)})}), 0, "", false, 0},
        {"skipped notes and a curve", timeline ({track ("T", {note (0, 0)}, {{0, 0xB0, 1, 1}})}), 0, "", true, 0},
        {"an unusable curve still asks for a file", timeline ({track ("T", {}, {{0, 0x90, 1, 1}})}), 0, "", true, 0},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        // Two levels that do not exist yet, so the test can tell whether a folder was made for
        // nothing.
        const auto folder = temp.file ("tracks/Project");
        const auto result = writeTrackMidiFile (c.t, c.index, folder);
        EXPECT_EQ (result.error, c.error) << c.what;
        EXPECT_EQ (result.file.existsAsFile(), c.file) << c.what;
        EXPECT_EQ (result.noteCount, c.notes) << c.what;
        if (! c.file)
        {
            // The folder may be created only once it is clear that a file will be written.
            EXPECT_FALSE (folder.exists()) << c.what;
        }
    }
}

TEST (MidiFileWriting, aTrackFileIsReplacedOrGetsTheNextFreeNameWhenItCannotBe)
{
    TempFolder temp;
    // The colon becomes an underscore in the file name, and a track without a name is written as
    // "Track".
    auto t = timeline ({track ("Bass: Low", {note (0, 1)}), track ("", {note (0, 2)})});
    // The flag is set but no rows are given, so the file has the starting tempo and a notice says
    // so.
    t.tempoAutomated = true;

    const auto first = writeTrackMidiFile (t, 0, temp.folder);
    ASSERT_EQ (first.error, "");
    EXPECT_EQ (first.file, temp.file ("Bass_ Low.mid"));
    EXPECT_EQ (first.notices, juce::StringArray (tempoNotice));
    EXPECT_EQ (writeTrackMidiFile (t, 1, temp.folder).file, temp.file ("Track.mid"));

    // Key 62 is 3E in the file, which shows that the second write replaced the content under the
    // same name.
    t.tracks[0].notes[0].key = 62;
    const auto second = writeTrackMidiFile (t, 0, temp.folder);
    EXPECT_EQ (second.file, first.file);
    EXPECT_TRUE (readChunks (second.file).tracks[0].startsWith ("00 90 3E 64"));

    // A file of that name that cannot be deleted stays; the track takes the next free name.
    ASSERT_TRUE (first.file.deleteFile());
    // A folder with something in it now has the file's name and cannot be replaced. The writer has
    // to move on to another name instead of failing.
    blockWith (first.file);
    const auto third = writeTrackMidiFile (t, 0, temp.folder);
    ASSERT_EQ (third.error, "");
    EXPECT_EQ (third.file, temp.file ("Bass_ Low2.mid"));
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({"Bass_ Low.mid", "Bass_ Low2.mid", "Track.mid"}));
}

// On POSIX systems JUCE takes a path that starts with a tilde as absolute, so a child file of that
// name would lie outside the folder. The name has to be changed before it is joined to the folder,
// both for single files and for the run.
TEST (MidiFileWriting, aTrackNamedLikeAHomeFolderIsWrittenInsideTheFolder)
{
    TempFolder temp;
    const auto t = timeline ({track ("~sarnik-no-such-user", {note (0, 1)}), track ("~", {note (0, 1)})});
    for (std::size_t i = 0; i < t.tracks.size(); ++i)
    {
        const auto single = writeTrackMidiFile (t, i, temp.folder);
        ASSERT_EQ (single.error, "");
        EXPECT_EQ (single.file.getParentDirectory(), temp.folder) << t.tracks[i].name;
    }
    ASSERT_EQ (writeMidiTracks (t, temp.folder, false, {}).error, "");
    for (const auto& file : temp.file ("MIDI tracks").findChildFiles (juce::File::findFiles, false))
        EXPECT_EQ (file.getParentDirectory(), temp.file ("MIDI tracks"));
    // The count closes the gap the loop leaves: a file written elsewhere would not be found by it
    // and would go unnoticed.
    EXPECT_EQ (temp.file ("MIDI tracks").getNumberOfChildFiles (juce::File::findFiles), 2);
}

// The file is first written beside the target, under its name with ".teil" added, and then moved
// into place. The three calls below fail at no step, at the writing and at the moving.
TEST (MidiFileWriting, aFailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    TempFolder temp;
    const auto t = timeline ({track ("Bass", {note (0, 1)})});
    const auto target = temp.file ("Bass.mid");
    ASSERT_TRUE (target.replaceWithText ("earlier"));

    // A stale temporary file is cleared first.
    ASSERT_TRUE (temp.file ("Bass.mid.teil").replaceWithText ("stale"));
    EXPECT_EQ (saveFileViaTemp (t, target, {std::cref (t.tracks[0])}, false), "");
    EXPECT_EQ (readChunks (target).tracks.size(), 1);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Bass.mid"));

    ASSERT_TRUE (target.replaceWithText ("earlier"));
    // The temporary path is now a folder that cannot be cleared, so the write fails before the
    // target is touched.
    blockWith (temp.file ("Bass.mid.teil"));
    EXPECT_EQ (saveFileViaTemp (t, target, {std::cref (t.tracks[0])}, false), "The MIDI file could not be written");
    EXPECT_EQ (target.loadFileAsString(), "earlier");
    // Has to go before the next step, which needs the temporary file to be written.
    ASSERT_TRUE (temp.file ("Bass.mid.teil").deleteRecursively());

    ASSERT_TRUE (target.deleteFile());
    // Here the temporary file can be written but not moved, as the target is a folder with
    // content. The name left over is that folder's, so the temporary file was removed.
    blockWith (target);
    EXPECT_EQ (saveFileViaTemp (t, target, {std::cref (t.tracks[0])}, false), "The MIDI file could not be published");
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Bass.mid"));

    // A folder that cannot be made: its place is taken by a file.
    ASSERT_TRUE (temp.file ("plain").replaceWithText ("x"));
    EXPECT_EQ (writeTrackMidiFile (t, 0, temp.file ("plain/sub")).error, "The target folder could not be created");
}

// The audio track gets no file. The track with a curve event and no notes does get one, under
// "Track" as it has no name.
TEST (MidiFileWriting, allMidiTracksGetFreeNamesAndOneCombinedFile)
{
    TempFolder temp;
    ExportTrack audio;
    audio.name = "Drums";
    audio.contentType = "audio";
    auto t = timeline ({track ("Bass", {note (0, 1, 40), note (1, 1, 41)}), audio, track ("Bass", {note (2, 1, 43)}),
                        track ("", {}, {{480, 0xB0, 1, 64}})},
                       120, 3, 4);
    t.tempoAutomated = true;

    const auto first = writeMidiTracks (t, temp.folder, true, {});
    ASSERT_EQ (first.error, "");
    // Three track files and the combined one. The notes are counted once, although each of them
    // stands in two files.
    EXPECT_EQ (first.filesWritten, 4);
    EXPECT_EQ (first.notesWritten, 3);
    EXPECT_EQ (first.notices, juce::StringArray (tempoNotice));
    const auto folder = temp.file ("MIDI tracks");
    EXPECT_EQ (namesIn (folder), juce::StringArray ({"All MIDI tracks.mid", "Bass.mid", "Bass2.mid", "Track.mid"}));

    const auto combined = readChunks (folder.getChildFile ("All MIDI tracks.mid"));
    ASSERT_TRUE (combined.wellFormed);
    // Four tracks: one for tempo and time signature, then the three MIDI tracks.
    EXPECT_EQ (combined.header, "00 01 00 04 03 C0");
    ASSERT_EQ (combined.tracks.size(), 4);
    // The combined file keeps tempo and time signature in a track of their own, so the tracks
    // behind it hold notes and curves alone.
    EXPECT_EQ (combined.tracks[0], juce::String (tempo120) + " 00 FF 58 04 03 02 18 08 " + endOfTrack);
    EXPECT_EQ (combined.tracks[1], "00 90 28 64 87 40 80 28 00 00 90 29 64 87 40 80 29 00 " + juce::String (endOfTrack));
    // 8F 00 is 15 * 128 = 1920 ticks, the start at beat 2. In the next track 83 60 is 3 * 128 + 96
    // = 480.
    EXPECT_EQ (combined.tracks[2], "8F 00 90 2B 64 87 40 80 2B 00 " + juce::String (endOfTrack));
    EXPECT_EQ (combined.tracks[3], "83 60 B0 01 40 " + juce::String (endOfTrack));

    const auto single = readChunks (folder.getChildFile ("Bass2.mid"));
    EXPECT_EQ (single.header, header1);
    // In a file of its own the track carries tempo and time signature itself. They come first here
    // because its first note starts later than tick 0.
    EXPECT_EQ (single.tracks[0], juce::String (tempo120) + " 00 FF 58 04 03 02 18 08 8F 00 90 2B 64 87 40 80 2B 00 "
                                     + endOfTrack);

    // Nothing is ever replaced here.
    const auto second = writeMidiTracks (t, temp.folder, true, {});
    ASSERT_EQ (second.error, "");
    // A second run takes the next free number for each name, the combined file included. This
    // differs from the single track file, which replaces the one of its name.
    EXPECT_EQ (namesIn (folder), juce::StringArray ({"All MIDI tracks.mid", "All MIDI tracks2.mid", "Bass.mid", "Bass2.mid",
                                                     "Bass3.mid", "Bass4.mid", "Track.mid", "Track2.mid"}));

    TempFolder takes;
    const auto take = timeline ({track ("Take 1", {note (0, 1)})});
    EXPECT_EQ (writeMidiTracks (take, takes.folder, false, {}).filesWritten, 1);
    EXPECT_EQ (writeMidiTracks (take, takes.folder, false, {}).filesWritten, 1);
    // A name that ends in a digit gets an underscore ahead of the number, as "Take 12" would read
    // as another take.
    EXPECT_EQ (namesIn (takes.file ("MIDI tracks")), juce::StringArray ({"Take 1.mid", "Take 1_2.mid"}));
}

// Tracks are written one after another with the stop query asked ahead of each and once more ahead
// of the combined file. What was written before a stop or a failure stays.
TEST (MidiFileWriting, allMidiTracksStopOrFailWithoutTheFilesThatWouldFollow)
{
    auto t = timeline ({track ("Bass", {note (0, 1)}), track ("Bass", {note (0, 1)}), track ("Keys", {note (0, 1)})});
    t.tempoAutomated = true;
    struct Case
    {
        const char* what;
        int answersBeforeStop; // the should-stop query says stop from this call on; -1 never
        // Puts a folder in the place of the second track's temporary file, so that write fails.
        bool blockSecond;
        int files;
        const char* error;
        juce::StringArray names;
        bool notice;
    };
    // A stop is not an error, and with three tracks the fourth question comes ahead of the
    // combined file. In the failing case the name ending in ".teil" is the blocking folder itself.
    // The notice about the tempo is expected only from a run that reaches its end.
    const Case cases[] = {
        {"stopped before the first track", 0, false, 0, "", {}, false},
        {"stopped after the first track", 1, false, 1, "", {"Bass.mid"}, false},
        {"stopped before the combined file", 3, false, 3, "", {"Bass.mid", "Bass2.mid", "Keys.mid"}, false},
        {"the second file fails", -1, true, 1, "The MIDI file could not be written", {"Bass.mid", "Bass2.mid.teil"}, false},
        {"never stopped", -1, false, 4, "", {"All MIDI tracks.mid", "Bass.mid", "Bass2.mid", "Keys.mid"}, true},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        if (c.blockSecond)
            blockWith (temp.file ("MIDI tracks/Bass2.mid.teil"));
        int asked = 0;
        const auto result = writeMidiTracks (t, temp.folder, true, [&]
        {
            // The call is counted only when a stop is planned. With 1 the first question is
            // answered no and the second yes, so one track is written.
            return c.answersBeforeStop >= 0 && asked++ >= c.answersBeforeStop;
        });
        EXPECT_EQ (result.error, c.error) << c.what;
        EXPECT_EQ (result.filesWritten, c.files) << c.what;
        // The folder is made only after the first question, so a stop at that point leaves nothing
        // behind.
        EXPECT_EQ (temp.file ("MIDI tracks").isDirectory(), c.answersBeforeStop != 0) << c.what;
        EXPECT_EQ (namesIn (temp.file ("MIDI tracks")), c.names) << c.what;
        EXPECT_EQ (result.notices.size(), c.notice ? 1 : 0) << c.what;
    }

    TempFolder temp;
    // The time signature is checked ahead of everything else, so not even the folder is created.
    t.denominator = 0;
    EXPECT_EQ (writeMidiTracks (t, temp.folder, true, {}).error, "The time signature is missing or invalid");
    EXPECT_FALSE (temp.file ("MIDI tracks").exists());
}

TEST (MidiFileWriting, randomTracksReadBackWithEveryTakenNoteAtItsTicks)
{
    // The framework's reader as the oracle: whatever the notes, the file parses and holds exactly the
    // notes taken, each at llround (start * 960) and ending llround (length * 960) later.
    std::mt19937 random (20261227);
    // The fixed seed makes a failure repeatable. Each range reaches past its limits on both sides,
    // so usable and unusable values are mixed.
    std::uniform_real_distribution<double> position (-2.0, 400000.0), length (-0.5, 64.0);
    std::uniform_int_distribution<int> value (-3, 130), channel (-1, 17), pick (0, 9);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        ExportTrack t;
        t.name = "Random";
        std::multiset<std::tuple<std::int64_t, std::int64_t, int, int>> expected;
        for (int i = 0; i < 60; ++i)
        {
            // One start in ten is moved a thousand times further out, to reach ticks beyond what a
            // file can hold. The order in which the arguments draw their numbers is up to the
            // compiler, which does no harm, since the expectation is taken from the finished note.
            auto n = note (pick (random) == 0 ? position (random) * 1000 : position (random), length (random), value (random),
                           value (random), channel (random));
            n.disabled = pick (random) == 0;
            t.notes.push_back (n);
            // Start and length are rounded apart and then added, the same rule as in the table of
            // events above.
            const auto a = std::llround (n.start * 960), b = std::llround (n.length * 960);
            // States the rules for a usable note a second time, independently of the builder. The
            // channel is raised by 1, since JUCE counts channels from 1.
            if (! n.disabled && n.start >= 0 && n.length > 0 && b > 0 && a + b <= maxMidiFileTick && n.key >= 0
                && n.key <= 127 && n.velocity >= 1 && n.velocity <= 127 && n.channel >= 0 && n.channel <= 15)
                expected.insert ({a, a + b, n.key, n.channel + 1});
        }
        TempFolder temp;
        const auto result = writeTrackMidiFile (timeline ({t}), 0, temp.folder);
        ASSERT_EQ (result.error, "");
        EXPECT_EQ (result.noteCount, (int) expected.size());
        // Without a usable note no file is written, so there is nothing to read.
        if (expected.empty())
            continue;
        ASSERT_TRUE (readChunks (result.file).wellFormed);

        juce::FileInputStream in (result.file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        ASSERT_EQ (midi.getNumTracks(), 1);
        auto* track = midi.getTrack (0);
        // Note-ons and note-offs (never a note-on of velocity 0) each at their ticks.
        std::vector<std::tuple<std::int64_t, int, int>> ons;
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            const auto& m = track->getEventPointer (i)->message;
            // A note-on of velocity 0 does not count as one here, as JUCE leaves it out by
            // default.
            if (m.isNoteOn())
                ons.emplace_back ((std::int64_t) m.getTimeStamp(), m.getNoteNumber(), m.getChannel());
        }
        std::multiset<std::tuple<int, int, std::int64_t>> offs;
        // The false keeps a note-on of velocity 0 from passing as a note-off, so such events would
        // leave the count short.
        for (int i = 0; i < track->getNumEvents(); ++i)
            if (const auto& m = track->getEventPointer (i)->message; m.isNoteOff (false))
                offs.insert ({m.getNoteNumber(), m.getChannel(), (std::int64_t) m.getTimeStamp()});
        EXPECT_EQ (ons.size(), expected.size());
        EXPECT_EQ (offs.size(), expected.size());
        // Multisets compare without regard to order but still count duplicates, so two equal notes
        // need two events each.
        std::multiset<std::tuple<std::int64_t, int, int>> expectedOns, expectedOffs, writtenOns, writtenOffs;
        for (const auto& [a, end, key, ch] : expected)
        {
            expectedOns.insert ({a, key, ch});
            expectedOffs.insert ({end, key, ch});
        }
        for (const auto& [tick, key, ch] : ons)
            writtenOns.insert ({tick, key, ch});
        for (const auto& [key, ch, tick] : offs)
            writtenOffs.insert ({tick, key, ch});
        EXPECT_EQ (writtenOns, expectedOns);
        EXPECT_EQ (writtenOffs, expectedOffs);
    }
}

// The preview's notes are in seconds, so the tempo turns them into ticks: at 60 BPM a second is
// 960. Unlike in a track file, the tempo stands ahead of the notes at tick 0, and no time
// signature is written.
TEST (MidiFileWriting, aDragFileHoldsTheTempoAndTheNotesOnChannelOne)
{
    struct Case
    {
        const char* what;
        std::vector<PreviewNote> notes;
        double bpm;
        const char* events;
    };
    // A note of no length is stretched to one tick, or its two events would share a tick. When a
    // key starts again while it sounds, it is ended at that tick, and both note-offs still follow
    // at their own times. The last one, 87 40 3C 00, has no status byte because it repeats the one
    // before. At 64 BPM ticks 0.5 and 1.5 become 1 and 2, so the note lasts one tick.
    const Case cases[] = {
        {"a note of no length lasts one tick", {{1.0, 0.0, 60, 100}}, 60.0,
         "00 FF 51 03 0F 42 40 87 40 90 3C 64 01 80 3C 00 00 FF 2F 00"},
        {"overlapping notes of one key get a note-off ahead of the second",
         {{0.0, 2.0, 60, 100}, {1.0, 2.0, 60, 90}}, 60.0,
         "00 FF 51 03 0F 42 40 00 90 3C 64 87 40 80 3C 00 00 90 3C 5A 87 40 80 3C 00 87 40 3C 00 00 FF 2F 00"},
        // 64 BPM is 1024 ticks a second: the note lies from tick 0.5 to 1.5 exactly.
        {"times round half away from zero", {{1.0 / 2048.0, 1.0 / 1024.0, 64, 1}}, 64.0,
         "00 FF 51 03 0E 4E 1C 01 90 40 01 01 80 40 00 00 FF 2F 00"},
        {"no notes", {}, 120.0, "00 FF 51 03 07 A1 20 00 FF 2F 00"},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto target = temp.file ("drag.mid");
        ASSERT_TRUE (writeDragMidiFile (target, c.notes, c.bpm)) << c.what;
        const auto bytes = readChunks (target);
        EXPECT_EQ (bytes.header, header1) << c.what;
        ASSERT_EQ (bytes.tracks.size(), 1) << c.what;
        EXPECT_EQ (bytes.tracks[0], c.events) << c.what;
        // No temporary file may be left beside the target after a write that succeeds.
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("drag.mid")) << c.what;
    }
}

TEST (MidiFileWriting, aDragFileWithoutUsableTempoLeavesTheTargetAlone)
{
    // None of these tempos gives a usable length for a beat, so the call has to return false
    // before it touches the file from an earlier drag.
    for (const double bpm : {0.0, -60.0, notANumber, infinity})
    {
        TempFolder temp;
        const auto target = temp.file ("drag.mid");
        ASSERT_TRUE (target.replaceWithText ("earlier"));
        EXPECT_FALSE (writeDragMidiFile (target, {{0.0, 1.0, 60, 100}}, bpm)) << bpm;
        EXPECT_EQ (target.loadFileAsString(), "earlier");
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("drag.mid"));
    }
    TempFolder temp;
    // The folder is not created for a drag file, unlike for a track file, so a missing one makes
    // the call fail.
    EXPECT_FALSE (writeDragMidiFile (temp.file ("missing/drag.mid"), {{0.0, 1.0, 60, 100}}, 120.0));
}
