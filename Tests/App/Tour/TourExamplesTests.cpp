// The tour's example library: the nine projects with their keys and texts, the
// opened project's head, tabs and arrangement, and the studio's tiles and dock;
// the tab labels and the counted words follow the interface language, the
// invented names do not.

#include "App/ProjectDetail/Pictures.h"
#include "App/Shell/GermanInterface.h"
#include "App/Tour/TourExamples.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (TourExamples, NineProjectsKeyedInTheirOrder)
{
    // Despite the singular name, this returns the whole list of nine rows.
    const auto rows = tourExampleProject();
    ASSERT_EQ (rows.size(), 9u);
    // Every second row is compared in full; the loop further down checks what all nine have in
    // common. A project without a known key shows the word "unknown", not an empty text.
    const struct
    {
        int index;
        const char* name;
        const char* key;
        const char* tempo;
        const char* signature;
        const char* workstation;
        const char* counts;
        const char* clips;
    } cases[] = {
        {0, "Warehouse Dub", "F minor", "124", "4/4", "ableton", "14 tracks, 22 samples", "8 scenes, 31 clips"},
        {2, "Trap Idea 14", "unknown", "140", "4/4", "flstudio", "11 tracks, 18 samples", "0 scenes, 9 clips"},
        {4, "Film Cue 3", "E minor", "88", "3/4", "reaper", "8 tracks, 11 samples", "0 scenes, 14 clips"},
        {6, "Lofi Keys", "unknown", "82", "4/4", "flstudio", "5 tracks, 4 samples", "0 scenes, 6 clips"},
        {8, "Modular Jam", "G minor", "118", "4/4", "ableton", "10 tracks, 7 samples", "6 scenes, 20 clips"},
    };
    for (const auto& c : cases)
    {
        const auto& row = rows[(std::size_t) c.index];
        EXPECT_EQ (row.name, c.name);
        EXPECT_EQ (row.keyText, c.key) << c.name;
        EXPECT_EQ (row.tempoText, c.tempo) << c.name;
        EXPECT_EQ (row.timeSigText, c.signature) << c.name;
        EXPECT_EQ (row.format, c.workstation) << c.name;
        EXPECT_EQ (row.contentText, c.counts) << c.name;
        EXPECT_EQ (row.contentDetail, c.clips) << c.name;
    }
    // Counts the rows in 3/4 so that the example keeps exactly one project with another time
    // signature, Film Cue 3.
    int threeFour = 0;
    for (int i = 0; i < 9; ++i)
    {
        const auto& row = rows[(std::size_t) i];
        // Keys count from 1, so row 0 has "tour-demo-1".
        EXPECT_EQ (row.key, "tour-demo-" + juce::String (i + 1));
        EXPECT_TRUE (row.dateText.contains ("2026")) << row.name;
        EXPECT_TRUE (row.available) << row.name;
        EXPECT_FALSE (row.removed) << row.name;
        EXPECT_TRUE (row.pluginCountText.isEmpty()) << "every other field stays empty";
        threeFour += row.timeSigText == "3/4" ? 1 : 0;
    }
    EXPECT_EQ (threeFour, 1);
    // The row's remaining texts are checked on this one project: path, version and application
    // name.
    EXPECT_EQ (rows[1].path, "Cubase Projects/Night Bus/Night Bus Sketch.cpr");
    EXPECT_EQ (rows[1].versionText, "14.0.5");
    EXPECT_EQ (rows[1].applicationText, "Cubase");
}

