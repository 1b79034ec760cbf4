// Cakewalk .wrk files built from their layout: the header and chunk stream
// failures, the chunks the parser reads and which win, event lists that are
// not complete, and the conversion of streams, segments and copies with
// offsets, key and velocity rules, tempo and meter, and the note cap.

#include "Core/Readers/Retro/CakewalkWrk/WrkBytes.h"
#include "Core/Readers/Retro/CakewalkWrk/WrkConversion.h"
#include "Core/Readers/Retro/CakewalkWrk/WrkImport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

// Callers pass temporaries such as v2.file() and read the result afterwards, so the result must
// not point into the bytes.
WrkParseResult parse (const Bytes& bytes)
{
    return parseWrkFile (bytes.data(), bytes.size());
}

// The smallest song the tests build on: track 1 with one note at tick 0. It carries no chunk 10,
// so the parser assumes a resolution, and no tempo or meter. Being returned by value, it can be
// changed or extended by each test without touching the others.
WrkBytes songWithTrack()
{
    WrkBytes b;
    b.chunk (36, wrkTrack3 (1, "Lead")).chunk (18, wrkStream (1, { wrkNote (0, 60, 100, 120) }));
    return b;
}

// Each case damages one thing in an otherwise built-up file and expects the parse to fail with one
// exact text.
TEST (Wrk, headerAndChunkStreamFailures)
{
    auto v1 = songWithTrack();
    v1.version = 1;
    auto v4 = songWithTrack();
    v4.version = 4;
    auto byte9 = songWithTrack().file();
    // The text CAKEWALK fills bytes 0 to 7, 0x1A is byte 8 and the version is byte 10, so this
    // breaks the zero between them and counts as a bad header, not as an unknown version.
    byte9[9] = 1;
    // The chunk header promises 2 bytes and only 1 follows. The file is written without the end
    // id, because its 0xFF would otherwise supply the second byte.
    auto pastEnd = songWithTrack();
    pastEnd.chunks.push_back (21);
    put32le (pastEnd.chunks, 2);
    pastEnd.chunks.push_back (0);
    // Four zero bytes in chunk 2 are track 0 with a count of 0, so the stream is readable but
    // holds no events and does not make a track.
    WrkBytes sysexOnly;
    sysexOnly.chunk (6, Bytes (3, 0)).chunk (2, Bytes (4, 0));
    // A resolution chunk that says 0 is an error, whereas a file with no such chunk gets an
    // assumed resolution.
    WrkBytes zeroResolution = songWithTrack();
    zeroResolution.chunk (10, wrkResolution (0));

    // The expected errors are the parser's German texts, compared in full. The umlaut is spelled
    // as its two UTF-8 bytes, and the letter s after it ends the hex escape.
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        { "header only", WrkBytes().file (false), "Blockstrom kaputt" },
        { "no end id", songWithTrack().file (false), "Blockstrom kaputt" },
        { "version 1", v1.file(), "Dateiversion unbekannt" },
        { "version 4", v4.file(), "Dateiversion unbekannt" },
        { "byte 9 is 1", byte9, "kein Cakewalk-Kopf" },
        { "a chunk one byte past the end", pastEnd.file (false), "Blockstrom kaputt" },
        { "a bank and an empty stream", sysexOnly.file(), "keine Spuren, nur SysEx" },
        { "resolution 0", zeroResolution.file(), "Aufl\xC3\xB6sung fehlt" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.bytes);
        EXPECT_FALSE (parsed.ok) << c.what;
        EXPECT_EQ (parsed.error, c.error) << c.what;
    }
}

