// The display rows of the project list: the texts built from a record, the
// folder labels of rows with the same name, the plugin and MIDI counts, the
// sort of every column with rows that lack a value, and the filter.

#include "App/Content/Library/ProjectRows.h"

#include "App/Shell/UiLanguage.h"

#include "App/Shell/GermanInterface.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The baseline the tests vary: an available Ableton project without title, tempo, key or counts,
// so a test sets only the fields it is about. The uid built from the id comes back as the key of
// the row, which is how the sort tests recognise their rows.
ProjectRecord record (std::int64_t id, const juce::String& path)
{
    ProjectRecord r;
    r.id = id;
    r.uid = "uid-" + juce::String (id);
    r.path = path;
    r.available = true;
    r.sourceFormat = "ableton";
    return r;
}

juce::StringArray keysOf (const std::vector<ProjectRow>& rows)
{
    juce::StringArray keys;
    for (const auto& row : rows)
        keys.add (row.key);
    return keys;
}

// Built from the code point, so the text does not depend on the encoding of the source file. The
// rows show it where a count is not known, as opposed to a count of 0.
const juce::String dash = juce::String::charToString ((juce::juce_wchar) 0x2013);
} // namespace

TEST (ProjectRows, EachRecordBecomesItsTexts)
{
    // Each case changes a fresh record, loads it alone and reads one text, or several joined with
    // a bar, from the row. Texts that must agree with each other are joined so that one comparison
    // covers them.
    const struct
    {
        const char* what;
        std::function<void (ProjectRecord&)> change;
        std::function<juce::String (const ProjectRow&)> field;
        const char* expected;
    } cases[] = {
        {"name from the file", [] (ProjectRecord&) {}, [] (const ProjectRow& r) { return r.name; }, "Song.final"},
        {"title", [] (ProjectRecord& r) { r.title = "Title"; }, [] (const ProjectRow& r) { return r.name; }, "Title"},
        {"display name first",
         [] (ProjectRecord& r)
         {
             // Both are set to show the precedence: the display name wins over the title, and the
             // title over the file name.
             r.title = "T";
             r.displayName = "Mine";
         },
         [] (const ProjectRow& r) { return r.name; }, "Mine"},
        {"missing file", [] (ProjectRecord& r) { r.available = false; }, [] (const ProjectRow& r) { return r.name; },
         "(no longer there) Song.final"},
        {"tempo rounded", [] (ProjectRecord& r) { r.tempo = "120.00001"; },
         [] (const ProjectRow& r) { return r.tempoText; }, "120"},
        {"tempo varies",
         [] (ProjectRecord& r)
         {
             // The rounded number is followed by the word for a tempo that changes. A steady tempo
             // leaves tempoValue empty, so that field is filled only when there is a longer text
             // to shorten.
             r.tempo = "120.00001";
             r.tempoAutomated = true;
         },
         [] (const ProjectRow& r) { return r.tempoText; }, "120 varies"},
        // The value alone, for a cell too narrow for the whole text.
        {"the value of a varying tempo",
         [] (ProjectRecord& r)
         {
             r.tempo = "120.761";
             r.tempoAutomated = true;
         },
         [] (const ProjectRow& r) { return r.tempoValue + " | " + r.tempoText; }, "120.761 | 120.761 varies"},
        {"a steady tempo has no value apart", [] (ProjectRecord& r) { r.tempo = "120.761"; },
         [] (const ProjectRow& r) { return r.tempoValue + " | " + r.tempoText; }, " | 120.761"},
        {"the value of a varying time signature",
         [] (ProjectRecord& r)
         {
             r.timeSigNum = "7";
             r.timeSigDen = "8";
             r.timeSigAutomated = true;
         },
         [] (const ProjectRow& r) { return r.timeSigValue + " | " + r.timeSigText; }, "7/8 | 7/8 varies"},
        {"no tempo", [] (ProjectRecord&) {}, [] (const ProjectRow& r) { return r.tempoText; }, "unknown"},
        {"time signature",
         [] (ProjectRecord& r)
         {
             r.timeSigNum = "3";
             r.timeSigDen = "4";
         },
         [] (const ProjectRow& r) { return r.timeSigText; }, "3/4"},
        {"half a time signature", [] (ProjectRecord& r) { r.timeSigNum = "4"; },
         [] (const ProjectRow& r) { return r.timeSigText; }, "unknown"},
        {"declared key",
         [] (ProjectRecord& r)
         {
             // A key set in the project wins over the computed one. The star marks it in the cell
             // and the tip explains the star.
             r.declaredKey = "A minor";
             r.songKey = "C major";
         },
         [] (const ProjectRow& r) { return r.keyText + " | " + r.keyTip; }, "A minor * | * Key set in the project"},
        {"computed key", [] (ProjectRecord& r) { r.songKey = "C major"; },
         [] (const ProjectRow& r) { return r.keyText + " | " + r.keyTip; }, "C major | Key computed from the notes"},
        {"no key", [] (ProjectRecord&) {}, [] (const ProjectRow& r) { return r.keyText + " | " + r.keyTip; },
         "unknown | "},
        {"content",
         [] (ProjectRecord& r)
         {
             // No sample is missing here, so the detail lists scenes and clips. As soon as one is
             // missing, the detail gives the missing count in their place.
             r.trackCount = 5;
             r.sampleCount = 10;
             r.sceneCount = 2;
             r.clipCount = 7;
         },
         [] (const ProjectRow& r) { return r.contentText + " | " + r.contentDetail + " | " + r.sampleCountText; },
         "5 tracks, 10 samples | 2 scenes, 7 clips | 10"},
        {"content of one each",
         [] (ProjectRecord& r)
         {
             r.trackCount = 1;
             r.sampleCount = 1;
             r.sceneCount = 1;
             r.clipCount = 1;
         },
         [] (const ProjectRow& r) { return r.contentText + " | " + r.contentDetail; },
         "1 track, 1 sample | 1 scene, 1 clip"},
        {"content of none", [] (ProjectRecord&) {},
         [] (const ProjectRow& r) { return r.contentText + " | " + r.contentDetail; },
         "0 tracks, 0 samples | 0 scenes, 0 clips"},
        {"the one sample missing",
         [] (ProjectRecord& r)
         {
             // The missing sample is already part of sampleCount, as unresolvedMissingCount stays
             // 0. The total therefore remains 1, and the singular follows that total.
             r.sampleCount = 1;
             r.missingSampleCount = 1;
         },
         [] (const ProjectRow& r) { return r.contentDetail; }, "1 of 1 sample missing"},
        // The content, the missing count and the Samples column count the same samples.
        {"missing samples",
         [] (ProjectRecord& r)
         {
             // The total is sampleCount plus unresolvedMissingCount, 10 + 1 = 11. Only one of the
             // two missing samples is added, because the other is already within the 10.
             r.sampleCount = 10;
             r.missingSampleCount = 2;
             r.unresolvedMissingCount = 1;
         },
         [] (const ProjectRow& r) { return r.contentText + " | " + r.contentDetail + " | " + r.sampleCountText; },
         "0 tracks, 11 samples | 2 of 11 samples missing | 11"},
        {"every sample missing, none found in its place",
         [] (ProjectRecord& r)
         {
             // With sampleCount at 0 the total comes from the unresolved samples alone, 0 + 87 =
             // 87. Without adding them the row would report 87 missing out of 0.
             r.trackCount = 7;
             r.missingSampleCount = 87;
             r.unresolvedMissingCount = 87;
         },
         [] (const ProjectRow& r) { return r.contentText + " | " + r.contentDetail + " | " + r.sampleCountText; },
         "7 tracks, 87 samples | 87 of 87 samples missing | 87"},
        {"application",
         [] (ProjectRecord& r)
         {
             r.applicationName = "Ableton Live";
             r.applicationVersion = "11.3.4";
         },
         [] (const ProjectRow& r) { return r.applicationText + " " + r.versionText; }, "Ableton Live 11.3.4"},
        {"no application", [] (ProjectRecord&) {},
         [] (const ProjectRow& r) { return r.applicationText + " " + r.versionText; }, "unknown unknown"},
        {"removed",
         [] (ProjectRecord& r)
         {
             // The modified time is set too, to show that the removal decides the tip even when a
             // file date is there.
             r.removedAt = 1;
             r.sourceModified = 5;
         },
         [] (const ProjectRow& r) { return r.dateTip; }, "Removed"},
        {"present", [] (ProjectRecord&) {}, [] (const ProjectRow& r) { return r.dateTip; },
         "Date from the file system"},
        {"plugin note, reader with plugins", [] (ProjectRecord&) {}, [] (const ProjectRow& r) { return r.pluginTip; },
         "Plugin count is not known"},
        {"plugin note, format without", [] (ProjectRecord& r) { r.sourceFormat = "acid"; },
         [] (const ProjectRow& r) { return r.pluginTip; }, "No plugin data for this format"},
        {"a Renoise song names its file format",
         [] (ProjectRecord& r)
         {
             // For this format the version is worded as a file format number. The next case has
             // the same 37 under another application and keeps the plain number.
             r.sourceFormat = "renoise";
             r.applicationName = "Renoise";
             r.applicationVersion = "37";
         },
         [] (const ProjectRow& r) { return r.applicationText + " " + r.versionText; }, "Renoise file format 37"},
        {"another workstation's number stays",
         [] (ProjectRecord& r)
         {
             r.applicationName = "X";
             r.applicationVersion = "37";
         },
         [] (const ProjectRow& r) { return r.applicationText + " " + r.versionText; }, "X 37"},
        {"the date in the interface language",
         [] (ProjectRecord& r) { r.sourceModified = juce::Time (2026, 11, 29, 14, 5, 0, 0, true).toMilliseconds(); },
         [] (const ProjectRow& r) { return r.dateText; }, "29 Dec 2026 14:05"},
    };
    for (const auto& c : cases)
    {
        // Only the last extension is cut from the file name, so Song.final.als becomes Song.final.
        auto r = record (1, "/music/Live/Song.final.als");
        c.change (r);
        ProjectRowSet set;
        set.load ({r});
        // An assertion that ends the test, because the lines below read row 0 and would run past
        // an empty list.
        ASSERT_EQ (set.size(), 1) << c.what;
        EXPECT_EQ (c.field (set.loadedRows()[0]), juce::String (c.expected)) << c.what;
        // A dash until counted; a format that keeps no plugins shows no count at all.
        EXPECT_EQ (set.loadedRows()[0].pluginCountText, formatHasPluginData (r.sourceFormat) ? dash : juce::String())
            << c.what;
        EXPECT_EQ (set.loadedRows()[0].midiCountText, dash) << c.what;
    }

    // German: the date and the tempo in its own writing.
    test::GermanInterface german;
    // The record is loaded while the German interface is active, so its texts come out in German.
    // The cases above were all loaded before the switch.
    auto r = record (1, "/music/Live/Song.als");
    // juce::Time counts months from 0, so 11 is December. The time is given as local time, which
    // keeps the expected 14:05 the same in other time zones.
    r.sourceModified = juce::Time (2026, 11, 29, 14, 5, 0, 0, true).toMilliseconds();
    r.tempo = "120.761";
    ProjectRowSet set;
    set.load ({r});
    EXPECT_EQ (set.loadedRows()[0].dateText, "29. Dez 2026 14:05");
    EXPECT_EQ (set.loadedRows()[0].tempoText, "120,761");
}