TEST (TourExamples, TheOpenedProjectHasItsHeadTabsAndThirtyTwoBars)
{
    const auto head = tourExampleName();
    EXPECT_EQ (head.name, "Warehouse Dub");
    EXPECT_EQ (head.tempoText, "124");
    EXPECT_EQ (head.timeSignatureText, "4/4");
    // The head fills in just the name, tempo and time signature.
    EXPECT_TRUE (head.applicationName.isEmpty() && head.path.isEmpty() && head.sourceFormat.isEmpty());

    const auto tabs = tourExampleCounts();
    // The second value is the tab's id, not its place in the row: Instruments stands fifth but has
    // id 6, and Plugins after it has 4. Captions carry their count in brackets, except for
    // Arrangement.
    const std::vector<std::pair<const char*, int>> expected{
        {"Arrangement", 0},     {"Samples (22)", 1}, {"MIDI (31)", 2},        {"Sessions (24)", 3},
        {"Instruments (2)", 6}, {"Plugins (12)", 4}, {"Import notes (3)", 5},
    };
    ASSERT_EQ (tabs.size(), expected.size());
    for (std::size_t i = 0; i < tabs.size(); ++i)
    {
        EXPECT_EQ (tabs[i].caption, expected[i].first);
        EXPECT_EQ (tabs[i].tabId, expected[i].second);
    }

    const auto arrangement = tourExampleTracks();
    ASSERT_EQ (arrangement.lanes.size(), 6u);
    EXPECT_EQ (arrangement.lanes[1].name, "Dub Chords");
    EXPECT_EQ (arrangement.lanes[1].colour, 0xffa85c00u);
    EXPECT_EQ (arrangement.lanes[5].name, "FX");
    EXPECT_TRUE (arrangement.hasEnd);
    // At 960 ticks per beat this is 128 beats, or 32 bars in 4/4. One bar is 3840 ticks.
    EXPECT_EQ (arrangement.endTick, 122880);
    EXPECT_EQ (arrangement.ticksPerBeat, 960);
    ASSERT_EQ (arrangement.placements.size(), 10u);
    // The end is the maximum over all clips and not the end of the last one in the list, because
    // the list is sorted by lane first.
    std::int64_t lastEnd = 0;
    for (std::size_t i = 0; i < arrangement.placements.size(); ++i)
    {
        const auto& p = arrangement.placements[i];
        // Each clip carries its own copy of the lane's name and colour, and p.lane is used
        // directly as an index into the lanes. Moving a clip to another lane means changing all
        // three.
        EXPECT_EQ (p.name, arrangement.lanes[(std::size_t) p.lane].name) << "clip " << p.clipId;
        EXPECT_EQ (p.colour, arrangement.lanes[(std::size_t) p.lane].colour) << "clip " << p.clipId;
        EXPECT_EQ (p.notes.boxes.size(), 4u);
        EXPECT_FALSE (p.notes.boxes[0].velocity.has_value());
        lastEnd = std::max (lastEnd, p.start + p.length);
        if (i > 0)
        {
            // Compares each clip with the one before it. Clips 3, 7 and 10 share the lane Dub
            // Chords and start at 30720, 61440 and 92160, so they must follow each other in that
            // order.
            const auto& before = arrangement.placements[i - 1];
            EXPECT_TRUE (before.lane < p.lane || (before.lane == p.lane && before.start <= p.start))
                << "by lane, then start";
        }
    }
    // Clip 10 starts at 92160 and lasts 30720, which gives 122880. A longer or later clip needs a
    // new endTick as well.
    EXPECT_EQ (lastEnd, arrangement.endTick) << "the arrangement ends with clip 10";

    // The clips of the table: clip, lane name, start, length.
    const struct
    {
        // Eight of the ten clips are listed; 5 and 8 are covered by the general checks above. The
        // lengths are whole bars: 15360 ticks are 4 bars and 30720 are 8.
        std::int64_t id;
        const char* track;
        std::int64_t start, length;
    } clips[] = {{1, "Kick", 0, 30720},       {2, "Pad", 0, 15360},         {3, "Dub Chords", 30720, 15360},
                 {4, "Bass", 15360, 30720},   {6, "FX", 46080, 15360},      {7, "Dub Chords", 61440, 30720},
                 {9, "Kick", 76800, 15360},   {10, "Dub Chords", 92160, 30720}};
    for (const auto& c : clips)
    {
        // Looked up by id, because sorting by lane means that a clip's id does not tell its place
        // in the list.
        const auto found = std::find_if (arrangement.placements.begin(), arrangement.placements.end(),
                                         [&] (const ArrangementPlacement& p) { return p.clipId == c.id; });
        // Must stop the test: the lines below read through the iterator, which is not allowed at
        // the end position.
        ASSERT_NE (found, arrangement.placements.end()) << c.id;
        EXPECT_EQ (found->name, c.track) << c.id;
        EXPECT_EQ (found->start, c.start) << c.id;
        EXPECT_EQ (found->length, c.length) << c.id;
    }
}