TEST (Wrk, theChunksThatWinAndTheListsThatAreNotComplete)
{
    // A version-2 track with two names, one named by 0xFF bytes.
    WrkBytes v2;
    v2.version = 2;
    // Layout: 16-bit track number 5, a name length and name, a second length and name, then five
    // bytes starting with the channel, where 0xFF means none. The last byte is the flags: 0x06
    // sets mute (2) and loop (4). The two names come out joined by a bar.
    Bytes track1 { 5, 0, 5 };
    putText (track1, "Piano");
    put8 (track1, 4);
    putText (track1, "Left");
    track1.insert (track1.end(), { 0xFF, 0, 0, 0, 0x06 });
    // A name made up of four 0xFF bytes is read as empty. The second name has length 0, and the
    // channel after it is 3.
    Bytes unnamed { 6, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 3, 0, 0, 0, 0 };
    // Both chunk orders are covered: one chunk 4 stands before chunk 15 and another after it, and
    // neither may add to or replace the 9000.
    v2.chunk (1, track1).chunk (1, unnamed).chunk (4, wrkTempos ({ { 0, 120 } })).chunk (15, wrkTempos ({ { 0, 9000 } }))
        .chunk (4, wrkTempos ({ { 0, 60 } }));
    auto parsed = parse (v2.file());
    ASSERT_TRUE (parsed.ok) << parsed.error;
    ASSERT_EQ (parsed.file.tracks.size(), 2u);
    EXPECT_EQ (parsed.file.tracks[0].name, "Piano | Left");
    EXPECT_TRUE (parsed.file.tracks[0].muted);
    EXPECT_TRUE (parsed.file.tracks[0].loop);
    EXPECT_FALSE (parsed.file.tracks[0].channel.has_value());
    EXPECT_EQ (parsed.file.tracks[1].name, "");
    EXPECT_EQ (parsed.file.tracks[1].channel, std::optional<std::uint8_t> (3));
    EXPECT_TRUE (parsed.file.resolutionAssumed);
    ASSERT_EQ (parsed.file.tempos.size(), 1u);
    EXPECT_EQ (parsed.file.tempos[0].tempo, 9000u) << "chunk 15 wins, the later chunk 4 is not read";

    // The old tempo map counts in whole beats; an unreadable chunk 23 still discards chunk 5.
    WrkBytes old = songWithTrack();
    Bytes meter5 { 1, 0 };
    meter5.insert (meter5.end(), { 0, 0, 0, 0, 0, 0, 3, 2, 0, 0, 0, 0 });
    // Three zero bytes in chunk 23 are a count of 0 with one byte left over, which makes the chunk
    // unreadable.
    old.chunk (4, wrkTempos ({ { 0, 120 } })).chunk (5, meter5).chunk (23, Bytes (3, 0));
    parsed = parse (old.file());
    ASSERT_TRUE (parsed.ok);
    // Chunk 4 stores 120 beats per minute, while the parsed value is in hundredths as in chunk 15,
    // hence 12000.
    EXPECT_EQ (parsed.file.tempos[0].tempo, 12000u);
    EXPECT_TRUE (parsed.file.meters.empty());

    // Streams that do not read exactly: one event short, a byte left over, note-off and an unknown kind.
    const auto noteOff = [] { Bytes e; put24le (e, 0); e.insert (e.end(), { 0x80, 60, 0, 0, 0 }); return e; }();
    // Same eight bytes in length as a note, so it is the unknown status 0x01 that spoils the
    // stream, not its size.
    const auto pressure = [] { Bytes e; put24le (e, 0); e.insert (e.end(), { 0x01, 60, 0, 0, 0 }); return e; }();
    auto extra = wrkStream (1, { wrkNote (0, 60, 100, 10) });
    extra.push_back (0);
    WrkBytes broken = songWithTrack();
    // The extra count of 1 announces two events where one follows. The last chunk is a copy whose
    // final field is 1 instead of 0, so it is counted as damaged and yields no copy.
    broken.chunk (18, wrkStream (1, { wrkNote (0, 60, 100, 10) }, 1))
        .chunk (18, extra)
        .chunk (18, wrkStream (1, { wrkNote (0, 60, 100, 10), noteOff }))
        .chunk (18, wrkStream (1, { pressure }))
        .chunk (49, wrkCopy (1, 0, 7, 1));
    parsed = parse (broken.file());
    ASSERT_TRUE (parsed.ok);
    ASSERT_EQ (parsed.file.streams.size(), 5u);
    // Stream 0 is the intact one from songWithTrack, so the check starts at 1. A stream that goes
    // wrong gives up all its notes, even those read before the bad spot.
    for (std::size_t i = 1; i < 5; ++i)
    {
        EXPECT_FALSE (parsed.file.streams[i].complete) << i;
        EXPECT_TRUE (parsed.file.streams[i].notes.empty()) << i;
    }
    // Four streams and one copy.
    EXPECT_EQ (parsed.file.damagedCount, 5);
    EXPECT_TRUE (parsed.file.copies.empty());
}

