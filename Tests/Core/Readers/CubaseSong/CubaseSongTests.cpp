// Old Cubase songs built from the file layout: an Atari song with tracks,
// parts of short-form events, a ghost part, the master track and the tempo
// record; a Windows song of 96-byte records; their conversion with the
// velocity, transpose and delay rules; arrangement files of both forms; and
// the refusals of files that are no songs, through the import.

#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/CubaseSong/CubaseSongConversion.h"
#include "Core/Readers/CubaseSong/CubaseSongFiles.h"
#include "Core/Readers/CubaseSong/CubaseSongImport.h"
#include "Core/Readers/FlStudio/FlNodeText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sarnik
{
namespace
{
using fltest::nodeText;
using namespace songtest;

CubaseSongResult parseSong (const Bytes& bytes)
{
    return parseCubaseSongFile (bytes.data(), bytes.size());
}

TEST (CubaseSongFile, anAtariSongWithItsTracksPartsGhostsAndMasterTrack)
{
    BlockWriter writer;
    writer.track (1, "Piano");
    writer.track (2, "Bass");
    // Only the first of the three notes is usable. The second has velocity 0 and the third length
    // 0, which gives the two rejected notes below. Identity 7 is what the ghost part refers to.
    SongPart intro { 1, 0, 768, { { 0, 60, 100, 192 }, { 192, 62, 0, 96 }, { 384, 64, 90, 0 } }, 7 };
    intro.name = "Intro";
    writer.part (intro);
    // The ghost has no events of its own and shares identity 7 with the intro, so it has to come
    // back with the intro's notes at its own start, 768.
    writer.part ({ 1, 768, 768, {}, 7, true });
    writer.part ({ 9, 0, 192, { { 0, 40, 100, 10 } } });
    // Tempos are in thousandths of a bpm, so 120000 is 120. The signature packs its two numbers
    // into two bytes, 0x0304 for 3/4. The third entry changes the tempo at tick 768.
    const auto bytes = songFile (true, writer.block ({ { 0, 1, 120000 }, { 0, 2, 0x0304 }, { 768, 1, 90000 } }), 120000);
    const auto result = parseSong (bytes);
    // Has to stop the test on failure, because the next line dereferences the optional song.
    ASSERT_EQ (result.error, "");
    const auto& song = *result.song;
    EXPECT_EQ (song.ticksPerQuarter, 192u);
    EXPECT_EQ (song.form, 70);
    EXPECT_EQ (song.tempoRecordMasterOn, true);
    EXPECT_EQ (song.tempoRecordValue, 120000u);
    ASSERT_EQ (song.arrangements.size(), 1u);
    const auto& arrangement = song.arrangements[0];
    ASSERT_EQ (arrangement.tracks.size(), 2u);
    EXPECT_EQ (arrangement.tracks[0].name, "Piano");
    EXPECT_EQ (arrangement.tracks[1].name, "Bass");
    // The part on the missing track still counts among the three here. It is left out later, in
    // the conversion.
    ASSERT_EQ (arrangement.parts.size(), 3u);
    EXPECT_EQ (arrangement.parts[0].name, "Intro");
    ASSERT_EQ (arrangement.parts[0].notes->size(), 1u);
    EXPECT_EQ (song.rejectedNotes, 2);
    EXPECT_TRUE (arrangement.parts[1].eventsRead);
    // Compares the pointers, not the notes: the ghost shares the list of its original and does not
    // hold an equal copy.
    EXPECT_EQ (arrangement.parts[1].notes.get(), arrangement.parts[0].notes.get());
    // The part on track 9, which does not exist.
    EXPECT_EQ (song.unreadableParts, 1);
    EXPECT_EQ (arrangement.masterEntries.size(), 3u);

    const auto conversion = convertCubaseSong (song);
    const auto& document = *conversion.document;
    EXPECT_EQ (nodeText (*findChild (document, "Transport")),
               "Transport[Tempo(unit=bpm,value=120) TimeSignature(numerator=3,denominator=4)]");
    // Bass has no parts and does not appear in the structure.
    EXPECT_EQ (nodeText (*findChild (document, "Structure")),
               "Structure[Track(id=cubase_song_track_0_0,contentType=notes,name=Piano)]");
    // At 192 ticks per quarter the intro's 768 ticks are 4 quarters, and the ghost starts at 4.
    // Velocity 100 becomes 100/127 = 0.787. The ghost clip has no name because its plan has none;
    // only the notes are shared.
    EXPECT_EQ (nodeText (*findChild (document, "Arrangement")),
               "Arrangement[Lanes[Clips(track=cubase_song_track_0_0)[Clip(time=0,duration=4,name=Intro)[Notes["
               "Note(time=0,duration=1,key=60,vel=0.7874015748031497,channel=0)]] Clip(time=4,duration=4)[Notes["
               "Note(time=0,duration=1,key=60,vel=0.7874015748031497,channel=0)]]]] TempoAutomation]");
}

TEST (CubaseSongConversion, velocityTransposeAndDelayRules)
{
    const auto convert = [] (SongPart part)
    {
        // The part is a copy, so the caller's plan can be changed and converted again. The track
        // is forced to 1 to match the one track written.
        part.track = 1;
        BlockWriter writer;
        writer.track (1, "T");
        writer.part (part);
        const auto result = parseSong (songFile (true, writer.block ({ { 0, 1, 120000 } }), 120000));
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a lambda that returns one.
        EXPECT_EQ (result.error, "");
        return result.song ? convertCubaseSong (*result.song) : ConversionResult();
    };
    const auto noteOf = [] (const ConversionResult& conversion)
    {
        const auto* lanes = findElement (*conversion.document, "Notes");
        return lanes == nullptr || lanes->children.empty() ? std::string ("none") : nodeText (lanes->children[0]);
    };
    const auto count = [] (const ConversionResult& conversion, const std::string& code)
    {
        // Gives the count of the first finding with this code, and 0 if the conversion reported
        // none.
        for (const auto& finding : conversion.findings)
            if (finding.code == code)
                return *finding.count;
        return (std::int64_t) 0;
    };
    SongPart compressed { 1, 0, 192, { { 0, 60, 100, 96 } } };
    compressed.compression = 7;
    compressed.velocityShift = -20;
    // 0.8425 is 107/127, and 107 is 127 - 20. This fits compression raising velocity 100 to the
    // ceiling of 127 first, with the shift of -20 applied after it.
    EXPECT_EQ (noteOf (convert (compressed)), "Note(time=0,duration=0.5,key=60,vel=0.84251968503937,channel=0)");
    SongPart dropped { 1, 0, 192, { { 0, 60, 10, 96 } } };
    dropped.velocityShift = -10;
    // The boundary lies at exactly 0: 10 - 10 = 0 is reported in a finding, while 10 - 11 = -1
    // below still gives a note, raised to velocity 1 (1/127 = 0.00787).
    EXPECT_EQ (count (convert (dropped), "cubase_song_note_ungeprueft"), 1);
    dropped.velocityShift = -11;
    EXPECT_EQ (noteOf (convert (dropped)), "Note(time=0,duration=0.5,key=60,vel=0.007874015748031496,channel=0)");
    SongPart high { 1, 0, 192, { { 0, 120, 100, 96 } } };
    high.transpose = 10;
    // 120 + 10 = 130 is above the highest MIDI key, 127, so the note is counted as outside the
    // range.
    EXPECT_EQ (count (convert (high), "cubase_song_ton_ausserhalb"), 1);
    // With the delay of -192 the notes fall at 96 + 0 - 192 = -96 and 96 + 192 - 192 = 96. The
    // first lies before the song's start and is counted as such; the second remains.
    SongPart early { 1, 96, 384, { { 0, 60, 100, 96 }, { 192, 62, 100, 96 } } };
    early.delay = -192;
    const auto moved = convert (early);
    EXPECT_EQ (count (moved, "cubase_song_note_vor_anfang"), 1);
    const auto* clip = findElement (*moved.document, "Clip");
    ASSERT_NE (clip, nullptr);
    // The part would run from 96 - 192 = -96 to 96 + 384 - 192 = 288. Its start is cut to 0, which
    // leaves 288 ticks, or 1.5 quarters.
    EXPECT_EQ (*findAttribute (*clip, "time"), "0");
    EXPECT_EQ (*findAttribute (*clip, "duration"), "1.5");
}

TEST (CubaseSongConversion, aTracksOutputChannelIsTakenOnlyWhenItIsAMidiChannel)
{
    // Channel 3 is taken over as it is. 20 and 255 are beyond the 16 MIDI channels and fall back
    // to 0; 255 is also what BlockWriter writes by default.
    for (const auto& [output, channel] : { std::pair { 3, "3" }, std::pair { 20, "0" }, std::pair { 255, "0" } })
    {
        BlockWriter writer;
        writer.track (1, "T");
        writer.part ({ 1, 0, 192, { { 0, 60, 100, 96 } } });
        // Index 65 is the output byte of the first record, which starts at offset 0. It has to be
        // changed before block copies the records.
        writer.records[65] = (std::uint8_t) output;
        const auto result = parseSong (songFile (true, writer.block ({ { 0, 1, 120000 } }), 120000));
        ASSERT_TRUE (result.song.has_value());
        const auto converted = convertCubaseSong (*result.song);
        const auto* note = findElement (*converted.document, "Note");
        ASSERT_NE (note, nullptr);
        EXPECT_EQ (*findAttribute (*note, "channel"), channel) << output;
    }
}

TEST (CubaseSongFile, aWindowsSongOf96ByteRecords)
{
    BlockWriter writer;
    // Must be set before the first record is added, because track and part lay out their bytes by
    // this size.
    writer.recordSize = 96;
    writer.track (1, "Lead", 1);
    // Kind 4 makes this an audio track, so the part on it is counted in audioParts, while kind 1
    // above marks a track with notes.
    writer.track (2, "Audio", 4);
    writer.part ({ 1, 0, 384, { { 0, 60, 100, 384 } } });
    writer.part ({ 2, 0, 384, {} });
    const auto bytes = songFile (false, writer.block ({ { 0, 1, 100000 }, { 0, 2, 0x0404 } }), 100000, 1);
    const auto result = parseSong (bytes);
    ASSERT_EQ (result.error, "");
    const auto& song = *result.song;
    EXPECT_EQ (song.form, 96);
    // Windows songs count 384 ticks per quarter, twice the Atari value, so the note of 384 ticks
    // lasts one quarter.
    EXPECT_EQ (song.ticksPerQuarter, 384u);
    EXPECT_EQ (song.audioParts, 1);
    const auto conversion = convertCubaseSong (song);
    EXPECT_EQ (nodeText (*findChild (*conversion.document, "Transport")),
               "Transport[Tempo(unit=bpm,value=100) TimeSignature(numerator=4,denominator=4)]");
    EXPECT_EQ (nodeText (*findElement (*conversion.document, "Note")), "Note(time=0,duration=1,key=60,vel=0.7874015748031497,channel=0)");

    // The header tempo differs from the master track's: no tempo.
    const auto other = parseSong (songFile (false, writer.block ({ { 0, 1, 100000 } }), 90000, 0));
    ASSERT_TRUE (other.song.has_value());
    bool unknown = false;
    // Looping over the data member directly keeps the temporary conversion alive for the whole
    // loop. Behind a function that returns a reference, it would be destroyed before the first
    // pass in C++20.
    for (const auto& finding : convertCubaseSong (*other.song).findings)
        unknown = unknown || finding.code == "cubase_song_tempo_unbekannt";
    EXPECT_TRUE (unknown);
}

TEST (CubaseSongFile, arrangementFilesOfBothFormsWithTheirTempoRecords)
{
    // Atari: the block at offset 0, the tempo record ending at the file's end 394 bytes behind it.
    BlockWriter atari;
    atari.track (1, "Piano");
    atari.part ({ 1, 0, 768, { { 0, 60, 100, 192 }, { 192, 62, 100, 96 } } });
    auto bytes = atari.block ({ { 0, 1, 120000 } });
    const auto atariTempo = [] (Bytes file, std::size_t behind, std::uint32_t tempo, bool masterOn)
    {
        // The offsets count back from the new end of the file: the flag 19 bytes before it, the
        // tempo in the four bytes after the flag. A distance below 19 would overwrite the block
        // itself.
        const auto p = file.size() + behind;
        file.resize (p, 0);
        file[p - 19] = masterOn ? 0x02 : 0x00;
        put (file, p - 18, tempo, 4);
        return file;
    };
    struct Case
    {
        const char* what;
        std::size_t behind;
        std::uint32_t tempo;
        // Empty when the tempo should be refused although the master flag is still read, as for
        // 20000, which is 20 bpm.
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        { "the record at 394 bytes", 394, 96000, 96000u },
        { "the record at 586 bytes", 586, 140000, 140000u },
        { "an even distance of its own", 100, 100000, 100000u },
        { "a tempo out of range keeps the flag alone", 394, 20000, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto file = atariTempo (bytes, c.behind, c.tempo, true);
        const auto result = parseCubaseArrFile (file.data(), file.size());
        ASSERT_EQ (result.error, "") << c.what;
        const auto& song = *result.song;
        EXPECT_EQ (song.form, 70) << c.what;
        EXPECT_EQ (song.ticksPerQuarter, 192u) << c.what;
        EXPECT_EQ (song.tempoRecordMasterOn, true) << c.what;
        EXPECT_EQ (song.tempoRecordValue, c.value) << c.what;
        ASSERT_EQ (song.arrangements.size(), 1u) << c.what;
        ASSERT_EQ (song.arrangements[0].parts.size(), 1u) << c.what;
        EXPECT_EQ (song.arrangements[0].parts[0].notes->size(), 2u) << c.what;
    }
    // An odd distance past the block names no tempo record.
    const auto odd = atariTempo (bytes, 101, 100000, true);
    const auto oddResult = parseCubaseArrFile (odd.data(), odd.size());
    ASSERT_EQ (oddResult.error, "");
    // With an odd distance even the flag stays unset, unlike the tempo out of range above, where
    // only the value is missing.
    EXPECT_FALSE (oddResult.song->tempoRecordMasterOn.has_value());

    // Windows: 96-byte records at offset 0; 192-byte records are no arrangement file.
    for (const std::uint32_t recordSize : { 96u, 192u })
    {
        BlockWriter windows;
        windows.recordSize = recordSize;
        windows.track (1, "Lead", 1);
        windows.part ({ 1, 0, 384, { { 0, 60, 100, 384 } } });
        const auto file = windows.block ({ { 0, 1, 100000 } });
        const auto result = parseCubaseArrFile (file.data(), file.size());
        if (recordSize == 192)
        {
            EXPECT_EQ (result.error, "Cubase-ARR-Datei nicht lesbar");
            // The refused size has no song to look at, so the checks below run for 96 alone.
            continue;
        }
        ASSERT_EQ (result.error, "");
        EXPECT_EQ (result.song->form, 96);
        EXPECT_EQ (result.song->ticksPerQuarter, 384u);
        ASSERT_EQ (result.song->arrangements.size(), 1u);
        EXPECT_EQ (result.song->arrangements[0].tracks.size(), 1u);
    }
}

TEST (CubaseSongImport, filesThatAreNoSongsFailWithTheirTexts)
{
    test::TempFolder folder;
    // Goes through the import, so the file name takes part in the result: .all is read as a song
    // and .arr as an arrangement, in either letter case. The error is a fixed opening followed by
    // the reader's own reason.
    const auto import = [&folder] (const char* name, const Bytes& bytes)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (test::writeBytes (file, bytes.data(), bytes.size()));
        ScanResult result;
        importCubaseSong (result, file, nullptr, nullptr, {});
        return result.error.toStdString();
    };
    EXPECT_EQ (import ("a.all", { 1, 2, 3 }), "Cubase-Songdatei nicht lesbar: keine Cubase-Songdatei");
    EXPECT_EQ (import ("b.all", Bytes (400, 0x11)), "Cubase-Songdatei nicht lesbar: keine Cubase-Songdatei");
    // The first eight bytes are those of a real Atari song and the rest is zero. The file is
    // therefore accepted as a song by its head and fails later, with another reason than the two
    // files above.
    Bytes atariHead { 0, 0, 0, 0x48, 0, 0, 6, 2 };
    atariHead.resize (400, 0);
    EXPECT_EQ (import ("c.all", atariHead), "Cubase-Songdatei nicht lesbar: Cubase-Songdatei nicht lesbar");
    // Both arrangement files hold nothing but zeros. Ten bytes are refused as no arrangement file
    // at all, while sixteen get past that check and fail as unreadable.
    EXPECT_EQ (import ("d.ARR", Bytes (10, 0)), "Cubase-Songdatei nicht lesbar: keine Cubase-ARR-Datei");
    EXPECT_EQ (import ("e.arr", Bytes (16, 0)), "Cubase-Songdatei nicht lesbar: Cubase-ARR-Datei nicht lesbar");
}

// Adds nothing to the library fixture; the subclass gives the test below a suite name of its own.
class CubaseSongLibraryTest : public test::ScanLibraryTest
{
};

TEST_F (CubaseSongLibraryTest, aBuiltSongEntersTheLibraryWithItsCounts)
{
    BlockWriter writer;
    writer.track (1, "Piano");
    writer.part ({ 1, 0, 768, { { 0, 60, 100, 192 }, { 192, 62, 100, 96 } } });
    writer.part ({ 1, 768, 768, { { 0, 64, 100, 192 } } });
    const auto bytes = songFile (true, writer.block ({ { 0, 1, 120000 } }), 120000);
    ASSERT_TRUE (test::writeBytes (music.file ("Song.all"), bytes.data(), bytes.size()));
    test::ageFiles (music.folder);
    const auto progress = read (music.folder);
    EXPECT_EQ (progress.read, 1);
    const auto id = projectId ("Song.all");
    // Must stop the test, because an empty id would leave the queries below ending in a bare
    // equals sign.
    ASSERT_FALSE (id.empty());
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), "1");
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE project_id = " + id), "2");
    // Two notes in the first part and one in the second give 3. The coalesce turns the NULL that
    // sum gives over no rows into 0, so a missing content shows as a wrong number.
    EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + id), "3");
    // A second pass over the unchanged folder reads no file again.
    EXPECT_EQ (read (music.folder).read, 0);
}

} // namespace
} // namespace sarnik
