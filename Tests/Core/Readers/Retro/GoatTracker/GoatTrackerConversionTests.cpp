// The GoatTracker conversion on songs built in memory: note lengths from the
// next event, the orderlist walk with repeats, transpositions and restarts,
// voices and subtunes as tracks, arrangement and scenes, its findings, and
// the cap on the notes of one file.

#include "Core/Readers/Retro/GoatTracker/GoatTrackerConversion.h"
#include "Core/Readers/Retro/RetroTestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

using Row = GoatTrackerRow;
constexpr std::uint8_t keyOff = 0xBE;

GoatTrackerSong song (std::vector<std::vector<std::vector<std::uint8_t>>> subtunes,
                      std::vector<std::vector<Row>> patterns)
{
    GoatTrackerSong s;
    s.identifier = "GTS5";
    s.voiceCount = subtunes.empty() ? 3 : (int) subtunes.front().size();
    s.subtunes = std::move (subtunes);
    s.patterns = std::move (patterns);
    return s;
}

std::vector<std::uint8_t> list (std::initializer_list<std::uint8_t> entries, std::uint8_t restart = 0)
{
    std::vector<std::uint8_t> out (entries);
    out.push_back (0xFF);
    out.push_back (restart);
    return out;
}

std::vector<Row> rows (std::size_t count, std::initializer_list<std::pair<std::size_t, Row>> placed)
{
    std::vector<Row> out (count, Row { 0, 0, 0, 0 });
    for (const auto& [at, row] : placed)
        out[at] = row;
    return out;
}

TEST (GoatTrackerConversion, notesLastUntilTheVoicesNextEventOrTheSubtuneEnd)
{
    // Voice 1: a note at row 3 ended by a key-off at row 7; voice 2: a note that runs to the end.
    const auto converted = GoatTrackerSongToProject (
        song ({ { list ({ 0 }), list ({ 1 }) } },
              { rows (16, { { 3, { 0x70, 1, 0, 0 } }, { 7, { keyOff, 0, 0, 0 } } }),
                rows (8, { { 2, { 0x60, 1, 0, 0 } }, { 4, { 0x72, 1, 3, 0 } } }) }));
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    const auto clips = all (project, "Clips");
    ASSERT_EQ (clips.size(), 2u);
    EXPECT_EQ (attr (*clips[0], "track"), "goattracker_voice_1");
    EXPECT_EQ (noteTexts (*clips[0]), (std::vector<std::string> { "0.75/1/28" }));
    // The row with command 3 starts no note; the shorter list loops to row 16 and ends the first note there.
    EXPECT_EQ (noteTexts (*clips[1]), (std::vector<std::string> { "0.5/2/12", "2.5/1.5/12" }));
    EXPECT_EQ (attr (*all (project, "Clip")[0], "duration"), "4");

    EXPECT_EQ (childNames (project), (std::vector<std::string> { "Application", "Transport", "Structure", "Arrangement" }));
    EXPECT_EQ (attr (*path (project, { "Application" }), "version"), "GTS5");
    EXPECT_TRUE (path (project, { "Transport" })->children.empty());
    const auto findings = counts (converted.findings);
    EXPECT_EQ (findings.at ("goattracker_keyoff_befehle"), 1);
    EXPECT_EQ (findings.at ("goattracker_portamento_befehle"), 2);
    for (const char* always : { "goattracker_tempo_unbekannt", "goattracker_taktart_unbekannt", "goattracker_takte_unbekannt" })
        EXPECT_EQ (findings.at (always), 1) << always;
    EXPECT_EQ (findings.count ("goattracker_noten_gekappt"), 0u);
}

TEST (GoatTrackerConversion, theOrderlistWalkRepeatsTransposesAndLoopsToTheLongestVoice)
{
    // Voice 1: repeat twice a 16-row pattern (32 rows). Voice 2: a 4-row pattern that
    // loops through its restart position until row 32. Voice 3: transpositions.
    const auto converted = GoatTrackerSongToProject (song (
        { { list ({ 0xD1, 0 }), list ({ 1 }), list ({ 0xE0, 2, 0xFE, 2, 0xF0, 2 }) } },
        { rows (16, { { 0, { 0x70, 1, 0, 0 } } }), rows (4, { { 0, { 0x6C, 1, 0, 0 } } }),
          rows (2, { { 0, { 0x70, 1, 0, 0 } }, { 1, { 0x60, 1, 0, 0 } } }) }));
    ASSERT_TRUE (converted.document.has_value());
    const auto clips = all (*converted.document, "Clips");
    ASSERT_EQ (clips.size(), 3u);
    EXPECT_EQ (attr (*all (*converted.document, "Clip")[0], "duration"), "8");
    EXPECT_EQ (noteTexts (*clips[0]), (std::vector<std::string> { "0/4/28", "4/4/28" }));
    EXPECT_EQ (noteTexts (*clips[1]).size(), 8u);
    EXPECT_EQ (noteTexts (*clips[1]).back(), "7/1/24");
    // 0x70 under 0xE0 is key 12; 0x60 under 0xE0 leaves the MIDI range; 0xFE moves up 14.
    // The list plays 6 rows, then loops from its restart position to row 32.
    const auto voice3 = noteTexts (*clips[2]);
    ASSERT_GE (voice3.size(), 5u);
    EXPECT_EQ (voice3[0], "0/0.5/12");
    EXPECT_EQ (voice3[1], "0.5/0.25/42");
    EXPECT_EQ (voice3[2], "0.75/0.25/26");
    EXPECT_EQ (voice3[3], "1/0.25/28");
    EXPECT_EQ (voice3[4], "1.25/0.25/12");
    EXPECT_GE (counts (converted.findings).at ("goattracker_tonhoehe_unlesbar"), 1);
}