/** An event of the variable form: time, status, then the given bytes. */
Bytes wrkEvent (unsigned time, unsigned status, const Bytes& rest)
{
    Bytes out;
    put24le (out, time);
    put8 (out, status);
    out.insert (out.end(), rest.begin(), rest.end());
    return out;
}

// Writes the length in little-endian order over four bytes the head already has at the given
// offset, then appends that many filler bytes. With a head of 8 bytes, offset 4 and length 3, the
// event is 11 bytes long. The head must reach at least four bytes past the offset.
Bytes withLength32 (Bytes head, std::size_t at, std::uint32_t length)
{
    head[at] = (std::uint8_t) length;
    head[at + 1] = (std::uint8_t) (length >> 8);
    head[at + 2] = (std::uint8_t) (length >> 16);
    head[at + 3] = (std::uint8_t) (length >> 24);
    head.insert (head.end(), length, 0x55);
    return head;
}

// The only note stands last in the stream, so a wrong length for one of the event forms before it
// would shift the reading position and lose the note or the stream's completeness.
TEST (Wrk, everyChunkAndEventKindIsReadTakenOverOrCounted)
{
    // A named stream (45) of every variable event form, each length as the status says.
    const std::vector<Bytes> events {
        wrkEvent (0, 0xC0, { 5 }),                              // program: 5 bytes
        wrkEvent (0, 0xD0, { 9 }),                              // channel pressure: 5
        wrkEvent (0, 0xE0, { 0, 0x40 }),                        // pitch bend: 6
        wrkEvent (0, 0xA5, { 60, 40 }),                         // poly pressure: 6
        wrkEvent (10, 0xB0, { 7, 90 }),                         // controller: 6
        withLength32 (wrkEvent (20, 2, Bytes (4, 0)), 4, 3),    // 8 + 3
        withLength32 (wrkEvent (30, 3, Bytes (4, 0)), 4, 5),    // lyric: 8 + 5
        withLength32 (wrkEvent (40, 7, Bytes (17, 0)), 4, 2),   // 21 + 2
        withLength32 (wrkEvent (50, 5, Bytes (6, 0)), 6, 1),    // 10 + 1
        wrkEvent (60, 6, Bytes (8, 0)),                         // 12
        [] { auto e = wrkEvent (70, 8, { 2, 0 }); e.insert (e.end(), { 1, 2 }); return e; }(), // 6 + 2
        wrkNote (96, 64, 80, 48, 2),
    };
    // Chunk 45 differs from chunk 18 by the name, with its length byte, between the track number
    // and the 32-bit count.
    Bytes named;
    put16le (named, 4);
    put8 (named, 4);
    putText (named, "Take");
    put32le (named, (std::uint32_t) events.size());
    for (const auto& e : events)
        named.insert (named.end(), e.begin(), e.end());

    // The chunk is a plain run of 16-bit pairs of track and repeat count, with no number of pairs
    // in front. Of (4, 2) and (4, 0) only the first is kept.
    Bytes repeats;
    put16le (repeats, 4);
    put16le (repeats, 2);
    put16le (repeats, 4);
    put16le (repeats, 0); // a zero count is dropped
    // The length byte counts five single-byte characters, including the trailing space, which must
    // survive. The byte 0xE9 comes out as the two UTF-8 bytes C3 A9.
    Bytes software { 5 };
    putText (software, "Pro\xE9 ");

    WrkBytes b;
    b.chunk (36, wrkTrack3 (4, "Strings")).chunk (45, named).chunk (12, repeats).chunk (21, Bytes (4, 0))
        .chunk (6, Bytes (3, 0)).chunk (20, Bytes (3, 0)).chunk (44, Bytes (3, 0)).chunk (74, software)
        .chunk (99, Bytes (7, 0)) // an unknown id is skipped
        .chunk (10, wrkResolution (96));
    const auto parsed = parse (b.file());
    ASSERT_TRUE (parsed.ok) << parsed.error;
    ASSERT_EQ (parsed.file.streams.size(), 1u);
    const auto& stream = parsed.file.streams[0];
    EXPECT_TRUE (stream.complete);
    EXPECT_EQ (stream.track, 4);
    // The first time comes from the program event at tick 0, not from the note at 96: events that
    // are not kept still count towards where the stream starts.
    EXPECT_EQ (stream.firstTime, std::optional<std::uint32_t> (0));
    ASSERT_EQ (stream.notes.size(), 1u);
    EXPECT_EQ (stream.notes[0].time, 96u);
    EXPECT_EQ (stream.notes[0].channel, 2);
    EXPECT_EQ (stream.notes[0].duration, 48);
    EXPECT_EQ (parsed.file.lyricEvents, 1);
    ASSERT_EQ (parsed.file.trackRepeats.size(), 1u);
    EXPECT_EQ (parsed.file.trackRepeats[0].second, 2);
    EXPECT_EQ (parsed.file.markerChunks, 1);
    // Chunks 6, 20 and 44 add up in one counter.
    EXPECT_EQ (parsed.file.sysexChunks, 3);
    EXPECT_EQ (parsed.file.softwareText, "Pro\xC3\xA9 ");
    EXPECT_EQ (parsed.file.damagedCount, 0);

    const auto converted = convertWrkFile (parsed.file);
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ (attr (*path (*converted.document, { "Application" }), "version"), "Pro\xC3\xA9 ");
    const auto notes = all (*converted.document, "Note");
    ASSERT_EQ (notes.size(), 1u);
    // At 96 ticks per beat the note at tick 96 starts at beat 1, and its 48 ticks last half a
    // beat.
    EXPECT_EQ (attr (*notes[0], "time"), "1");
    EXPECT_EQ (attr (*notes[0], "duration"), "0.5");
    EXPECT_EQ (attr (*notes[0], "channel"), "2");
    const auto found = counts (converted.findings);
    EXPECT_EQ (found.at ("wrk_wiederholung_nicht_angewendet"), 1);
    EXPECT_EQ (found.at ("wrk_marker_nicht_uebernommen"), 1);
    EXPECT_EQ (found.at ("wrk_liedtexte_nicht_uebernommen"), 1);
    EXPECT_EQ (found.at ("wrk_sysex_nicht_uebernommen"), 3);

    // Version 2: a track chunk 1 and a fixed-form stream (2) of 8-byte events, any status.
    WrkBytes v2;
    v2.version = 2;
    Bytes track1 { 3, 0, 4 };
    putText (track1, "Bass");
    put8 (track1, 0);
    track1.insert (track1.end(), { 0x01, 0, 0, 0, 0 });
    Bytes fixed;
    put16le (fixed, 3);
    put16le (fixed, 2);
    // Two padding bytes bring the controller to the 8 bytes of the fixed form. The variable form
    // would take 6, so reading this chunk by status would misplace the note behind it.
    const auto controller = [] { Bytes e; put24le (e, 0); e.insert (e.end(), { 0xB0, 7, 100, 0, 0 }); return e; }();
    fixed.insert (fixed.end(), controller.begin(), controller.end());
    const auto note = wrkNote (120, 40, 100, 60, 9);
    fixed.insert (fixed.end(), note.begin(), note.end());
    v2.chunk (1, track1).chunk (2, fixed).chunk (36, wrkTrack3 (8, "Ignored in version 2"));
    const auto old = parse (v2.file());
    ASSERT_TRUE (old.ok) << old.error;
    // Chunk 36 is passed over in a version 2 file, leaving the track from chunk 1 alone.
    ASSERT_EQ (old.file.tracks.size(), 1u);
    EXPECT_EQ (old.file.tracks[0].name, "Bass");
    EXPECT_EQ (old.file.tracks[0].channel, std::optional<std::uint8_t> (1));
    ASSERT_EQ (old.file.streams.size(), 1u);
    EXPECT_TRUE (old.file.streams[0].complete);
    ASSERT_EQ (old.file.streams[0].notes.size(), 1u);
    EXPECT_EQ (old.file.streams[0].notes[0].key, 40);
    const auto oldConverted = convertWrkFile (old.file);
    const auto oldNotes = all (*oldConverted.document, "Note");
    ASSERT_EQ (oldNotes.size(), 1u);
    EXPECT_EQ (attr (*oldNotes[0], "channel"), "1") << "the track's channel replaces the note's";
}

