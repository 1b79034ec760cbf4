// The strict MIDI file reader and the MPC sequence summary, on bytes written
// by hand from the file layout, and against python3-mido's reading of files
// that mido itself wrote.

#include "Core/Readers/Mpc/MpcSequenceFile.h"

#include "Support/MpcFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sarnik
{
namespace
{
using namespace test;

// Builds MIDI files byte by byte and checks two layers on them: readStandardMidiFile, which turns
// bytes into tracks of events with absolute times or an error text, and summariseMpcSequence,
// which turns those events into tempo, metre, bars, notes and audio regions. The small builders
// can produce broken files as well as valid ones, because lengths and counts are given separately
// from the content. The summary tests go through the reader first, so a file it refuses fails
// there. One test needs python with mido and is skipped without it.
Bytes header (std::uint16_t format, std::uint16_t tracks, std::uint16_t division, std::uint32_t length = 6)
{
    return {'M', 'T', 'h', 'd', (std::uint8_t) (length >> 24), (std::uint8_t) (length >> 16), (std::uint8_t) (length >> 8),
            (std::uint8_t) length, (std::uint8_t) (format >> 8), (std::uint8_t) format, (std::uint8_t) (tracks >> 8),
            (std::uint8_t) tracks, (std::uint8_t) (division >> 8), (std::uint8_t) division};
}

// Writes the four letters, the size in big-endian order and the body. A declared size replaces the
// real one, so a chunk can claim more than it holds: a body of 4 bytes with 5 declared ends one
// byte past the file.
Bytes chunk (const char* kind, const Bytes& body, std::optional<std::uint32_t> declared = std::nullopt)
{
    const auto size = declared.value_or ((std::uint32_t) body.size());
    Bytes out{(std::uint8_t) kind[0], (std::uint8_t) kind[1], (std::uint8_t) kind[2], (std::uint8_t) kind[3],
              (std::uint8_t) (size >> 24), (std::uint8_t) (size >> 16), (std::uint8_t) (size >> 8), (std::uint8_t) size};
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

/** Sixteen of the longest deltas (4294967280 ticks) under running status, then one more of `last`. */
Bytes longestDeltas (std::uint8_t last)
{
    // The first event states status 0x90 at time 0; the ones added below leave the status out and
    // rely on it.
    Bytes body{0x00, 0x90, 1, 1};
    for (int i = 0; i < 16; ++i)
        body = concat ({body, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 1}});
    return concat ({body, Bytes{last, 1, 1}});
}

// Copies the view into Bytes, because std::span has no operator== that EXPECT_EQ could use.
Bytes bytesOf (std::span<const std::uint8_t> data)
{
    return {data.begin(), data.end()};
}

SmfReadResult read (const Bytes& bytes)
{
    return readStandardMidiFile (bytes.data(), bytes.size());
}

TEST (MpcSequenceFile, theReaderRefusesEveryFaultWithItsText)
{
    const std::string corrupt = "sequence file is corrupt: ";
    const Bytes noteOn{0x00, 0x90, 0x3C, 0x40};
    // A complete header of 14 bytes that declares no tracks. The first cases cut it short or
    // change its magic.
    const auto empty = header (1, 0, 96);
    // 4294967280 + 16 = 4294967296, one more than 32 bits can hold.
    const auto longest = longestDeltas (0x10);
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // Header faults come first, then chunk faults, then faults inside a track, which all share one
    // text. A division with its top bit set, as in 0xE728, means SMPTE time and is refused.
    // Declared tracks must follow one another directly: the XFIH chunk is not skipped, so the
    // second track counts as missing. A meta event ends running status, so data bytes after it
    // have no status to use. A delta may have at most four bytes, and the fifth is an error even
    // though the value would be valid otherwise.
    const Case cases[] = {
        {"13 bytes", Bytes (empty.begin(), empty.end() - 1), "no MThd header"},
        {"another magic", concat ({Bytes{'R', 'I', 'F', 'F'}, Bytes (empty.begin() + 4, empty.end())}), "no MThd header"},
        {"header length 8", concat ({header (1, 0, 96, 8), Bytes{0, 0}}), "no MThd header"},
        {"format 0", header (0, 0, 96), "not type 1"},
        {"format 2", header (2, 0, 96), "not type 1"},
        {"division 0", header (1, 0, 0), "division is not pulses per quarter note"},
        {"SMPTE division", header (1, 0, 0xE728), "division is not pulses per quarter note"},
        {"no track chunk", header (1, 1, 96), "track is missing"},
        {"other chunk first", concat ({header (1, 2, 96), chunk ("MTrk", {}), chunk ("XFIH", {}), chunk ("MTrk", {})}), "track is missing"},
        {"length one past the end", concat ({header (1, 1, 96), chunk ("MTrk", noteOn, 5)}), "track is longer than the file"},
        {"ends after a delta", concat ({header (1, 1, 96), chunk ("MTrk", {0x00})}), "event extends past the end of the track"},
        {"data byte first", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0x3C, 0x40})}), "event extends past the end of the track"},
        {"running status after meta", concat ({header (1, 1, 96), chunk ("MTrk", concat ({metaEvent (0, 0x2F, {}), Bytes{0x00, 0x3C, 0x40}}))}), "event extends past the end of the track"},
        {"one of two data bytes", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0x90, 0x3C})}), "event extends past the end of the track"},
        {"five-byte delta", concat ({header (1, 1, 96), chunk ("MTrk", {0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40})}), "event extends past the end of the track"},
        {"times beyond 32 bits", concat ({header (1, 1, 96), chunk ("MTrk", longest)}), "event extends past the end of the track"},
        {"status F1", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0xF1, 0x00})}), "event extends past the end of the track"},
        {"meta without type", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0xFF})}), "event extends past the end of the track"},
        {"meta data past the chunk", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0xFF, 0x01, 0x05, 'a'})}), "event extends past the end of the track"},
        {"sysex past the chunk", concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0xF0, 0x03, 0x01})}), "event extends past the end of the track"},
    };
    for (const auto& c : cases)
    {
        const auto result = read (c.bytes);
        // A fault leaves no partial contents behind, even when events before it were readable.
        EXPECT_FALSE (result.contents.has_value()) << c.what;
        EXPECT_EQ (result.error, corrupt + c.error) << c.what;
    }
}