TEST (ProjectRows, RowsOfTheSameNameAreToldApartByTheirFolders)
{
    // A label takes as many parent folders as it needs to differ from the other rows of that name.
    // In the first case the folder Song is left out and Live is the same in both, so Music and
    // Backup are added. In the second, Y is unique by itself while the two X need A and B. Files
    // in the same folder cannot be told apart and get equal labels; a name that occurs once gets
    // none.
    const struct
    {
        std::vector<const char*> paths;
        std::vector<const char*> labels;
    } cases[] = {
        {{"D:\\Music\\Live\\Song\\Song.als", "D:\\Backup\\Live\\Song\\Song.als"}, {"Music/Live", "Backup/Live"}},
        {{"D:\\A\\X\\Song.als", "D:\\B\\X\\Song.als", "D:\\C\\Y\\Song.als"}, {"A/X", "B/X", "Y"}},
        {{"/m/sets/Song.als", "/m/sets/Song.flp"}, {"m/sets", "m/sets"}},
        {{"/m/a/One.als", "/m/b/Two.als"}, {"", ""}},
    };
    for (const auto& c : cases)
    {
        std::vector<ProjectRecord> records;
        for (size_t i = 0; i < c.paths.size(); ++i)
            records.push_back (record ((std::int64_t) i + 1, c.paths[i]));
        ProjectRowSet set;
        set.load (records);
        for (size_t i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ (set.loadedRows()[i].folderLabel, juce::String (c.labels[i])) << c.paths[i];
    }
    // The name of an unavailable file starts with the words for a missing file, so it no longer
    // equals the plain Song of the second record and neither row needs a folder.
    auto missing = record (1, "/m/a/Song.als");
    missing.available = false;
    ProjectRowSet set;
    set.load ({missing, record (2, "/m/b/Song.als")});
    EXPECT_EQ (set.loadedRows()[0].folderLabel, "") << "the prefixed name is a name of its own";
}

TEST (ProjectRows, PluginAndMidiCountsArriveLater)
{
    auto a = record (1, "/m/a.als");
    auto b = record (2, "/m/b.als");
    ProjectRowSet set;
    // Set before the load on purpose: the counts belong to the row set and must survive a change
    // of its records.
    set.setMidiCounts (std::map<std::int64_t, std::int32_t>{{1, 4}});
    set.load ({a, b});
    EXPECT_EQ (set.loadedRows()[0].midiCountText, "4") << "kept counts apply to a new load";
    EXPECT_EQ (set.loadedRows()[1].midiCountText, "0") << "a project without a count has none";

    // The values are known, missingKnown, count, missing and note, in that order. An entry that is
    // not known shows the dash instead of its 0, but its note still becomes the tip.
    std::map<std::int64_t, ProjectPluginCount> counts;
    counts[1] = {true, true, 12, 3, "note"};
    counts[2] = {false, false, 0, 0, "not counted"};
    set.setPluginCounts (counts);
    EXPECT_EQ (set.loadedRows()[0].pluginCountText, "12");
    EXPECT_EQ (set.loadedRows()[0].pluginMissingText, juce::String::fromUTF8 (" \xc2\xb7 3 missing"));
    EXPECT_EQ (set.loadedRows()[0].pluginTip, "note");
    EXPECT_EQ (set.loadedRows()[1].pluginCountText, dash);
    EXPECT_EQ (set.loadedRows()[1].pluginTip, "not counted");
    // For plugins an id without an entry means not counted, so an empty map brings the dash back.
    // MIDI counts differ: an id absent from a given map shows 0, and only nullopt brings back the
    // dash.
    set.setPluginCounts ({});
    EXPECT_EQ (set.loadedRows()[0].pluginCountText, dash);
    EXPECT_EQ (set.loadedRows()[0].pluginMissingText, "");
    set.setMidiCounts (std::nullopt);
    EXPECT_EQ (set.loadedRows()[0].midiCountText, dash);
}

TEST (ProjectRows, EveryColumnSortsWithTheRowsThatLackItsValueLast)
{
    // Paths decide between equal values; "z" rows lack the column's value.
    auto a = record (1, "/m/a.als");
    a.title = "Song 10";
    a.tempo = "120";
    a.timeSigNum = "4";
    a.timeSigDen = "4";
    a.songKey = "b minor";
    a.applicationName = "Live";
    a.applicationVersion = "11.2";
    a.sourceModified = 30;
    a.sampleCount = 3;
    auto b = record (2, "/m/b.als");
    b.title = "song 9";
    b.tempo = "90";
    b.tempoAutomated = true;
    b.timeSigNum = "3";
    b.timeSigDen = "4";
    b.declaredKey = "A major";
    b.applicationName = "live";
    b.applicationVersion = "11.10";
    b.sourceModified = 10;
    b.sampleCount = 1;
    auto c = record (3, "/m/c.als");
    c.title = "Alpha";
    c.tempo = "90";
    c.timeSigNum = "4";
    c.timeSigDen = "4";
    c.sourceModified = 20;
    c.sampleCount = 3;
    // This row has no key, time signature, application or plugin count, and its tempo is not a
    // number. Its title, date, MIDI count and a sample count of 0 are real values, so in those
    // columns it sorts like the others.
    auto z = record (4, "/m/z.als");
    z.title = "Zulu";
    z.tempo = "fast";
    z.sourceModified = 40;

    ProjectRowSet set;
    set.load ({a, b, c, z});
    std::map<std::int64_t, ProjectPluginCount> plugins;
    plugins[1] = {true, true, 5, 1, ""};
    plugins[2] = {true, true, 9, 0, ""};
    plugins[3] = {true, true, 2, 0, ""};
    set.setPluginCounts (plugins);
    // In column 12 rows a and c tie at 2 and stay in path order, giving 4 1 3 2 forwards and 2 1 3
    // 4 backwards.
    set.setMidiCounts (std::map<std::int64_t, std::int32_t>{{1, 2}, {2, 7}, {3, 2}, {4, 1}});

    // Backwards is not simply the reversed list: rows without a value stay last and tied rows keep
    // their order. In column 4 the steady 90 of row 3 stays before the varying 90 of row 2 both
    // ways. Column 10 compares missing first, so row 1 with 1 missing follows rows 3 and 2 with
    // none, whose counts are 2 and 9. Column 11 follows sampleCount, where the 0 of row 4 is the
    // smallest value and so comes first forwards.
    const struct
    {
        int column;
        const char* forwards;
        const char* backwards;
    } cases[] = {
        {2, "3 2 1 4", "4 1 2 3"},  // natural: Alpha, song 9, Song 10, Zulu
        {3, "2 1 3 4", "1 2 3 4"},  // keys ignoring case; c and z have none
        {4, "3 2 1 4", "1 3 2 4"},  // 90 before 90 varies; "fast" is no tempo
        {5, "2 1 3 4", "1 3 2 4"},  // z has no time signature
        {6, "2 3 1 4", "4 1 3 2"},
        {7, "1 2 3 4", "2 1 3 4"},  // the same name ignoring case, then 11.2 before 11.10; c and z have none
        {8, "1 2 3 4", "2 1 3 4"},  // 11.2 before 11.10
        {10, "3 2 1 4", "1 2 3 4"}, // missing plugins, then count; z has no count
        {11, "4 2 1 3", "1 3 2 4"},
        {12, "4 1 3 2", "2 1 3 4"},
    };
    for (const auto& test : cases)
    {
        set.sortBy (test.column, true);
        // removeCharacters drops the single characters u, i, d and the hyphen wherever they occur,
        // which leaves only the ids and the spaces between them.
        EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"),
                   juce::String (test.forwards))
            << "column " << test.column << " forwards";
        set.sortBy (test.column, false);
        EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"),
                   juce::String (test.backwards))
            << "column " << test.column << " backwards";
    }
}

