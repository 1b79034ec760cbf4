// The seven retro formats through the library update: a folder of tunes and
// songs built from their layouts is read into a library with the format,
// tracks and notes each file holds, and a second read of the unchanged folder
// reads nothing, a Sidplayer song with its .str sidecar included; a changed
// sidecar makes its song be read again. Songs that share a folder each find
// their own sidecar there, and only there.

#include "Core/Readers/Common/ScanLibrary.h"
#include "Core/Readers/Retro/CakewalkWrk/WrkBytes.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerBytes.h"
#include "Core/Readers/Retro/Kcs/KcsBytes.h"
#include "Core/Readers/Retro/Notator/NotatorBytes.h"
#include "Core/Readers/Retro/Pro24/Pro24Bytes.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

// Adds the writing of byte vectors to the library fixture, whose music folder is what read() scans
// and whose one() queries the resulting database.
class RetroScanTest : public test::ScanLibraryTest
{
protected:
    // A failed assertion leaves this helper and not the calling test, which then goes on without
    // the file; the name in the message tells which one it was.
    void write (const char* name, const Bytes& bytes)
    {
        const auto file = music.file (name);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << name;
    }
};

/** A GoatTracker song of the identifier: each voice plays pattern 0 (two notes) once. */
Bytes goatTrackerSong (const char* identifier, int voices)
{
    GoatTrackerBytes song;
    song.identifier = identifier;
    song.tables = std::string (identifier) == "GTS2" ? 3 : 4;
    // One subtune with an order list for each voice, all naming pattern 0. The song thus holds 2 *
    // voices notes: 6 for three voices and 12 for six.
    song.subtunes = { std::vector<Bytes> ((std::size_t) voices, orderlist ({ 0 })) };
    song.patterns = { pattern (8, { { 0, { 0x70, 1, 0, 0 } }, { 4, { 0x74, 1, 0, 0 } } }) };
    if (std::string (identifier) == "GTS!")
    {
        // Legacy rows: 0xA0 is the empty row, 0x10 and 0x14 the notes 0x70 and 0x74.
        song.patterns[0].assign (8, { 0xA0, 0, 0, 0 });
        // The legacy rows replace those of the pattern built above, at the same places 0 and 4, so
        // the expected number of notes is the same for each identifier.
        song.patterns[0][0] = { 0x10, 0x08, 0, 0 };
        song.patterns[0][4] = { 0x14, 0x08, 0, 0 };
        return song.legacyLayout();
    }
    return song.tableLayout();
}