TEST (MpcSequenceFile, theReaderTakesWhatTheLayoutAllows)
{
    // Zero declared tracks is a valid file, not a missing track.
    EXPECT_TRUE (read (header (1, 0, 96)).contents->tracks.empty());
    const auto reachesTheLimit = read (concat ({header (1, 1, 96), chunk ("MTrk", longestDeltas (0x0F))}));
    ASSERT_TRUE (reachesTheLimit.contents.has_value());
    // 4294967280 + 15 = 4294967295, the largest time that fits; one tick more is the fault tested
    // above.
    EXPECT_EQ (reachesTheLimit.contents->tracks[0].back().time, 4294967295u);
    // The largest division whose top bit is clear.
    EXPECT_EQ (read (header (1, 0, 0x7FFF)).contents->division, 0x7FFF);

    // Declared one track, three present: the first only; a chunk reaching the file end exactly.
    const auto three = read (concat ({header (1, 1, 96), chunk ("MTrk", {0x00, 0xC0, 0x05}), chunk ("MTrk", {}), chunk ("MTrk", {})}));
    ASSERT_TRUE (three.contents.has_value()) << three.error;
    ASSERT_EQ (three.contents->tracks.size(), 1u);
    // The status byte is kept apart from the data, so the program change holds just its one data
    // byte.
    EXPECT_EQ (bytesOf (three.contents->tracks[0][0].data), (Bytes{0x05}));
    // An empty chunk still gives a track, which keeps track numbers in step with the chunks.
    EXPECT_TRUE (read (concat ({header (1, 1, 96), chunk ("MTrk", {})})).contents->tracks[0].empty());

    // Running status after a channel message, an end of track in the middle, a
    // program change of one data byte, the longest delta, sysex with its F7.
    const auto body = concat ({Bytes{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x41}, metaEvent (0, 0x2F, {}),
                               Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xC1, 0x07}, Bytes{0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7},
                               Bytes{0x00, 0xB2, 0x07, 0x64}});
    const auto result = read (concat ({header (1, 1, 480), chunk ("MTrk", body)}));
    ASSERT_TRUE (result.contents.has_value()) << result.error;
    const auto& events = result.contents->tracks[0];
    // Two notes, end of track, program change, sysex and control change. An end of track is an
    // ordinary event here and does not stop the reading.
    ASSERT_EQ (events.size(), 6u);
    // The event had no status byte of its own; the reader fills in the one it inherited.
    EXPECT_EQ (events[1].status, 0x90);
    EXPECT_EQ (events[1].time, 0x10u);
    EXPECT_EQ (bytesOf (events[1].data), (Bytes{0x3E, 0x41}));
    EXPECT_EQ (events[2].metaType, 0x2F);
    // Times are sums of all deltas so far: 16 + 268435455 = 268435471.
    EXPECT_EQ (events[3].time, 0x10u + 0x0FFFFFFFu);
    EXPECT_EQ (bytesOf (events[3].data), (Bytes{0x07}));
    EXPECT_EQ (events[4].status, 0xF0);
    // The length byte 0x05 is consumed and not part of the data, but the closing F7 is.
    EXPECT_EQ (bytesOf (events[4].data), (Bytes{0x43, 0x10, 0x4C, 0x00, 0xF7}));
    EXPECT_EQ (events[5].status, 0xB2);
}