TEST (Wrk, version3FilesKeepTheOlderTrackAndStreamChunks)
{
    // Version 3 files of the programs before the newer track chunk hold chunk-1 tracks
    // with fixed-form (2) or variable-form (18) streams.
    const auto pressure = [] { Bytes e; put24le (e, 5); e.insert (e.end(), { 0xA0, 60, 30 }); return e; }();
    // Padded to 8 bytes for the fixed-form stream, while the pressure event above has the 6 bytes
    // its status calls for in the variable form.
    const auto program = [] { Bytes e; put24le (e, 0); e.insert (e.end(), { 0xC0, 5, 0, 0, 0 }); return e; }();
    WrkBytes b;
    // Bass gets channel 2, a key offset of 12 and flag 2, which shows up as a Mute element. Keys
    // has no channel, so its notes keep their own channel 4.
    b.chunk (1, wrkTrack1 (1, "Bass", 2, 12, 2))
        .chunk (2, wrkFixedStream (1, { program, wrkNote (120, 40, 100, 60) }))
        .chunk (1, wrkTrack1 (2, "Keys", -1, 0, 0))
        .chunk (18, wrkStream (2, { wrkNote (0, 60, 90, 240, 4), pressure, wrkNote (240, 64, 90, 240, 4) }))
        .chunk (10, wrkResolution (120));
    const auto parsed = parse (b.file());
    ASSERT_TRUE (parsed.ok) << parsed.error;
    ASSERT_EQ (parsed.file.tracks.size(), 2u);
    ASSERT_EQ (parsed.file.streams.size(), 2u);
    EXPECT_TRUE (parsed.file.streams[0].complete);
    EXPECT_TRUE (parsed.file.streams[1].complete) << "poly pressure takes six bytes";
    EXPECT_EQ (parsed.file.damagedCount, 0);

    const auto converted = convertWrkFile (parsed.file);
    const auto tracks = all (*converted.document, "Track");
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (attr (*tracks[0], "name"), "Bass");
    EXPECT_NE (path (*tracks[0], { "Channel", "Mute" }), nullptr);
    EXPECT_EQ (attr (*tracks[1], "name"), "Keys");
    const auto notes = all (*converted.document, "Note");
    ASSERT_EQ (notes.size(), 3u);
    // Key 40 plus the offset of 12.
    EXPECT_EQ (attr (*notes[0], "key"), "52") << "the track's key offset";
    EXPECT_EQ (attr (*notes[0], "channel"), "2");
    // Tick 240 at 120 ticks per beat.
    EXPECT_EQ (attr (*notes[2], "time"), "2");
    EXPECT_EQ (attr (*notes[2], "channel"), "4");
}