// Three reads of one folder follow each other, and each depends on the state the one before left
// in the library: everything is new, nothing has changed, then a single sidecar has changed. The
// order of the reads therefore matters.
TEST_F (RetroScanTest, everyRetroFormatEntersTheLibraryAndAnUnchangedFolderIsNotReadAgain)
{
    SidFileFields rsid;
    rsid.rsid = true;
    write ("Scale.sid", sidFile (psidScale()));
    write ("Interrupts.sid", sidFile (rsidIrqScale(), rsid));

    // Two notes and a halt. The song plays this in its first voice and the sidecar in its second
    // and third, which makes 3 tracks and 3 * 2 = 6 notes for Song.mus.
    const Voice played { quarterC(), noteWord (4, 2, 3), halt() };
    write ("Song.mus", sidplayerFile (played, { rest (4), halt() }, { rest (4), halt() }));
    write ("Song.str", sidplayerFile ({ rest (4), halt() }, played, played));

    write ("Legacy.sng", goatTrackerSong ("GTS!", 3));
    write ("Tables.sng", goatTrackerSong ("GTS2", 3));
    write ("Three.sng", goatTrackerSong ("GTS3", 3));
    write ("Six.sng", goatTrackerSong ("GTS5", 6));

    WrkBytes wrk;
    wrk.chunk (36, wrkTrack3 (1, "Lead")).chunk (18, wrkStream (1, { wrkNote (0, 60, 100, 120), wrkNote (120, 62, 100, 120) }));
    write ("Cakewalk.wrk", wrk.file());

    KcsBytes kcs;
    // One entry with one note and one with two give the 2 tracks and 3 notes expected below, both
    // for the block and for the other file written from the same entries.
    kcs.entries = { { true, 0, "Verse", { noteOn (0, 60, 100, 24) } }, { false, 0, "Keys", { noteOn (0, 62, 100, 24), noteOn (24, 64, 100, 24) } } };
    write ("Kcs.all", kcs.block());
    write ("Cub.cub", kcs.cub());

    Pro24Bytes pro24;
    pro24.lists = { list ({ 0xFF, 0x90, 60, 100, 0x80 + 48, 60, 0, 62, 100, 0x80 + 48, 62, 0 }) };
    pro24.tracks[0] = { {} };
    // The list of two notes is used once on track 0 and twice on track 5, so 2 tracks hold 3 * 2 =
    // 6 notes.
    pro24.tracks[5] = { {}, { 384, 96, 0 } };
    write ("Pro24.sng", pro24.file());

    NotatorBytes notator;
    notator.blocks = { block (join ({ note (60, 0, 192), note (64, 192, 192) }), "Keys") };
    // Both slots play block 0, whose two notes count once for each slot: 4 notes on one track.
    notator.slots = { { 0, 0 }, { 16, 0 } };
    write ("Notator.son", notator.file());
    write ("Pattern.pat", block (note (67, 0, 96)));

    // Files written in the second of their read are read again by the next read.
    test::ageFiles (music.folder);
    const auto first = read();
    // Fourteen files were written, but the sidecar Song.str is no project of its own and is not
    // counted.
    EXPECT_EQ (first.found, 13);
    EXPECT_EQ (first.read, 13);
    EXPECT_EQ (first.failed, 0);
    for (const auto& entry : first.rootEntries)
        EXPECT_EQ (entry.state, FolderScan::EntryState::read) << entry.name << ": " << entry.message;

    const struct
    {
        const char* file;
        const char* format;
        int tracks;
        int notes;
    } expected[] = {
        { "Scale.sid", "c64", 1, 8 },     { "Interrupts.sid", "c64", 1, 8 }, { "Song.mus", "c64", 3, 6 },
        { "Legacy.sng", "c64", 3, 6 },    { "Tables.sng", "c64", 3, 6 },     { "Three.sng", "c64", 3, 6 },
        { "Six.sng", "c64", 6, 12 },      { "Cakewalk.wrk", "sonar", 1, 2 }, { "Kcs.all", "kcs", 2, 3 },
        { "Cub.cub", "kcs", 2, 3 },       { "Pro24.sng", "cubase", 2, 6 },   { "Notator.son", "logic", 1, 4 },
        { "Pattern.pat", "logic", 1, 1 },
    };
    for (const auto& e : expected)
    {
        // The slash before the name makes the pattern match a whole file name and not the end of a
        // longer one.
        const auto id = one (std::string ("SELECT id FROM projects WHERE path LIKE '%/") + e.file + "'");
        ASSERT_FALSE (id.empty()) << e.file;
        EXPECT_EQ (one ("SELECT source_format FROM projects WHERE id = " + id), e.format) << e.file;
        EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), std::to_string (e.tracks)) << e.file;
        // The sum over no rows is NULL in SQL; coalesce turns it into 0, so a project without
        // contents fails with a readable number.
        EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + id),
                   std::to_string (e.notes))
            << e.file;
    }

    const auto second = read();
    EXPECT_EQ (second.found, 13);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 13);
    EXPECT_EQ (second.failed, 0);

    // A changed sidecar changes its song.
    write ("Song.str", sidplayerFile (played, played, played));
    // The past time keeps the sidecar from counting as written in the second of its read, so the
    // song has to be read again because the sidecar differs from the one known.
    music.file ("Song.str").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30));
    const auto third = read();
    EXPECT_EQ (third.read, 1);
    EXPECT_EQ (third.unchanged, 12);
    // The song's one playing voice and now three in the sidecar make 4 tracks, which shows that
    // the new sidecar was really used.
    const auto id = one ("SELECT id FROM projects WHERE path LIKE '%/Song.mus'");
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), "4");
}