/** Runs the system's python with mido; empty when it is not there. */
std::optional<std::string> runMido (const std::string& script, const juce::File& folder)
{
    // Prefers the system's own interpreter and falls back to whichever python3 the search path
    // finds.
    const char* const python = juce::File ("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
    juce::ChildProcess probe;
    // Importing mido in a short process of its own tells "not installed", which skips the test,
    // from a failure of the real script, which must fail it. The limit is 20 seconds.
    if (!probe.start (juce::StringArray ({python, "-c", "import mido"})) || !probe.waitForProcessToFinish (20000) ||
        probe.getExitCode() != 0)
        return std::nullopt;
    juce::ChildProcess run;
    juce::StringArray command{python, "-c", script.c_str()};
    // With -c, the argument after the script text becomes sys.argv[1], the folder the script
    // writes to.
    command.add (folder.getFullPathName());
    if (!run.start (command))
        return std::nullopt;
    // Blocks until the script has ended, so the exit code is read afterwards. JUCE collects the
    // error stream too by default, so a Python traceback ends up in the failure message.
    const auto output = run.readAllProcessOutput();
    EXPECT_EQ (run.getExitCode(), 0u) << output;
    return output.toStdString();
}

// Must print exactly as the script does, lower-case pairs without spaces and "-" for no data,
// since the two texts are compared as they are.
std::string hex (std::span<const std::uint8_t> data)
{
    std::string out;
    // Two digits and the terminating zero need three characters.
    char buffer[4];
    for (const auto byte : data)
    {
        std::snprintf (buffer, sizeof (buffer), "%02x", byte);
        out += buffer;
    }
    return out.empty() ? "-" : out;
}

TEST (MpcSequenceFile, eventsEqualMidosReadingOfTheFilesItWrote)
{
    // mido writes the files (running status, metre, tempo, names, sysex, the
    // MPC's own 47 61 events); one more track is written byte by byte with an
    // end of track inside it and a four-byte delta. mido then reads every file
    // and prints tick, status, meta type and data per event.
    const std::string script = R"(import mido, sys, os
d = sys.argv[1]
def build(kind):
    f = mido.MidiFile(type=kind, ticks_per_beat=480)
    a = mido.MidiTrack(); f.tracks.append(a)
    a.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    a.append(mido.MetaMessage('time_signature', numerator=6, denominator=8, time=0))
    a.append(mido.MetaMessage('sequencer_specific', data=(0x47, 0x61, 0x00, 0x00, 0x04, 0x00), time=0))
    b = mido.MidiTrack(); f.tracks.append(b)
    b.append(mido.MetaMessage('track_name', name='Drums', time=0))
    b.append(mido.MetaMessage('sequencer_specific', data=(0x47, 0x61, 0x10, 0x00, 0x01, 0x7f, 0x40, 0x03, 0x4b, 0x69, 0x74), time=0))
    b.append(mido.Message('note_on', note=36, velocity=100, time=0))
    b.append(mido.Message('note_on', note=38, velocity=90, time=120))
    b.append(mido.Message('note_off', note=36, velocity=0, time=240))
    b.append(mido.Message('sysex', data=(0x43, 0x10, 0x4c, 0x00), time=10))
    b.append(mido.Message('control_change', channel=2, control=7, value=100, time=268435455))
    b.append(mido.Message('program_change', program=5, time=1))
    b.append(mido.Message('aftertouch', value=9, time=0))
    b.append(mido.Message('pitchwheel', pitch=100, time=3))
    return f
for kind in (0, 1, 2):
    f = build(kind)
    if kind == 0:
        f.tracks = [mido.merge_tracks(f.tracks)]
    f.save(os.path.join(d, 'type%d.mid' % kind))
raw = bytes([0x00, 0x90, 0x3c, 0x40, 0x60, 0x3e, 0x41, 0x00, 0xff, 0x2f, 0x00, 0x8f, 0xff, 0xff, 0x7f, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00])
with open(os.path.join(d, 'type1.mid'), 'rb') as h:
    data = bytearray(h.read())
data[10:12] = (3).to_bytes(2, 'big')
data += b'MTrk' + len(raw).to_bytes(4, 'big') + raw
with open(os.path.join(d, 'hand.mid'), 'wb') as h:
    h.write(data)
def meta_data(b):
    i = 2
    while b[i] & 0x80:
        i += 1
    return b[i + 1:]
for name in ('type0.mid', 'type1.mid', 'type2.mid', 'hand.mid'):
    f = mido.MidiFile(os.path.join(d, name))
    print('file', name, f.type, f.ticks_per_beat)
    for n, t in enumerate(f.tracks):
        print('track', n)
        tick = 0
        for m in t:
            tick += m.time
            b = m.bytes()
            if m.is_meta:
                print(tick, 'ff', '%02x' % b[1], bytes(meta_data(b)).hex() or '-')
            elif m.type == 'sysex':
                print(tick, 'f0', '00', bytes(b[1:]).hex())
            else:
                print(tick, '%02x' % b[0], '00', bytes(b[1:]).hex() or '-')
)";
    TempFolder temp;
    const auto output = runMido (script, temp.folder);
    // Skipping leaves the test at this point, so the code below can rely on having output.
    if (!output.has_value())
        GTEST_SKIP() << "python3-mido is not installed";

    std::istringstream lines (*output);
    std::string line;
    std::string expected, got, name;
    // Counts the files whose events were compared, so that missing output cannot pass as success.
    int files = 0;
    // Checks the file whose lines have just been collected. It runs when the next "file" line
    // appears and once more after the loop, because nothing follows the last file. An ASSERT
    // inside leaves the lambda, not the test.
    const auto flush = [&]
    {
        // The first "file" line arrives before any name has been stored.
        if (name.empty())
            return;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (temp.folder.getChildFile (name).loadFileAsData (bytes));
        const auto result = readStandardMidiFile (bytes.getData(), bytes.getSize());
        // mido can read types 0 and 2 but this reader must refuse them, so the lines collected for
        // them are dropped without a comparison.
        if (name == "type0.mid" || name == "type2.mid")
            EXPECT_EQ (result.error, "sequence file is corrupt: not type 1") << name;
        else
        {
            ASSERT_TRUE (result.contents.has_value()) << name << ": " << result.error;
            for (std::size_t n = 0; n < result.contents->tracks.size(); ++n)
            {
                got += "track " + std::to_string (n) + "\n";
                for (const auto& e : result.contents->tracks[n])
                {
                    char head[32];
                    // Same columns as the script: tick, status, meta type. The script prints 00
                    // for events that are not meta, so the reader has to leave metaType at 0
                    // there.
                    std::snprintf (head, sizeof (head), "%u %02x %02x ", e.time, e.status, e.metaType);
                    got += head + hex (e.data) + "\n";
                }
            }
            EXPECT_EQ (got, expected) << name;
            ++files;
        }
        // Both texts must start empty for the next file, or its comparison would include this
        // one's events.
        got.clear();
        expected.clear();
    };
    while (std::getline (lines, line))
    {
        if (line.rfind ("file ", 0) == 0)
        {
            flush();
            // Skips the five characters of "file " and takes the name; type and ticks per beat
            // after it are not used.
            std::istringstream words (line.substr (5));
            words >> name;
            continue;
        }
        expected += line + "\n";
    }
    flush();
    // These are type1.mid and hand.mid.
    EXPECT_EQ (files, 2);
}