// The check is EXPECT because ASSERT needs a function that returns nothing. After a failed parse
// the conversion therefore still runs on whatever was read.
WrkConversion convert (const WrkBytes& bytes)
{
    const auto parsed = parse (bytes.file());
    EXPECT_TRUE (parsed.ok) << parsed.error;
    return convertWrkFile (parsed.file);
}

// Track records arrive as 5 and then 2, and their streams are interleaved, so the test shows that
// output tracks are ordered by number while clips keep file order within a track. Track 7 has
// notes but no record and comes last without a name.
TEST (Wrk, streamsSegmentsAndCopiesBecomeClipsOnTheirTracks)
{
    WrkBytes b;
    b.chunk (36, wrkTrack3 (5, "Five")).chunk (36, wrkTrack3 (2, "Two", 9))
        .chunk (18, wrkStream (5, { wrkController (100), wrkNote (480, 60, 100, 120, 3) }))
        .chunk (18, wrkStream (2, { wrkNote (0, 62, 127, 0) }))
        .chunk (18, wrkStream (5, { wrkNote (960, 64, 100, 120) }))
        .chunk (18, wrkStream (7, { wrkNote (0, 65, 100, 120), wrkNote (10, 66, 100, 120) }))
        .chunk (49, wrkSegment (2, 960, 42, { wrkNote (1000, 67, 100, 10), wrkNote (900, 68, 100, 10) }))
        .chunk (49, wrkCopy (2, 1920, 42))
        .chunk (49, wrkCopy (2, 0, 43))
        .chunk (10, wrkResolution (480));
    const auto converted = convert (b);
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (attr (*tracks[0], "id"), "wrk_track_0");
    EXPECT_EQ (attr (*tracks[0], "name"), "Two");
    EXPECT_EQ (attr (*tracks[1], "name"), "Five");
    EXPECT_FALSE (hasAttr (*tracks[2], "name")) << "track 7 has no record";
    const auto lanes = all (project, "Clips");
    ASSERT_EQ (lanes.size(), 3u);
    // Track 2: its stream, the segment (one note before its start left out) and the copy at 1920.
    const auto two = all (*lanes[0], "Clip");
    ASSERT_EQ (two.size(), 3u);
    EXPECT_EQ (attr (*all (*two[0], "Note")[0], "channel"), "9") << "the track's channel";
    // Tick 1920 at 480 ticks per beat.
    EXPECT_EQ (attr (*two[2], "time"), "4");
    // Note times are relative to the segment start: 1000 minus 960 gives 40 ticks, and the copy
    // keeps that distance at its own place. The note at 900 lies before the start and is absent.
    EXPECT_EQ (noteTexts (*two[2]),
               (std::vector<std::string> { retroNumberText (40.0 / 480) + "/" + retroNumberText (10.0 / 480) + "/67" }));
    // Track 5: two clips in file order; the first starts at its controller, 380 ticks before its note.
    const auto five = all (*lanes[1], "Clip");
    ASSERT_EQ (five.size(), 2u);
    EXPECT_EQ (attr (*five[0], "time"), retroNumberText (100.0 / 480));
    EXPECT_EQ (attr (*all (*five[0], "Note")[0], "time"), retroNumberText (380.0 / 480));
    EXPECT_EQ (attr (*all (*five[0], "Note")[0], "channel"), "3");

    const auto findings = counts (converted.findings);
    // Counted by notes, not streams: the one stream for track 7 holds two.
    EXPECT_EQ (findings.at ("wrk_strom_ohne_spur"), 2);
    EXPECT_EQ (findings.at ("wrk_kopie_ohne_abschnitt"), 1);
    EXPECT_EQ (findings.at ("wrk_bloecke_unlesbar"), 2);
    // The note of duration 0 on track 2 is reported but kept, as the first clip of that track
    // shows.
    EXPECT_EQ (findings.at ("wrk_dauer_null"), 1);
    EXPECT_EQ (findings.at ("wrk_tempo_unbekannt"), 1);
    EXPECT_EQ (findings.at ("wrk_taktart_unbekannt"), 1);
    EXPECT_EQ (findings.count ("wrk_aufloesung_angenommen"), 0u);
}