// The track count tells whether a sidecar was used: the song alone has one playing voice, and the
// sidecar adds two. A match ignores case, stays within the song's own folder, and is dropped with
// a finding when two files fit.
TEST_F (RetroScanTest, songsSharingAFolderEachFindTheirOwnSidecar)
{
    const Voice played { quarterC(), halt() };
    const Voice silent { rest (4), halt() };
    const auto song = sidplayerFile (played, silent, silent);
    const auto sidecar = sidplayerFile (silent, played, played);
    write ("Alone.mus", song);
    write ("Folded.mus", song);
    write ("fOLDED.STR", sidecar);
    write ("Twice.mus", song);
    write ("Twice.str", sidecar);
    // This needs a file system that tells case apart. Elsewhere the write would replace Twice.str,
    // and the song would have a single sidecar.
    write ("TWICE.str", sidecar);
    write ("Below.mus", song);
    ASSERT_TRUE (music.file ("Sub").createDirectory());
    write ("Sub/Below.str", sidecar);
    write ("Other.str", sidecar);
    // The name begins like a sidecar but ends differently, so it must not make the match for
    // Folded.mus ambiguous.
    write ("Folded.str.bak", sidecar);

    test::ageFiles (music.folder);
    const auto first = read();
    // The four songs count; the sidecars, the unmatched Other.str among them, do not.
    EXPECT_EQ (first.read, 4);
    EXPECT_EQ (first.failed, 0);

    const struct
    {
        const char* file;
        int tracks;
        bool ambiguous;
    } expected[] = { { "Alone.mus", 1, false }, { "Folded.mus", 3, false }, { "Twice.mus", 1, true }, { "Below.mus", 1, false } };
    for (const auto& e : expected)
    {
        const auto id = projectId (e.file);
        ASSERT_FALSE (id.empty()) << e.file;
        EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), std::to_string (e.tracks)) << e.file;
        EXPECT_EQ (one ("SELECT import_findings LIKE '%sidplayer_str_uneindeutig%' FROM projects WHERE id = " + id),
                   e.ambiguous ? "1" : "0")
            << e.file;
    }

    // A folder saved long ago keeps its listing, until a second sidecar in it makes its song's ambiguous.
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    // With the folder's time set back, the next read finds it unchanged and must still treat all
    // four songs as unchanged.
    ASSERT_TRUE (music.folder.setLastModificationTime (hourAgo));
    const auto second = read();
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 4);
    write ("folded.str", sidecar);
    // The new sidecar looks as old as the folder did, so its own time gives no hint. Creating it
    // has changed the folder's time, and this call dates the file, not the folder.
    ASSERT_TRUE (music.file ("folded.str").setLastModificationTime (hourAgo));
    const auto third = read();
    EXPECT_EQ (third.read, 1);
    EXPECT_EQ (third.unchanged, 3);
    const auto folded = projectId ("Folded.mus");
    // Folded.mus falls back from 3 tracks to 1: with two files that fit, neither is used, though
    // one of them was used before.
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + folded), "1");
    EXPECT_EQ (one ("SELECT import_findings LIKE '%sidplayer_str_uneindeutig%' FROM projects WHERE id = " + folded), "1");
}

// A silent first subtune must not make the song count as empty. Its arrangement stays without
// clips, and the other subtunes arrive as scenes.
TEST_F (RetroScanTest, aGameSongWhoseFirstSubtuneIsSilentEntersTheLibraryWithItsOtherSubtunesAsScenes)
{
    write ("Game.sng", musicOffFirstSong().tableLayout());

    test::ageFiles (music.folder);
    const auto progress = read();
    EXPECT_EQ (progress.read, 1);
    EXPECT_EQ (progress.failed, 0);
    for (const auto& entry : progress.rootEntries)
        EXPECT_EQ (entry.state, FolderScan::EntryState::read) << entry.name << ": " << entry.message;

    const auto id = projectId ("Game.sng");
    ASSERT_FALSE (id.empty());
    // Two voices play: 12 notes in subtune 2 and 16 in subtune 3, none in the arrangement.
    EXPECT_EQ (one ("SELECT count(*) FROM tracks WHERE project_id = " + id), "2");
    EXPECT_EQ (one ("SELECT coalesce(sum(note_count_raw), 0) FROM contents WHERE project_id = " + id), "28");
    // The inner query sorts the scenes before group_concat joins them, so the text also checks
    // their order.
    EXPECT_EQ (one ("SELECT group_concat(name, ', ') FROM (SELECT name FROM scenes WHERE project_id = " + id
                    + " ORDER BY position)"),
               "Subtune 2, Subtune 3");
    // Two scenes with one clip for each of the two playing voices make 4.
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE placement = 'scene' AND project_id = " + id), "4");
    EXPECT_EQ (one ("SELECT count(*) FROM clips WHERE placement = 'arrangement' AND project_id = " + id), "0");
    EXPECT_EQ (one ("SELECT import_findings LIKE '%goattracker_erster_subtune_still%' FROM projects WHERE id = " + id),
               "1");
}

} // namespace
} // namespace sarnik