/** A file of a conductor track and further tracks of raw events. */
MpcSequenceSummary summarise (const std::vector<Bytes>& tracks, std::uint16_t division = 960)
{
    const auto bytes = smfFile (tracks, division);
    const auto result = readStandardMidiFile (bytes.data(), bytes.size());
    EXPECT_TRUE (result.contents.has_value()) << result.error;
    // After a failed read an empty summary is returned, so the caller's checks report differences
    // instead of dereferencing nothing.
    return result.contents.has_value() ? summariseMpcSequence (*result.contents) : MpcSequenceSummary{};
}

// A tempo event holds microseconds per quarter note in three bytes, high byte first: 500000 is 07
// A1 20 and means 60000000 / 500000 = 120 bpm.
Bytes tempo (std::uint32_t micro)
{
    return metaEvent (0, 0x51, {(std::uint8_t) (micro >> 16), (std::uint8_t) (micro >> 8), (std::uint8_t) micro});
}

// Byte 1 is the track number, which gives ids such as midi_3. The program name follows the pair 7F
// 40 and a count byte, and has to reach the end of the event to be found.
Bytes midiHeader (std::uint8_t number, const std::string& program)
{
    Bytes rest{0x00, number, 0x00, 0x7F, 0x40, (std::uint8_t) program.size()};
    rest.insert (rest.end(), program.begin(), program.end());
    return mpcEvent (0, 0x10, rest);
}