TEST (Wrk, offsetsKeysAndVelocities)
{
    // Converts a single note at tick 0 on a track with the given offsets, so each case below
    // changes only the numbers that matter.
    const auto one = [] (int keyOffset, int velocityOffset, unsigned key, unsigned velocity)
    {
        WrkBytes b;
        b.chunk (36, wrkTrack3 (1, "T", -1, keyOffset, velocityOffset)).chunk (18, wrkStream (1, { wrkNote (0, key, velocity, 120) }));
        return convert (b);
    };
    // The offset lifts 127 to 128, outside the MIDI range, and the note is dropped.
    const auto keyOut = one (1, 0, 127, 100);
    EXPECT_TRUE (all (*keyOut.document, "Note").empty());
    EXPECT_EQ (counts (keyOut.findings).at ("wrk_ton_ausserhalb"), 1);
    // A stored key that is already too high is handled differently: 130 is cut to 127 and the note
    // stays.
    const auto clipped = one (0, 0, 130, 100);
    EXPECT_EQ (attr (*all (*clipped.document, "Note")[0], "key"), "127");
    EXPECT_EQ (counts (clipped.findings).at ("wrk_werte_gekuerzt"), 1);
    // 100 plus 50 is 150, which is capped to full velocity, written as 1. Everything sits in one
    // expression because the temporary conversion owns the document and lives only until its end.
    EXPECT_EQ (attr (*all (*one (0, 50, 60, 100).document, "Note")[0], "vel"), "1");
    // 100 minus 100 leaves velocity 0, and the note is dropped rather than written as silent.
    const auto silent = one (0, -100, 60, 100);
    EXPECT_EQ (counts (silent.findings).at ("wrk_anschlag_null"), 1);
    EXPECT_TRUE (all (*silent.document, "Track").empty()) << "a track whose every note is dropped is no track";
    EXPECT_EQ (path (*silent.document, { "Arrangement" }), nullptr);
    EXPECT_NE (path (*silent.document, { "Structure" }), nullptr);

    // Offsets: -480 drops a note at 240 and moves one at 960 to 480; two offsets for one track are none.
    WrkBytes b;
    Bytes offsets;
    put16le (offsets, 1);
    // The offset is signed but written through an unsigned helper, so the cast keeps its two's
    // complement bits.
    put32le (offsets, (std::uint32_t) -480);
    b.chunk (36, wrkTrack3 (1, "T")).chunk (27, offsets).chunk (18, wrkStream (1, { wrkNote (240, 60, 100, 10), wrkNote (960, 62, 100, 10) }))
        .chunk (10, wrkResolution (480));
    const auto shifted = convert (b);
    EXPECT_EQ (counts (shifted.findings).at ("wrk_zeitversatz_vor_anfang"), 1);
    const auto clip = all (*shifted.document, "Clip")[0];
    EXPECT_EQ (attr (*clip, "time"), "0");
    // The clip starts at 0 and the remaining note sits one beat into it: 960 minus 480 is 480
    // ticks.
    EXPECT_EQ (noteTexts (*clip), (std::vector<std::string> { retroNumberText (1.0) + "/" + retroNumberText (10.0 / 480) + "/62" }));

    WrkBytes conflict;
    // Chunk 9 holds 16-bit pairs of track and offset. Both name track 1, with 480 and 960, so
    // neither is applied and the contradiction counts as one unreadable chunk.
    Bytes two;
    put16le (two, 1);
    put16le (two, 480);
    put16le (two, 1);
    put16le (two, 960);
    conflict.chunk (36, wrkTrack3 (1, "T")).chunk (9, two).chunk (18, wrkStream (1, { wrkNote (0, 60, 100, 10) }));
    const auto offsetless = convert (conflict);
    EXPECT_EQ (attr (*all (*offsetless.document, "Clip")[0], "time"), "0");
    EXPECT_EQ (counts (offsetless.findings).at ("wrk_bloecke_unlesbar"), 1);
}