TEST (ProjectRows, NamesEqualWithoutCaseGoInPathOrderInBothDirections)
{
    // The paths a, b, c and d belong to rows 2, 3, 1 and 5, so that order among the equal names
    // can come only from the paths. Alpha has the first path of all, yet goes last backwards,
    // since the direction turns the names around but not the paths.
    auto lower = record (1, "/m/c.als");
    lower.title = "song";
    auto title = record (2, "/m/a.als");
    title.title = "Song";
    auto upper = record (3, "/m/b.als");
    upper.title = "SONG";
    auto other = record (4, "/m/0.als");
    other.title = "Alpha";
    // The shown name of a missing file has a prefix, but the row is expected among the other
    // songs, so the sort must not use the prefixed text.
    auto gone = record (5, "/m/d.als");
    gone.title = "song";
    gone.available = false;
    ProjectRowSet set;
    set.load ({lower, title, upper, other, gone});
    set.sortBy (projectColumns::name, true);
    EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"), "4 2 3 1 5");
    set.sortBy (projectColumns::name, false);
    EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"), "2 3 1 5 4");
}

TEST (ProjectRows, NamesThatCompareEqualButDifferInSpacesGoInPathOrderTogether)
{
    // "Mix  2" and "Mix 2" are one name to the natural order, so their paths alone decide
    // between them, whichever of the two spellings each row has.
    const struct
    {
        int id;
        const char* path;
        const char* title;
    } named[] = {{1, "/m/b.als", "Mix  2"}, {2, "/m/a.als", "Mix 2"}, {3, "/m/c.als", "Mix 2"},
                 {4, "/m/0.als", "Mix 12"}, {5, "/m/d.als", "mix 3"}};
    std::vector<ProjectRecord> records;
    for (const auto& n : named)
    {
        records.push_back (record (n.id, n.path));
        records.back().title = n.title;
    }
    ProjectRowSet set;
    set.load (records);
    set.sortBy (projectColumns::name, true);
    EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"), "2 1 3 5 4");
    set.sortBy (projectColumns::name, false);
    EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" ").removeCharacters ("uid-"), "4 5 2 1 3");
}