TEST (GoatTrackerConversion, subtunesBecomeTheArrangementAndScenes)
{
    const auto notesIn = [] (std::uint8_t pattern) { return list ({ pattern }); };
    // Pattern 0 has a note, pattern 1 none.
    const std::vector<std::vector<Row>> patterns { rows (4, { { 0, { 0x70, 1, 0, 0 } } }), rows (4, {}) };

    // The second voice has notes only in the second subtune: a track and a clip slot, no arrangement clip.
    const auto converted = GoatTrackerSongToProject (
        song ({ { notesIn (0), notesIn (1) }, { notesIn (1), notesIn (0) } }, patterns));
    ASSERT_TRUE (converted.document.has_value());
    const auto& project = *converted.document;
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (attr (*tracks[1], "id"), "goattracker_voice_2");
    EXPECT_EQ (attr (*tracks[1], "name"), "SID 2");
    EXPECT_EQ (all (*path (project, { "Arrangement" }), "Clips").size(), 1u);
    const auto scenes = all (project, "Scene");
    ASSERT_EQ (scenes.size(), 1u);
    EXPECT_EQ (attr (*scenes[0], "id"), "goattracker_scene_1");
    EXPECT_EQ (attr (*scenes[0], "name"), "Subtune 2");
    const auto slots = all (*scenes[0], "ClipSlot");
    ASSERT_EQ (slots.size(), 1u);
    EXPECT_EQ (attr (*slots[0], "id"), "goattracker_scene_1_1");
    EXPECT_EQ (attr (*slots[0], "track"), "goattracker_voice_2");

    // One subtune: no Scenes.
    const auto single = GoatTrackerSongToProject (song ({ { notesIn (0), notesIn (1) } }, patterns));
    ASSERT_TRUE (single.document.has_value());
    EXPECT_EQ (path (*single.document, { "Scenes" }), nullptr);
    EXPECT_EQ (counts (single.findings).count ("goattracker_erster_subtune_still"), 0u);

    // A silent first subtune: no arrangement, the later subtunes as scenes, and a finding that says so.
    const auto silentFirst =
        GoatTrackerSongToProject (song ({ { notesIn (1) }, { notesIn (0) }, { notesIn (1) } }, patterns));
    ASSERT_TRUE (silentFirst.document.has_value());
    EXPECT_EQ (childNames (*silentFirst.document),
               (std::vector<std::string> { "Application", "Transport", "Structure", "Scenes" }));
    EXPECT_EQ (all (*silentFirst.document, "Track").size(), 1u);
    const auto silentScenes = all (*silentFirst.document, "Scene");
    ASSERT_EQ (silentScenes.size(), 2u);
    EXPECT_EQ (noteTexts (*silentScenes[0]), (std::vector<std::string> { "0/1/28" }));
    EXPECT_TRUE (all (*silentScenes[1], "ClipSlot").empty());
    EXPECT_EQ (counts (silentFirst.findings).at ("goattracker_erster_subtune_still"), 1);

    // No note in any subtune: no document and no findings.
    const auto silent = GoatTrackerSongToProject (song ({ { notesIn (1) }, { notesIn (1) } }, patterns));
    EXPECT_FALSE (silent.document.has_value());
    EXPECT_TRUE (silent.findings.empty());
}

TEST (GoatTrackerConversion, loopsWithoutPatternsAndMissingPatternsEndTheWalk)
{
    // Only a transposition before the end mark, and a missing pattern that still counts.
    const auto converted = GoatTrackerSongToProject (
        song ({ { list ({ 0 }), list ({ 0xE0 }), list ({ 9, 0 }) } }, { rows (4, { { 0, { 0x70, 1, 0, 0 } } }) }));
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ (counts (converted.findings).at ("goattracker_orderliste_unlesbar"), 1);
    EXPECT_EQ (all (*converted.document, "Clips").size(), 2u);
}

TEST (GoatTrackerConversion, aVoiceOfTheEndMarkAloneStaysSilent)
{
    const std::vector<std::uint8_t> endMarkAlone { 0xFF, 0 };
    const auto converted = GoatTrackerSongToProject (
        song ({ { list ({ 0 }), list ({ 0 }), list ({ 0 }) }, { list ({ 0 }), endMarkAlone, endMarkAlone } },
              { rows (4, { { 0, { 0x70, 1, 0, 0 } } }) }));
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ (all (*converted.document, "ClipSlot").size(), 1u);
    EXPECT_EQ (all (*converted.document, "Note").size(), 4u);
    EXPECT_EQ (counts (converted.findings).count ("goattracker_orderliste_unlesbar"), 0u);
}

TEST (GoatTrackerConversion, oneOrderlistOfRepeatsIsCappedWithAFinding)
{
    // 127 entries of sixteen repeats of a pattern of 254 notes: half a million notes
    // from one orderlist, in every one of six voices.
    std::vector<std::uint8_t> repeats;
    for (int i = 0; i < 127; ++i)
    {
        repeats.push_back (0xDF);
        repeats.push_back (0);
    }
    repeats.push_back (0xFF);
    repeats.push_back (0);
    std::vector<Row> busy (254, Row { 0x70, 1, 0, 0 });
    const auto converted = GoatTrackerSongToProject (
        song ({ std::vector<std::vector<std::uint8_t>> (6, repeats) }, { busy }));
    ASSERT_TRUE (converted.document.has_value());
    EXPECT_EQ ((std::int64_t) all (*converted.document, "Note").size(), retroNoteCap);
    EXPECT_EQ (counts (converted.findings).at ("goattracker_noten_gekappt"), 6 * 127 * 16 * 254 - retroNoteCap);
}

} // namespace
} // namespace sarnik
