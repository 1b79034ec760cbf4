// Notator songs and pattern files built from their layout: track blocks and
// their events, the slot table and the arrangement, and the conversion's one
// arrangement form, scenes, names, channels, tempo and metre, and the cap on
// notes that slots sharing one block would multiply.

#include "Core/Readers/Retro/Notator/NotatorConversion.h"
#include "Core/Readers/Retro/Notator/NotatorImport.h"
#include "Core/Readers/Retro/RetroTestSupport.h"
#include "Core/Readers/Retro/Notator/NotatorBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

// Positions count from the start position 7680. Key 62 starts at 10 and 20; the end at 30 closes
// the first, and the start with velocity 0 at 40 acts as an end for the second, so both last 20
// ticks. Key 64 starts at 7000, before the start position, and is counted instead of kept, though
// it ends after it. Key 65 never ends. The event with key byte 0x90 changes none of the checked
// counts, and the kind 7 event gives the tempo time 96.
TEST (Notator, blocksEventsAndTheirEnds)
{
    const auto bytes = block (join ({ note (60, 0, 96), { event (62, 9, start + 10, 90), event (62, 9, start + 20, 80) },
                                      { event (62, 8, start + 30), event (62, 9, start + 40, 0) },
                                      { event (0x90, 8, start + 50) },
                                      { event (64, 9, 7000, 100), event (64, 8, 7800) },
                                      { event (65, 9, start + 60, 100) },
                                      { event (1, 7, start + 96) } }),
                              "Lead\x01  ", 3);
    const auto track = readNotatorTrack (bytes.data(), bytes.size(), 0, 44);
    ASSERT_TRUE (track.readable);
    // The control character and the spaces behind it are not part of the name.
    EXPECT_EQ (track.name, "Lead");
    EXPECT_EQ (track.channel, 3);
    const auto& notes = track.events.notes;
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].duration, 96u);
    EXPECT_EQ (notes[1].time, 10u);
    EXPECT_EQ (notes[1].duration, 20u) << "the first end closes the earlier start";
    EXPECT_EQ (notes[2].duration, 20u);
    EXPECT_EQ (track.events.notesBeforeStart, 1) << "a start before the start position is not cut";
    EXPECT_EQ (track.events.notesWithoutEnd, 1);
    EXPECT_EQ (track.events.tempoTimes, (std::vector<std::int32_t> { 96 }));

    // Without an end event the block is unreadable and keeps nothing.
    Bytes cut = bytes;
    // The last 6 bytes are the end event; the notes before it are still whole, yet none is handed
    // out.
    cut.resize (cut.size() - 6);
    const auto unreadable = readNotatorTrack (cut.data(), cut.size(), 0, 44);
    EXPECT_FALSE (unreadable.readable);
    EXPECT_TRUE (unreadable.events.notes.empty());
}

TEST (Notator, songAndPatternFilesParseOrFailWithTheirTexts)
{
    // The mark bytes stand where a song has them, so only the length can cause this error.
    const Bytes six { 0x3B, 0x9E, 0, 0, 0x06, 0x50 };
    EXPECT_EQ (parseNotatorSong (six.data(), six.size()).error, "too short for a Notator song");
    auto wrong = NotatorBytes().file();
    wrong[1] = 0;
    EXPECT_EQ (parseNotatorSong (wrong.data(), wrong.size()).error, "not a Notator song");
    const auto empty = NotatorBytes().file();
    // A song without slots has its whole table pointing at 7488, the table's own end (1088 + 1600
    // × 4), which marks each slot as empty.
    const auto parsed = parseNotatorSong (empty.data(), empty.size());
    ASSERT_TRUE (parsed.ok);
    EXPECT_FALSE (convertNotatorSong (parsed.song).document.has_value()) << "no present slot";

    // A pattern file: each further block starts 12 bytes behind the start of the previous end event.
    auto first = block (note (60, 0, 96), "One");
    // A further block has a head of 48 bytes where the first has 44.
    auto second = block (note (62, 0, 96), "Two", 0, 48);
    Bytes pattern = first;
    // The end event is 6 bytes long, so 6 more fill the distance of 12 to the next block.
    pattern.insert (pattern.end(), 6, 0);
    pattern.insert (pattern.end(), second.begin(), second.end());
    const auto file = parseNotatorPattern (pattern.data(), pattern.size());
    ASSERT_TRUE (file.ok) << file.error;
    EXPECT_EQ (file.file.tracks.size(), 2u);
    EXPECT_EQ (file.file.tracks[1].name, "Two");
    // One stray byte behind the last block is enough to refuse the file.
    pattern.push_back (0);
    EXPECT_EQ (parseNotatorPattern (pattern.data(), pattern.size()).error, "not a Notator pattern");
}

