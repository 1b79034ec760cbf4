// KCS songs built from their layout: the content test of ".all" and ".cub"
// files, the header values, the 6-byte events with their first-in first-out
// note ends, and the conversion of tracks and sequences with the tempo.

#include "Core/Readers/Retro/Kcs/KcsConversion.h"
#include "Core/Readers/Retro/Kcs/KcsImport.h"
#include "Core/Readers/Retro/RetroTestSupport.h"
#include "Core/Readers/Retro/Kcs/KcsBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace sarnik
{
namespace
{
using namespace retrotest;

// Hands over only what the test may look at: the head, the full size and the last 8 bytes, or null
// when the file is shorter than that. The head of 1544 bytes is the four index tables, which end
// at 1536, plus the 8-byte prefix of a ".cub" file.
bool contentTest (const Bytes& file, bool cub)
{
    return kcsContentTest (file.data(), std::min<std::size_t> (file.size(), 1544), file.size(),
                           file.size() >= 8 ? file.data() + file.size() - 8 : nullptr, cub);
}

TEST (Kcs, theContentTestCountsTheEventsAndTheirCoverage)
{
    KcsBytes empty;
    EXPECT_TRUE (contentTest (empty.block(), false)) << "no entries, no events";

    KcsBytes one;
    one.entries = { { true, 0, "A", { { 0, 0, 0, 0, 0 } } } };
    EXPECT_TRUE (contentTest (one.block(), false));
    auto tooFew = one.block();
    // Offset 768 is the last event of sequence 0; it now names event 1 while the block holds event
    // 0 alone.
    set32be (tooFew, 768, 1);
    EXPECT_FALSE (contentTest (tooFew, false)) << "an entry beyond the events";

    KcsBytes gap;
    gap.entries = { { true, 0, "", std::vector<KcsEvent> (10) }, { true, 1, "", std::vector<KcsEvent> (11) } };
    auto gapBlock = gap.block();
    // block() gave sequence 1 the events 10-20. Moving its first event to 11 leaves event 10 to no
    // entry, while the 21 events stay in the block.
    set32be (gapBlock, 4, 11);
    set32be (gapBlock, 772, 20);
    gapBlock.resize (9424 + 21 * 6);
    EXPECT_FALSE (contentTest (gapBlock, false)) << "events 0-9 and 11-20";
    auto overlap = gap.block();
    // Sequence 1 now runs over 0-20 and so covers the events 0-9 of sequence 0 a second time.
    set32be (overlap, 4, 0);
    EXPECT_FALSE (contentTest (overlap, false)) << "two entries from event 0";

    auto cubicle = empty.block();
    // The length is given because the mark contains zero bytes, at which a string copy would stop.
    std::memcpy (cubicle.data(), "\0\0\0\x48\0\0\x06", 7);
    EXPECT_FALSE (contentTest (cubicle, false)) << "the Cubase arrangement mark";

    // An ".all" trailer announced in the last 8 bytes.
    KcsBytes five;
    five.entries = { { false, 0, "T", std::vector<KcsEvent> (5) } };
    auto trailed = five.block();
    // The trailer is 32 bytes of filler, then its length and a four-byte mark, which together are
    // the last 8 bytes the test is shown: 40 bytes behind the 30 of the five events.
    trailed.insert (trailed.end(), 32, 0xEE);
    put32be (trailed, 32);
    trailed.insert (trailed.end(), { 0x10, 0x28, 0x68, 0x59 });
    EXPECT_EQ (trailed.size(), 9424u + 30 + 40);
    EXPECT_TRUE (contentTest (trailed, false));

    // ".cub": the prefix; its first four bytes must be zero.
    EXPECT_TRUE (contentTest (one.cub(), true));
    auto cub = one.cub();
    cub[0] = 1;
    EXPECT_FALSE (contentTest (cub, true));
    // Sequence 0 starts at event 0, so this block also begins with four zero bytes. The refusal
    // must come from what follows them.
    EXPECT_FALSE (contentTest (one.block(), true));
}

// Steps are relative, so the events fall at 0, 10, 15, 22, 30, 40, 40, 43 and 47. The two starts
// of key 62 at 10 and 15 meet ends at 30 and 40. The end of key 65 has no start and leaves no
// trace in the counts; the start of key 66 is the one unended note.
TEST (Kcs, eventsNotesAndTheirEnds)
{
    KcsBytes song;
    song.entries = { { false, 0, "Drums  ", {
                                                noteOn (0, 60, 100, 528),       // complete: key 60, 528 ticks
                                                noteOn (10, 62, 90), noteOn (5, 62, 80), // two open starts of one key
                                                { 7, 0x20, 0, 0, 0 },           // another status still advances time
                                                noteOff (8, 62), noteOff (10, 62),
                                                { 0, 0x90, 64, 0x80, 0 },       // velocity 0 with the top bit: an end
                                                noteOff (3, 65),                // an end without a start
                                                noteOn (4, 66, 70),             // never ended
                                            } } };
    const auto bytes = song.block();
    const auto parsed = parseKcsFile (bytes.data(), bytes.size(), false);
    ASSERT_TRUE (parsed.ok) << parsed.error;
    // Without header values the resolution falls back to 24 ticks.
    EXPECT_EQ (parsed.song.resolution, 24);
    ASSERT_EQ (parsed.song.tracks.size(), 1u);
    const auto& track = parsed.song.tracks[0];
    EXPECT_EQ (track.name, "Drums");
    ASSERT_EQ (track.notes.size(), 3u);
    EXPECT_EQ (track.notes[0].key, 60);
    EXPECT_EQ (track.notes[0].velocity, 100);
    EXPECT_EQ (track.notes[0].duration, 528u);
    EXPECT_EQ (track.notes[1].time, 10u);
    EXPECT_EQ (track.notes[1].duration, 30u - 10u) << "the first end closes the earlier start";
    EXPECT_EQ (track.notes[2].time, 15u);
    EXPECT_EQ (track.notes[2].duration, 40u - 15u);
    EXPECT_EQ (track.unendedNotes, 1);

    // Header values: read only when offset 6944 is not 0xFFFF.
    song.header = std::pair<float, unsigned> (119.96f, 100);
    // A resolution of 100 fails the whole parse, while 96 is accepted below with the same tempo.
    const auto unknown = song.block();
    EXPECT_EQ (parseKcsFile (unknown.data(), unknown.size(), false).error, "Zeitaufl\xC3\xB6sung unbekannt");
    song.header = std::pair<float, unsigned> (119.96f, 96);
    const auto known = song.block();
    const auto withHeader = parseKcsFile (known.data(), known.size(), false);
    EXPECT_EQ (withHeader.song.resolution, 96);
    // An exact comparison of floats holds here, as the header stores the bits of the value
    // unchanged.
    EXPECT_EQ (withHeader.song.headerTempo, 119.96f);
}

// Parses and converts in one step. The check is an EXPECT because an ASSERT can't be used in a
// function that returns a value, so after a failed parse the conversion still runs on whatever
// song came back.
KcsConversion convert (const KcsBytes& song, bool cub = false)
{
    const auto bytes = cub ? song.cub() : song.block();
    const auto parsed = parseKcsFile (bytes.data(), bytes.size(), cub);
    EXPECT_TRUE (parsed.ok) << parsed.error;
    return convertKcsFile (parsed.song);
}

// At 96 ticks to the beat, track 3 gives a note of one beat and one at 48/96 = 0.5 lasting 24/96 =
// 0.25. Track 50 is dropped and counted as a finding, and sequence 7 gets a track of its own to
// carry its scene's clip.
TEST (Kcs, tracksAreTheArrangementAndSequencesAreScenes)
{
    KcsBytes song;
    song.header = std::pair<float, unsigned> (119.96f, 96);
    song.entries = { { true, 7, "", { noteOn (0, 60, 100, 96) } },
                     { false, 3, "Bass", { noteOn (0, 40, 127, 96), noteOn (48, 41, 64, 24) } },
                     { false, 50, "High", { noteOn (0, 70, 100, 10) } } };
    const auto converted = convert (song);
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 2u);
    // Tracks come before sequences in the document, although the song lists sequence 7 first.
    EXPECT_EQ (attr (*tracks[0], "id"), "kcs_track_3");
    EXPECT_EQ (attr (*tracks[0], "name"), "Bass");
    EXPECT_EQ (attr (*tracks[1], "id"), "kcs_seq_7");
    // An empty name leaves the attribute off the track, but the scene below keeps it as an empty
    // text.
    EXPECT_FALSE (hasAttr (*tracks[1], "name"));
    const auto clip = all (*path (project, { "Arrangement" }), "Clip")[0];
    EXPECT_EQ (attr (*clip, "duration"), "1");
    EXPECT_EQ (noteTexts (*clip), (std::vector<std::string> { "0/1/40", "0.5/0.25/41" }));
    EXPECT_EQ (attr (*all (*clip, "Note")[0], "vel"), "1");
    const auto scene = all (project, "Scene")[0];
    EXPECT_EQ (attr (*scene, "id"), "kcs_scene_7");
    EXPECT_EQ (attr (*scene, "name"), "");
    EXPECT_EQ (attr (*all (*scene, "ClipSlot")[0], "id"), "kcs_slot_7");
    EXPECT_EQ (attr (*all (*scene, "ClipSlot")[0], "track"), "kcs_seq_7");
    EXPECT_EQ (attr (*path (project, { "Transport", "Tempo" }), "value"), "120") << "the header's 119.96 to a tenth";
    EXPECT_EQ (attr (*path (project, { "Application" }), "name"), "Dr. T's KCS");
    const auto findings = counts (converted.findings);
    EXPECT_EQ (findings.at ("kcs_spuren_ab_48"), 1);
    EXPECT_EQ (findings.at ("kcs_sequenzen_als_szenen"), 1);
    EXPECT_EQ (findings.at ("kcs_taktart_unbekannt"), 1);

    // Only track 50: nothing the library takes, no document and no findings.
    KcsBytes high;
    high.entries = { { false, 50, "High", { noteOn (0, 70, 100, 10) } } };
    const auto none = convert (high);
    EXPECT_FALSE (none.document.has_value());
    EXPECT_TRUE (none.findings.empty());

    // Sequences only: scenes and no arrangement; the Tiger Cub name for ".cub".
    KcsBytes sequences;
    sequences.entries = { { true, 0, "Verse", { noteOn (0, 60, 100, 24) } } };
    const auto scenesOnly = convert (sequences, true);
    EXPECT_EQ (path (*scenesOnly.document, { "Arrangement" }), nullptr);
    EXPECT_NE (path (*scenesOnly.document, { "Scenes" }), nullptr);
    EXPECT_EQ (attr (*path (*scenesOnly.document, { "Application" }), "name"), "Dr. T's Tiger Cub");
}

TEST (Kcs, theTempoComesFromTrackZeroOrTheHeader)
{
    // Returns the tempo as written in the document, or "none" without a Tempo element, together
    // with the findings by name.
    const auto tempo = [] (KcsBytes song) -> std::pair<std::string, std::map<std::string, std::int64_t>>
    {
        const auto converted = convert (song);
        const auto* t = path (*converted.document, { "Transport", "Tempo" });
        return { t == nullptr ? "none" : attr (*t, "value"), counts (converted.findings) };
    };
    // The tempo is in tenths, split over data2 and data3 with the high byte first: 1200 is 0x04B0
    // and reads as 120.
    const auto tempoEvent = [] (unsigned step, unsigned value) { return KcsEvent { step, 4, 0, value >> 8, value & 0xFF }; };

    KcsBytes changes;
    changes.entries = { { false, 0, "", { tempoEvent (0, 1200), noteOn (0, 60, 100, 24), tempoEvent (96, 1200),
                                          tempoEvent (96, 1400), tempoEvent (96, 1200) } } };
    const auto [changed, changeFindings] = tempo (changes);
    EXPECT_EQ (changed, "120");
    // The tempos are 1200, 1200, 1400 and 1200 at ticks 0, 96, 192 and 288. Repeating a value is
    // no change, so two remain: up to 1400 and back.
    EXPECT_EQ (changeFindings.at ("kcs_tempowechsel"), 2);

    KcsBytes zero;
    zero.header = std::pair<float, unsigned> (100.0f, 24);
    zero.entries = { { false, 0, "", { tempoEvent (0, 0), noteOn (0, 60, 100, 24) } } };
    const auto [zeroTempo, zeroFindings] = tempo (zero);
    EXPECT_EQ (zeroTempo, "none") << "a tempo of 0 at the start, whatever the header says";
    EXPECT_EQ (zeroFindings.at ("kcs_tempo_unbekannt"), 1);

    KcsBytes otherTrack;
    otherTrack.header = std::pair<float, unsigned> (90.0f, 24);
    otherTrack.entries = { { false, 1, "", { tempoEvent (0, 1500), noteOn (0, 60, 100, 24) } } };
    // The tempo event of 150 stands in track 1 and is ignored, so the header's 90 wins.
    EXPECT_EQ (tempo (otherTrack).first, "90");
}

TEST (Kcs, theWrapperRunsTheContentTestBeforeLoading)
{
    test::TempFolder folder;
    KcsBytes song;
    song.entries = { { false, 0, "T", { noteOn (0, 60, 100, 24) } } };
    // Within this test the name hides the helper all(), which therefore can't be called here.
    const auto all = folder.file ("song.all");
    const auto bytes = song.block();
    ASSERT_TRUE (all.replaceWithData (bytes.data(), bytes.size()));
    EXPECT_TRUE (isKcsFile (all));
    // One result serves all three imports, so each later check relies on the import before it
    // having written its own error.
    ScanResult result;
    importKcsFile (result, all, nullptr, nullptr, {}, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.sourceFormat, "kcs");

    // The same block as ".cub" lacks its prefix.
    const auto cub = folder.file ("song.cub");
    ASSERT_TRUE (cub.replaceWithData (bytes.data(), bytes.size()));
    // Sequence 0 is unused, so the block begins with 0xFFFFFFFF where the prefix needs four zero
    // bytes.
    importKcsFile (result, cub, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ (result.error, "KCS-Datei nicht lesbar: keine KCS-Datei");

    KcsBytes silent;
    const auto empty = silent.block();
    ASSERT_TRUE (all.replaceWithData (empty.data(), empty.size()));
    importKcsFile (result, all, nullptr, nullptr, {}, nullptr);
    // A block without entries passes the content test, as the first test shows, so the import gets
    // further and fails for want of notes, with another text.
    EXPECT_EQ (result.error, "KCS-Datei ohne lesbare Note");
    EXPECT_FALSE (isKcsFile (folder.file ("missing.all")));
}

} // namespace
} // namespace sarnik