TEST (MpcSequenceFile, theConductorGivesTempoMetreAndBars)
{
    struct Case
    {
        const char* what;
        Bytes conductor;
        std::optional<double> tempo;
        std::optional<int> numerator, denominator, bars;
        bool tempoChanges, meterChanges;
    };
    // The three bytes follow kind 0x00; the middle one, b4, holds the number of bars.
    const auto bars = [] (std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) { return mpcEvent (0, 0x00, {b3, b4, b5}); };
    // The first valid tempo and metre stand, and a different one later only sets its flag.
    // 60000000 / 432000 = 138.888 is rounded to 138.89. The metre's denominator is a power of two:
    // 3 means 8, and 7 is refused. For the bars, an event whose first byte is not zero is passed
    // over in favour of the next. One that starts with zero decides the matter, so a bar count of
    // 0 leaves the length unknown even though 8 follows.
    const Case cases[] = {
        {"120 bpm, 4 bars", concat ({tempo (500000), bars (0, 4, 0)}), 120.0, {}, {}, 4, false, false},
        {"rounded to two decimals", tempo (432000), 138.89, {}, {}, {}, false, false},
        {"four tempo bytes ignored", metaEvent (0, 0x51, {0, 7, 0xA1, 0x20}), {}, {}, {}, {}, false, false},
        {"same tempo again", concat ({tempo (500000), tempo (500000)}), 120.0, {}, {}, {}, false, false},
        {"another tempo", concat ({tempo (500000), tempo (600000)}), 120.0, {}, {}, {}, true, false},
        {"6/8", metaEvent (0, 0x58, {6, 3, 24, 8}), {}, 6, 8, {}, false, false},
        {"power 7", metaEvent (0, 0x58, {6, 7}), {}, {}, {}, {}, false, false},
        {"numerator 0", metaEvent (0, 0x58, {0, 2}), {}, {}, {}, {}, false, false},
        {"metre changes", concat ({metaEvent (0, 0x58, {4, 2}), metaEvent (0, 0x58, {3, 2})}), {}, 4, 4, {}, false, true},
        {"bars byte 4 zero, later ignored", concat ({bars (0, 0, 0), bars (0, 8, 0)}), {}, {}, {}, {}, false, false},
        {"bars byte 5 not zero", bars (0, 8, 1), {}, {}, {}, {}, false, false},
        {"byte 3 not zero is passed", concat ({bars (1, 3, 0), bars (0, 8, 0)}), {}, {}, {}, 8, false, false},
    };
    for (const auto& c : cases)
    {
        const auto s = summarise ({c.conductor});
        EXPECT_EQ (s.tempo, c.tempo) << c.what;
        EXPECT_EQ (s.numerator, c.numerator) << c.what;
        EXPECT_EQ (s.denominator, c.denominator) << c.what;
        EXPECT_EQ (s.lengthBars, c.bars) << c.what;
        // lengthUnknown has to be the exact opposite of a present bar count.
        EXPECT_EQ (s.lengthUnknown, !c.bars.has_value()) << c.what;
        EXPECT_EQ (s.tempoChanges, c.tempoChanges) << c.what;
        EXPECT_EQ (s.meterChanges, c.meterChanges) << c.what;
        // The first track is the conductor and is not listed as a track itself.
        EXPECT_TRUE (s.tracks.empty()) << c.what;
    }
    // Contents without even a conductor must give an unknown length rather than a read past the
    // end.
    SmfContents none;
    none.division = 96;
    EXPECT_TRUE (summariseMpcSequence (none).lengthUnknown);

    MpcSequenceSummary sevenEight;
    sevenEight.lengthBars = 4;
    sevenEight.numerator = 7;
    sevenEight.denominator = 8;
    // Beats are quarter notes: 4 bars * 7 * 4 / 8 = 14.
    EXPECT_EQ (mpcSequenceLengthBeats (sevenEight), 14.0);
    // Without a metre there is no length; 4/4 is not assumed.
    sevenEight.numerator.reset();
    EXPECT_FALSE (mpcSequenceLengthBeats (sevenEight).has_value());
}