NotatorConversion convert (const NotatorBytes& song)
{
    const auto bytes = song.file();
    const auto parsed = parseNotatorSong (bytes.data(), bytes.size());
    EXPECT_TRUE (parsed.ok) << parsed.error;
    return convertNotatorSong (parsed.song);
}

// Pattern 3 starts at 0 and the entry for pattern 0 stops it at 1536, so pattern 3 becomes the
// arrangement and pattern 12 a scene. With 768 ticks in a 4/4 bar a beat has 192. The note at 1536
// starts at the stop and is dropped with a finding.
TEST (Notator, aSinglePatternFromTheStartIsTheArrangementAndTheOthersAreScenes)
{
    NotatorBytes song;
    song.blocks = { block (join ({ note (60, 0, 192), note (62, 1536, 192) }), "Keys", 3),
                    block (note (64, 0, 96, 2), "Keys", 3), block (note (65, 0, 96), "Bass") };
    // Each slot index is pattern × 16 + slot. Pattern 12 names slot 5 before slot 4 on purpose of
    // no order: the document lists slots and tracks by number.
    song.slots = { { 3 * 16 + 5, 0 }, { 12 * 16 + 5, 1 }, { 12 * 16 + 4, 2 } };
    song.arrangement = std::vector<std::tuple<unsigned, unsigned, unsigned>> { { 3, 0, 0 }, { 0, 1536, 0 } };
    const auto converted = convert (song);
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    ASSERT_NE (path (project, { "Arrangement" }), nullptr);
    const auto lanes = all (*path (project, { "Arrangement" }), "Clips");
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (attr (*lanes[0], "track"), "notator_track_5");
    const auto clip = all (*lanes[0], "Clip")[0];
    // The clip ends with its last kept note, 192 ticks or one beat, and not at the stop, which
    // lies at beat 8.
    EXPECT_EQ (attr (*clip, "duration"), "1");
    EXPECT_EQ (attr (*clip, "name"), "Keys");
    EXPECT_EQ (noteTexts (*clip), (std::vector<std::string> { "0/1/60" }));
    EXPECT_FALSE (hasAttr (*all (*clip, "Note")[0], "channel")) << "channel 0 under channel byte 3";
    const auto scenes = all (project, "Scene");
    ASSERT_EQ (scenes.size(), 1u);
    EXPECT_EQ (attr (*scenes[0], "id"), "notator_pattern_12");
    EXPECT_EQ (attr (*scenes[0], "name"), "12");
    const auto slots = all (*scenes[0], "ClipSlot");
    ASSERT_EQ (slots.size(), 2u);
    EXPECT_EQ (attr (*slots[1], "id"), "notator_pattern_12_5");
    EXPECT_EQ (attr (*all (*slots[1], "Note")[0], "channel"), "2") << "channel 2 under channel byte 3";
    // Slot 5 carries one name in both patterns; slot 4 its own.
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (attr (*tracks[0], "name"), "Bass");
    EXPECT_EQ (attr (*tracks[1], "name"), "Keys");
    const auto findings = counts (converted.findings);
    EXPECT_EQ (findings.at ("notator_noten_nach_stopp"), 1);
    EXPECT_EQ (findings.at ("notator_muster_als_szenen"), 1);
    EXPECT_EQ (findings.at ("notator_kanal_unbekannt"), 1);
    EXPECT_EQ (findings.count ("notator_arrangement_unbekannt"), 0u);
    EXPECT_EQ (attr (*path (project, { "Transport", "Tempo" }), "value"), "120");
    EXPECT_EQ (attr (*path (project, { "Transport", "TimeSignature" }), "denominator"), "4");

    // Forms that are not taken over: every used pattern is a scene.
    const std::vector<std::vector<std::tuple<unsigned, unsigned, unsigned>>> others {
        { { 3, 0, 0 }, { 12, 0, 0 } }, { { 3, 96, 0 } }, { { 3, 0, 1 } }, { { 3, 0, 0 }, { 0, 0, 0 } } };
    // In turn: two patterns at once, a start at 96 instead of 0, a setting other than 0, and a
    // stop at the very start. In each case patterns 3 and 12 both end up as scenes, with one
    // finding.
    for (const auto& arrangement : others)
    {
        song.arrangement = arrangement;
        const auto unknown = convert (song);
        EXPECT_EQ (path (*unknown.document, { "Arrangement" }), nullptr);
        EXPECT_EQ (all (*unknown.document, "Scene").size(), 2u);
        EXPECT_EQ (counts (unknown.findings).at ("notator_arrangement_unbekannt"), 1);
    }
    // One pattern from the start and no stop: the clip runs to its last note.
    song.arrangement = std::vector<std::tuple<unsigned, unsigned, unsigned>> { { 3, 0, 0 } };
    // Now the second note counts as well: it ends at 1536 + 192 = 1728 ticks, and 1728 / 192 is 9
    // beats.
    EXPECT_EQ (attr (*all (*convert (song).document, "Clip")[0], "duration"), "9");
}