TEST (ProjectRows, KeysShowInTheInterfaceLanguageAndSortAsStored)
{
    // The destructor sets English again when the test ends, also when a failed assertion leaves it
    // early. The language is shared by the whole process, so later tests would otherwise see
    // German texts.
    struct German
    {
        German() { applyUiLanguage ("de", "en"); }
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    auto sharp = record (1, "/m/a.als");
    sharp.songKey = "C# major";
    auto plain = record (2, "/m/b.als");
    plain.songKey = "C major";
    auto declared = record (3, "/m/c.als");
    declared.declaredKey = "A minor";
    declared.songKey = "C major";
    // Not a key name that can be translated, so it is shown as it is stored.
    auto odd = record (4, "/m/d.als");
    odd.songKey = "Cm";

    ProjectRowSet set;
    set.load ({sharp, plain, declared, odd});
    juce::StringArray shown;
    for (const auto& row : set.loadedRows())
        shown.add (row.keyText);
    EXPECT_EQ (shown.joinIntoString (" | "), "Des-Dur | C-Dur | a-Moll * | Cm");

    // "C major" before "C# major", whatever the shown names: the stored names decide.
    set.sortBy (3, true);
    EXPECT_EQ (keysOf (set.sortedRows()).joinIntoString (" "), "uid-3 uid-2 uid-1 uid-4");
}

TEST (ProjectRows, TheFilterKeepsTheSortedRowsOfItsIds)
{
    std::vector<ProjectRecord> records;
    // Paths run against the ids: project 1 gets 5.als and project 5 gets 1.als. Sorted by name the
    // rows are 5 4 3 2 1, and the filter leaves 4 and 2 in that order.
    for (int i = 1; i <= 5; ++i)
        records.push_back (record (i, "/m/" + juce::String (6 - i) + ".als"));
    ProjectRowSet set;
    // The filter is set while there are no rows. It is kept through the load and takes effect with
    // the sort that follows.
    set.setFilter (std::set<std::int64_t>{2, 4});
    set.load (records);
    EXPECT_EQ (set.visibleCount(), 5) << "a load shows every row until the next sort or filter";
    set.sortBy (2, true);
    EXPECT_EQ (keysOf (set.filteredRows()), (juce::StringArray{"uid-4", "uid-2"}));
    EXPECT_TRUE (set.hasFilter());
    set.setFilter (std::nullopt);
    EXPECT_EQ (set.visibleCount(), 5);
    EXPECT_FALSE (set.hasFilter());
    set.setFavorite ("uid-3", true);
    EXPECT_TRUE (set.findByKey ("uid-3")->favorite);
    EXPECT_FALSE (set.findByKey ("nope").has_value());
    // Keys without a row, such as x, are left out of the counts.
    EXPECT_EQ (set.formatCounts ({"uid-1", "uid-3", "x"}), (std::map<juce::String, int>{{"ableton", 2}}));
    // The loop starts below the first column and ends after the last, so ids outside the table are
    // covered too. Sortable are 2 to 12 except 9.
    for (int id = -1; id <= 13; ++id)
        EXPECT_EQ (isSortableProjectColumn (id), id != 1 && id != 9 && id >= 2 && id <= 12) << id;
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectRows, TheNameOrderIsTheFrameworksNaturalOrder)
{
    // Comparisons promise only a sign, not a size, so results such as -5 and -1 both become -1
    // before they are compared.
    const auto sign = [] (int v) { return (v > 0) - (v < 0); };
    // The order of the rows compares texts prepared once by naturalTextOf. It has to agree with
    // compareNatural of JUCE, here called case-sensitive, for whatever pair it is given.
    const auto check = [&] (const juce::String& a, const juce::String& b)
    {
        EXPECT_EQ (sign (compareNaturalText (naturalTextOf (a), naturalTextOf (b))), sign (a.compareNatural (b, true)))
            << "\"" << a << "\" against \"" << b << "\"";
    };
    // Spaces, numbers with and without leading zeros, punctuation, letters outside ASCII,
    // wide spaces and digits of other scripts, and the ends of the texts.
    const juce::StringArray edges{"", " ", "  ", "a", "a ", " a", "a  b", "a b", "ab", "7", "007", "07", "70", "a1b",
                                  "a01b", "a10", "a9", "a9 ", "-a", "_", "a-b", "a_b", "\t1", "1\t"};
    // Both loops run over the full list, so a text meets itself, which must give 0, and two
    // different texts are compared in both directions.
    for (const auto& a : edges)
        for (const auto& b : edges)
            check (a, b);

    // Space and 0 appear twice to come up more often, as runs of spaces and leading zeros are
    // where two natural orders drift apart most easily.
    const juce::String alphabet = juce::String::fromUTF8 ("  \t0019aAbZz-_.(\xc3\xa9\xc3\x84\xd9\xa3\xe3\x80\x80\xc2\xa0\x1f");
    // A fixed seed makes the same texts on each run, so a failure can be repeated.
    juce::Random random (20);
    const auto text = [&]
    {
        juce::String t;
        // The length is drawn once, from 0 to 7. Texts this short often share a beginning, and the
        // empty text takes part as well.
        for (int n = random.nextInt (8); n > 0; --n)
            t += alphabet[random.nextInt (alphabet.length())];
        return t;
    };
    for (int i = 0; i < 20000; ++i)
        check (text(), text());
}
} // namespace sarnik