TEST (MpcSequenceFile, tracksGiveTheirNotesRegionsAndCounts)
{
    const MpcTestNote good{240, 480, 60, 100};
    const auto note = [] (const Bytes& rest) { return mpcEvent (0, 0x11, rest); };
    // The seventeen bytes after the kind of a note event. Byte 1 is the key and byte 2 the
    // velocity. The variants below each change one thing, so each refusal has a single cause.
    Bytes twenty (17, 0);
    twenty[1] = 60;
    twenty[2] = 100;
    twenty[7] = 5;
    // One byte less or one byte more is refused: the length must match exactly.
    const auto shorter = Bytes (twenty.begin(), twenty.end() - 1);
    auto longer = twenty;
    longer.push_back (0);
    auto silent = twenty;
    // Velocity 0 does not count as a note, and neither does key 128, the first above the MIDI
    // range of 0 to 127.
    silent[2] = 0;
    auto key128 = twenty;
    key128[1] = 128;
    auto topBit = twenty;
    topBit[8] = 0x80;

    // The track name ends at its zero byte, so "x" is cut off. One good note stands among five bad
    // ones, and the region does not belong in a MIDI track.
    const auto drums = concat ({metaEvent (0, 0x03, {'D', 'r', 'u', 'm', 's', 0, 'x'}), midiHeader (3, "Kit"),
                                mpcNoteEvent (240, good), note (shorter), note (longer), note (silent), note (key128),
                                note (topBit), mpcRegionEvent (0, {0, "Loop", 960, 0, 100}),
                                Bytes{0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xD0, 0x10},
                                mpcEvent (0, 0x14, {0})});
    // The audio header carries the name after two bytes, up to a zero. Here it is the note that
    // does not belong.
    const auto audio = concat ({mpcEvent (0, 0x13, {0x00, 0x00, 'A', 'u', 'd', 0}), mpcRegionEvent (10, {0, "Loop", 960, 5, 100}),
                                mpcNoteEvent (0, good)});
    // Has a header but neither notes nor regions, so the track is left out of the summary. Its key
    // pressure is counted all the same.
    const auto empty = concat ({midiHeader (4, ""), Bytes{0x00, 0xA0, 0x3C, 0x10}});
    // Its note is read and not counted as unread, because the track remains a MIDI track in spite
    // of the second header.
    const auto both = concat ({midiHeader (5, "P"), mpcEvent (0, 0x13, {0, 0, 'B', 0}), mpcNoteEvent (0, good)});
    const auto s = summarise ({tempo (500000), drums, audio, empty, both});

    // Three of the four tracks after the conductor remain; the indexing below depends on it.
    ASSERT_EQ (s.tracks.size(), 3u);
    const auto& d = s.tracks[0];
    EXPECT_EQ (d.id, "midi_3");
    EXPECT_EQ (d.name, "Drums");
    EXPECT_FALSE (d.isAudio);
    EXPECT_EQ (d.displayName, std::optional<std::string> ("Kit"));
    ASSERT_EQ (d.notes.size(), 1u);
    EXPECT_EQ (d.notes[0].time, 240u);
    EXPECT_EQ (d.notes[0].length, 480u);
    EXPECT_EQ (d.notes[0].key, 60);
    EXPECT_EQ (d.notes[0].velocity, 100);

    const auto& a = s.tracks[1];
    EXPECT_EQ (a.id, "audio_Aud");
    EXPECT_EQ (a.name, "Aud");
    EXPECT_TRUE (a.isAudio);
    ASSERT_EQ (a.audioEvents.size(), 1u);
    // The time comes from the event's delta of 10, not from the 0 given in the region.
    EXPECT_EQ (a.audioEvents[0].time, 10u);
    EXPECT_EQ (a.audioEvents[0].sampleName, "Loop");
    EXPECT_EQ (a.audioEvents[0].lengthTicks, std::optional<std::uint32_t> (960));
    EXPECT_EQ (a.audioEvents[0].sampleStart, std::optional<std::int64_t> (5));
    EXPECT_EQ (a.audioEvents[0].sampleEnd, std::optional<std::int64_t> (100));

    // Both headers: a MIDI track under the later header's id.
    EXPECT_EQ (s.tracks[2].id, "audio_B");
    EXPECT_FALSE (s.tracks[2].isAudio);

    // Five bad notes in the drums, the note of the audio track; the region of the drums.
    EXPECT_EQ (s.unreadNoteCount, 6);
    EXPECT_EQ (s.unreadAudioCount, 1);
    // Note on, note off, channel pressure, kind 0x14; key pressure of the dropped track.
    EXPECT_EQ (s.otherEventCount, 5);
    // Leaves out the channel pressure and the key pressure: 5 - 2 = 3.
    EXPECT_EQ (s.otherEventNoPressureCount, 3);
}