TEST (Notator, tempoAndMetreAndPatternFiles)
{
    // Gives tempo and metre as one text, with "-" for each element the document lacks.
    const auto transport = [] (std::uint8_t numerator, std::uint16_t barTicks, std::uint32_t tempo)
    {
        NotatorBytes song;
        song.numerator = numerator;
        song.barTicks = barTicks;
        song.tempo = tempo;
        song.blocks = { block (note (60, 0, 96)) };
        song.slots = { { 0, 0 } };
        const auto converted = convert (song);
        const auto* t = path (*converted.document, { "Transport", "Tempo" });
        const auto* m = path (*converted.document, { "Transport", "TimeSignature" });
        return (t == nullptr ? std::string ("-") : attr (*t, "value")) + " "
               + (m == nullptr ? std::string ("-") : attr (*m, "numerator") + "/" + attr (*m, "denominator"));
    };
    // The tempo is in ten-thousandths. The denominator follows from the ticks per count: 576 / 3 =
    // 192 is a quarter, 576 / 6 = 96 an eighth.
    EXPECT_EQ (transport (3, 576, 1200000), "120 3/4");
    EXPECT_EQ (transport (6, 576, 1205000), "120.5 6/8");
    // 1536 / 4 = 384 ticks per count gives no metre, and the tempo is left out with it, though the
    // same value was accepted above.
    EXPECT_EQ (transport (4, 1536, 1200000), "- -");
    // 768 does not divide by 5, and the tempo is 0.
    EXPECT_EQ (transport (5, 768, 0), "- -");

    // A pattern file whose second block alone holds notes: its track has index 1.
    auto first = block ({}, "Empty");
    auto second = block (note (62, 0, 96), "", 0, 48);
    Bytes pattern = first;
    pattern.insert (pattern.end(), 6, 0);
    pattern.insert (pattern.end(), second.begin(), second.end());
    const auto parsed = parseNotatorPattern (pattern.data(), pattern.size());
    ASSERT_TRUE (parsed.ok);
    const auto converted = convertNotatorPattern (parsed.file);
    ASSERT_TRUE (converted.document.has_value());
    const auto tracks = all (*converted.document, "Track");
    ASSERT_EQ (tracks.size(), 1u);
    // The index counts blocks in the file and not tracks with notes, so the empty first block
    // still uses up 0.
    EXPECT_EQ (attr (*tracks[0], "id"), "notator_track_1");
    EXPECT_EQ (counts (converted.findings).at ("notator_tempo_unbekannt"), 1);
}

// All 1600 slots point at one block of 1000 notes, so a file under 20 KB asks for 1,600,000 notes.
// The document must hold exactly the cap, and the finding must count the rest.
TEST (Notator, slotsSharingOneBlockAreCappedWithAFinding)
{
    std::vector<Bytes> events;
    for (unsigned i = 0; i < 1000; ++i)
    {
        // Notes start 10 ticks apart and last 5, so none overlaps another and each start finds its
        // own end.
        const auto n = note (60 + i % 12, i * 10, 5);
        events.insert (events.end(), n.begin(), n.end());
    }
    NotatorBytes song;
    song.blocks = { block (events) };
    for (std::size_t i = 0; i < 1600; ++i)
        song.slots.push_back ({ i, 0 });
    const auto converted = convert (song);
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ ((std::int64_t) all (*converted.document, "Note").size(), retroNoteCap);
    EXPECT_EQ (counts (converted.findings).at ("notator_noten_gekappt"), 1600 * 1000 - retroNoteCap);
}

TEST (Notator, theWrapperTestsTheHeadOfItsKind)
{
    test::TempFolder folder;
    NotatorBytes song;
    song.blocks = { block (note (60, 0, 96)) };
    song.slots = { { 0, 0 } };
    const auto bytes = song.file();
    const auto son = folder.file ("song.son");
    ASSERT_TRUE (son.replaceWithData (bytes.data(), bytes.size()));
    // The result is reused for each import below, so every check of the error depends on the
    // latest import having set or cleared it.
    ScanResult result;
    importNotatorFile (result, son, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.sourceFormat, "logic");

    // The same bytes as a pattern file fail its head test; a block as ".PAT" is read.
    const auto pat = folder.file ("SONG.PAT");
    ASSERT_TRUE (pat.replaceWithData (bytes.data(), bytes.size()));
    importNotatorFile (result, pat, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ (result.error, "Notator-Datei nicht lesbar: kein Notator-Kopf");
    // A single block with its end event is already a complete pattern file; the upper-case
    // extension is accepted too.
    const auto one = block (note (60, 0, 96));
    ASSERT_TRUE (pat.replaceWithData (one.data(), one.size()));
    importNotatorFile (result, pat, nullptr, nullptr, {}, nullptr);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
}

} // namespace
} // namespace sarnik