TEST (Wrk, theFirstTempoAndMeterGoIntoTheTransport)
{
    WrkBytes b = songWithTrack();
    // Tempo is in hundredths, so 12000 gives 120. The meter's second number is a power of two: 6
    // and 3 mean 6/8. The change to 9000 calls for tempo automation, while a single meter needs
    // none.
    b.chunk (15, wrkTempos ({ { 0, 12000 }, { 480, 12000 }, { 960, 9000 } })).chunk (23, wrkMeters ({ { 6, 3 } }));
    const auto converted = convert (b);
    const auto& project = *converted.document;
    EXPECT_EQ (attr (*path (project, { "Transport", "Tempo" }), "value"), "120");
    EXPECT_EQ (attr (*path (project, { "Transport", "TimeSignature" }), "numerator"), "6");
    EXPECT_EQ (attr (*path (project, { "Transport", "TimeSignature" }), "denominator"), "8");
    EXPECT_NE (path (project, { "Arrangement", "TempoAutomation" }), nullptr);
    EXPECT_EQ (path (project, { "Arrangement", "TimeSignatureAutomation" }), nullptr);
    EXPECT_EQ (counts (converted.findings).at ("wrk_aufloesung_angenommen"), 1);

    WrkBytes unusable = songWithTrack();
    // The first tempo is 0, and the usable 12000 at tick 480 does not take its place in the
    // transport. The meter exponent 7 would mean a denominator of 128 and is not accepted.
    unusable.chunk (15, wrkTempos ({ { 0, 0 }, { 480, 12000 } })).chunk (23, wrkMeters ({ { 4, 7 } }));
    const auto unknown = convert (unusable);
    EXPECT_EQ (path (*unknown.document, { "Transport", "Tempo" }), nullptr);
    EXPECT_EQ (path (*unknown.document, { "Transport", "TimeSignature" }), nullptr);
    EXPECT_EQ (counts (unknown.findings).at ("wrk_tempo_unbekannt"), 1);
    EXPECT_EQ (counts (unknown.findings).at ("wrk_taktart_unbekannt"), 1);
}