TEST (TourExamples, TheStudioShowsEightTilesAndTheFirstInTheDock)
{
    const auto tiles = tourExampleClips();
    ASSERT_EQ (tiles.size(), 8u);
    // Title and project of each tile, in display order. The projects are names from the example
    // list, so the studio and the library tell one story.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"Dub Chords 2", "Warehouse Dub"}, {"Stab Loop", "Deep Chords Template"}, {"Chord Pad A", "Modular Jam"},
        {"Dub Chords", "Sunset Bass Study"}, {"Keys Verse", "Lofi Keys"},        {"Minor Stabs", "Warehouse Dub"},
        {"Pluck 7", "Trap Idea 14"},        {"Organ Hit", "Night Bus Sketch"},
    };
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        // The cast applies to i alone and the 1 is added afterwards, so ids run from 1 to 8.
        EXPECT_EQ (tiles[i].id, (std::int64_t) i + 1);
        EXPECT_EQ (tiles[i].title, expected[i].first);
        EXPECT_EQ (tiles[i].secondLine, expected[i].second);
        EXPECT_EQ (tiles[i].thirdLineStart, "4 bars");
        EXPECT_EQ (tiles[i].thirdLinePart, "F min");
        EXPECT_EQ (tiles[i].countText, "1 use");
        // Stops the test on a null pointer, since the next line reads through it.
        ASSERT_NE (tiles[i].notes, nullptr);
        EXPECT_EQ (tiles[i].notes->boxes.size(), 3u);
        EXPECT_FALSE (tiles[i].isFile);
    }
    // Both sets of tiles are alive during the comparison, so different addresses prove that there
    // are two separate note pictures and not a shared one.
    EXPECT_NE (tourExampleClips()[0].notes, tiles[0].notes) << "each call builds fresh values";

    // The dock shows the first tile's clip, so id, title, project and length must agree with tile
    // 0. Some texts have another form here: the key is "F minor" where the tile has the short "F
    // min".
    const auto dock = tourExampleSamples();
    EXPECT_EQ (dock.id, 1);
    EXPECT_EQ (dock.title, "Dub Chords 2");
    EXPECT_EQ (dock.where, "Warehouse Dub");
    EXPECT_EQ (dock.length, "4 bars");
    EXPECT_EQ (dock.key, "F minor");
    EXPECT_EQ (dock.tempo, "124");
    // A text of its own, not derived from the picture, which holds three boxes.
    EXPECT_EQ (dock.notes, "12 notes");
    ASSERT_NE (dock.picture, nullptr);
    EXPECT_EQ (dock.picture->boxes.size(), 3u);
    ASSERT_EQ (dock.projects.size(), 1u);
    EXPECT_EQ (dock.projects[0].projectName, "Warehouse Dub");
    EXPECT_EQ (dock.projects[0].countText, "1 use");
    EXPECT_TRUE (dock.status.isEmpty());
}

TEST (TourExamples, OnlyTheTabLabelsFollowTheLanguage)
{
    // The mapping also offers a translation for "Warehouse Dub". It is there as bait: if a project
    // name were passed through the lookup, it would come out as "Lagerhaus" and the last two
    // checks would fail.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Deutsch\n\"Samples (COUNT)\" = \"Proben (COUNT)\"\n\"Arrangement\" = \"Anordnung\"\n"
        "\"Warehouse Dub\" = \"Lagerhaus\"\n",
        false));
    // All three values are built while the mapping is installed; after the reset below they keep
    // the texts they got here.
    const auto tabs = tourExampleCounts();
    const auto rows = tourExampleProject();
    const auto head = tourExampleName();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (tabs[0].caption, "Anordnung");
    // The key contains the word COUNT. With the number put in first, the lookup would search for
    // "Samples (22)", find no entry and leave the English text.
    EXPECT_EQ (tabs[1].caption, "Proben (22)") << "translated first, the count put in after";
    EXPECT_EQ (rows[0].name, "Warehouse Dub");
    EXPECT_EQ (head.name, "Warehouse Dub");
}

TEST (TourExamples, TheCountedWordsAreThoseOfTheRealListInGerman)
{
    // The object needs a name so that it lives until the test ends. Without one it would be
    // destroyed on this line, before the examples are built.
    const test::GermanInterface german;
    const auto rows = tourExampleProject();
    const auto tiles = tourExampleClips();
    const auto dock = tourExampleSamples();
    // Covers singular and plural ("1 Verwendung", "4 Takte"), a count of zero, which takes the
    // plural, and the word for a missing key. The last row makes sure that a project name stays as
    // it is.
    const struct
    {
        juce::String shown;
        const char* german;
    } cases[] = {
        {rows[0].contentText, "14 Spuren, 22 Samples"},
        {rows[0].contentDetail, "8 Szenen, 31 Clips"},
        {rows[3].contentText, "6 Spuren, 0 Samples"},
        {rows[2].keyText, "unbekannt"},
        {tiles[0].thirdLineStart, "4 Takte"},
        {tiles[0].countText, "1 Verwendung"},
        {dock.length, "4 Takte"},
        {dock.notes, "12 Noten"},
        {dock.projects[0].countText, "1 Verwendung"},
        {rows[0].name, "Warehouse Dub"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.shown, juce::String::fromUTF8 (c.german));
}
} // namespace sarnik