TEST (MpcSequenceFile, headerNamesAndRegionsFollowTheirLayout)
{
    struct Case
    {
        const char* what;
        Bytes header;
        std::optional<std::string> displayName;
    };
    // A name counts only if the last 7F 40 pair's count reaches exactly to the end. In the second
    // case the last pair claims 5 bytes and has 1, and the earlier pair with "A" is not used as a
    // substitute. Names are Windows-1252 in the file and UTF-8 in the result, so E9 becomes C3 A9.
    const Case names[] = {
        {"last pair fits", Bytes{0, 1, 0, 0x7F, 0x40, 2, 'A', 'B'}, "AB"},
        {"last pair does not reach the end", Bytes{0, 1, 0x7F, 0x40, 1, 'A', 0x7F, 0x40, 5, 'B'}, std::nullopt},
        {"count zero", Bytes{0, 1, 0x7F, 0x40, 0}, std::nullopt},
        {"no pair", Bytes{0, 1, 0, 0}, std::nullopt},
        {"Windows-1252 name", Bytes{0, 1, 0x7F, 0x40, 3, 'K', 0xE9, 'y'}, "K\xC3\xA9y"},
    };
    for (const auto& c : names)
    {
        // The note keeps the track in the summary, since a track with a header alone would be
        // dropped.
        const auto s = summarise ({{}, concat ({mpcEvent (0, 0x10, c.header), mpcNoteEvent (0, {0, 10, 1, 1})})});
        ASSERT_EQ (s.tracks.size(), 1u) << c.what;
        EXPECT_EQ (s.tracks[0].displayName, c.displayName) << c.what;
    }

    auto region = mpcRegionEvent (0, {0, "Kick", 100, 1, 2});
    // Skips the delta, FF, the meta type and the length, one byte each, because readMpcAudioEvent
    // expects the event's data alone.
    Bytes data (region.begin() + 4, region.end());
    EXPECT_TRUE (readMpcAudioEvent (data, 7).has_value());
    // With 1 as the last byte the region is still read and keeps its length, but sample start and
    // end are both dropped.
    data.back() = 1;
    const auto open = readMpcAudioEvent (data, 7);
    ASSERT_TRUE (open.has_value());
    EXPECT_EQ (open->lengthTicks, std::optional<std::uint32_t> (100));
    EXPECT_FALSE (open->sampleStart.has_value());
    EXPECT_FALSE (open->sampleEnd.has_value());
    // A single missing byte at the end refuses the whole region.
    EXPECT_FALSE (readMpcAudioEvent (Bytes (data.begin(), data.end() - 1), 0).has_value());
    // The data was accepted above with its last byte at 1, so the zero in byte 14 alone causes
    // this refusal.
    data[14] = 0;
    EXPECT_FALSE (readMpcAudioEvent (data, 0).has_value());
}

} // namespace
} // namespace sarnik