// Copies hold only a reference, so a small file can expand into a huge document; the cap has to
// apply to expanded notes, not to those stored.
TEST (Wrk, copiesOfOneSegmentAreCappedWithAFinding)
{
    // 2,000 notes in one segment and 500 copies of it: a million notes from 30 KB.
    std::vector<Bytes> notes;
    for (unsigned i = 0; i < 2000; ++i)
        notes.push_back (wrkNote (i * 10, 60, 100, 10));
    WrkBytes b;
    b.chunk (36, wrkTrack3 (1, "T")).chunk (49, wrkSegment (1, 0, 1, notes));
    // The segment spans 2000 times 10, or 20000 ticks, so each copy starts exactly where the one
    // before it ends.
    for (unsigned i = 0; i < 500; ++i)
        b.chunk (49, wrkCopy (1, 20000 * (i + 1), 1));
    const auto converted = convert (b);
    EXPECT_EQ ((std::int64_t) all (*converted.document, "Note").size(), retroNoteCap);
    // The segment and its 500 copies make 501 times 2000, or 1,002,000 notes. The finding carries
    // the number left out, so kept and dropped notes add up to the total.
    EXPECT_EQ (counts (converted.findings).at ("wrk_noten_gekappt"), 501 * 2000 - retroNoteCap);
}

TEST (Wrk, theImportTestsTheHeaderFirst)
{
    test::TempFolder folder;
    const auto file = folder.file ("song.wrk");
    auto bytes = songWithTrack().file();
    // Asserted so that a failed write ends the test instead of looking like an import error.
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importWrkFile (result, file, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.sourceFormat, "sonar");
    EXPECT_EQ (result.project.tracks.size(), 1u);

    // Byte 8 is the 0x1A after the text CAKEWALK.
    bytes[8] = 0;
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    importWrkFile (result, file, nullptr, nullptr, {}, nullptr);
    // The importer puts its own prefix before the parser's header text.
    EXPECT_EQ (result.error, "Cakewalk-.wrk-Datei nicht lesbar: kein Cakewalk-Kopf");
    // Byte 8 is restored first, so the next import meets a header wrong in byte 9 alone.
    bytes[8] = 0x1A;
    bytes[9] = 1;
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    importWrkFile (result, file, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ (result.error, "Cakewalk-.wrk-Datei nicht lesbar: kein Cakewalk-Kopf");
}

} // namespace
} // namespace sarnik
