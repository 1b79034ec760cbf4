/*
 * Builds small in-memory libraries of projects and checks how they are joined into songs, and how
 * a song gets its representative, name, year and DAW key. Paths are plain text here and the tests
 * open no files. A song refers to its versions and its representative by index into
 * library.projects, while version groups refer to projects by id, so the push order matters and
 * the two numbers must not be mixed. The summary test first stores the built songs in the library
 * and then counts them.
 */
#include "App/MusicDna/DnaSongs.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Leaves note count, track count, hand year and date in file untouched, so a test that depends on
// one of them sets it after the push. The modified time is in milliseconds.
DnaProject makeProject (std::int64_t id, const std::string& path, const std::string& format, std::int64_t modified = 0)
{
    DnaProject p;
    p.id = id;
    p.uid = "uid-" + std::to_string (id);
    p.path = path;
    p.sourceFormat = format;
    p.sourceModified = modified;
    return p;
}

// Noon keeps the moment clear of both midnights. juce::Time counts months from 0 but days from 1,
// so msOfLocal (2021, 3, 1) is 1 April 2021.
std::int64_t msOfLocal (int year, int month, int day)
{
    return juce::Time (year, month, day, 12, 0, 0, 0, true).toMilliseconds();
}

// Returns a pointer into the given vector, so that vector must outlive it and stay unchanged. The
// first match wins, and an unknown name gives nullptr, which some tests expect on purpose.
const DnaSong* songNamed (const std::vector<DnaSong>& songs, const std::string& name)
{
    for (const auto& s : songs)
        if (s.name == name)
            return &s;
    return nullptr;
}
} // namespace

TEST (DnaSongs, theRepresentativeHasNearlyTheMostNotesAndTracksThenIsNewest)
{
    using Facts = std::vector<DnaVersionFacts>;
    struct Case
    {
        const char* what;
        Facts versions;
        std::size_t expected;
    };
    // Each version is note count, track count and time; the expected value is an index. In the
    // last case version 0 has 1000 notes but 1 of 10 tracks, and version 1 has 10 tracks but 10 of
    // 1000 notes, so neither qualifies. The choice then falls back to the most notes, and time 7
    // beats 5, giving index 2.
    const std::vector<Case> cases {
        {"500 of 1000 notes is no candidate, though newer", {{1000, 4, 10}, {500, 4, 20}}, 0},
        {"600 of 1000 notes is", {{1000, 4, 10}, {600, 4, 20}}, 1},
        {"equal times: the later version", {{1000, 4, 10}, {900, 4, 10}}, 1},
        {"too few tracks", {{1000, 10, 10}, {1000, 5, 20}}, 0},
        {"unknown notes are no candidates", {{std::nullopt, 9, 30}, {100, 9, 20}}, 1},
        {"no note count known: tracks decide", {{std::nullopt, 2, 30}, {std::nullopt, 10, 20}}, 1},
        {"no candidate: the most notes, newest", {{1000, 1, 5}, {10, 10, 50}, {1000, 1, 7}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseRepresentative (c.versions), c.expected) << c.what;
}

TEST (DnaSongs, foreignLookWordsComeFromWholeWords)
{
    // Words split at a change to upper case, before digits and at underscores. "Templates" and
    // "Latest" contain "template" and "test" only as parts of longer words, so they give nothing.
    // "new project" needs both words in that order, which is why "Project New" gives nothing.
    const std::vector<std::pair<std::string, std::string>> names {
        {"My Remake 2", "remake"}, {"NewProject3", "new project"}, {"Templates", ""}, {"Untitled", "untitled"},
        {"Song ft Anna", "ft"},     {"Project New", ""},            {"demo_vorlage", "demo"}, {"Latest", ""},
    };
    for (const auto& [name, word] : names)
        EXPECT_EQ (foreignLookWord (name), word) << name;

    // The song folder's name comes first, then the file's.
    EXPECT_EQ (songForeignLookWord (makeProject (1, "/m/Test Song/final.als", "ableton")), "test");
    // The folder name "Song" yields no word, so the file name decides.
    EXPECT_EQ (songForeignLookWord (makeProject (1, "/m/Song/template.als", "ableton")), "template");
}

TEST (DnaSongs, theYearComesFromTheHandThenTheFileThenTheFileTime)
{
    // Read at run time because the upper limit for a hand year moves with the calendar: one year
    // ahead is accepted, two are not.
    const auto thisYear = juce::Time::getCurrentTime().getYear();
    // The time of the first import. A file time before it can be believed when the song has two
    // versions; one after it cannot.
    const auto import2021 = std::optional<std::int64_t> (msOfLocal (2021, 3, 1));
    struct Case
    {
        const char* what;
        std::optional<std::int32_t> representativeYear, otherYear;
        std::optional<std::int64_t> dateInFile;
        std::int64_t modified;
        bool twoVersions;
        // The second number names the source of the year: 0 a hand year, 1 the date in the file, 2
        // a plausible file time, 3 a file time with nothing to support it.
        DnaSongYear expected;
    };
    // The date in the file is in seconds while file times are in milliseconds, hence the division.
    const std::int64_t inFile2016 = msOfLocal (2016, 6, 1) / 1000;
    const std::vector<Case> cases {
        {"hand year", 2012, 2013, inFile2016, msOfLocal (2020, 1, 1), true, {2012, 0}},
        {"another version's hand year", std::nullopt, 2013, inFile2016, msOfLocal (2020, 1, 1), true, {2013, 0}},
        {"1949 is ignored", 1949, std::nullopt, inFile2016, msOfLocal (2020, 1, 1), true, {2016, 1}},
        {"next year is allowed", thisYear + 1, std::nullopt, std::nullopt, msOfLocal (2020, 1, 1), true, {thisYear + 1, 0}},
        {"the year after next is ignored", thisYear + 2, std::nullopt, std::nullopt, msOfLocal (2020, 1, 1), false, {2020, 3}},
        {"a stored 0 is no date", std::nullopt, std::nullopt, 0, msOfLocal (2019, 5, 5), true, {2019, 2}},
        {"a date far ahead is no date", std::nullopt, std::nullopt, 4102444800LL * 2, msOfLocal (2019, 5, 5), false, {2019, 3}},
        {"plausible: before the first import, two versions", std::nullopt, std::nullopt, std::nullopt,
         msOfLocal (2019, 5, 5), true, {2019, 2}},
        {"one version is not enough", std::nullopt, std::nullopt, std::nullopt, msOfLocal (2019, 5, 5), false, {2019, 3}},
        {"after the first import", std::nullopt, std::nullopt, std::nullopt, msOfLocal (2022, 5, 5), true, {2022, 3}},
    };
    for (const auto& c : cases)
    {
        DnaLibrary library;
        // This version's file time is in 2018, a year no case expects. It would show up if the
        // year were taken from a version other than the representative.
        library.projects.push_back (makeProject (1, "/m/a.als", "ableton", msOfLocal (2018, 1, 1)));
        library.projects.push_back (makeProject (2, "/m/b.als", "ableton", c.modified));
        library.projects[1].userYear = c.representativeYear;
        library.projects[1].dateInFile = c.dateInFile;
        library.projects[0].userYear = c.otherYear;
        DnaSong song;
        // Both lists contain index 1, the representative. With {1} alone, project 0 stays in the
        // library but must not count as a second version.
        song.versions = c.twoVersions ? std::vector<std::size_t> {0, 1} : std::vector<std::size_t> {1};
        song.representative = 1;
        EXPECT_EQ (songYear (song, library, import2021), c.expected) << c.what;
    }
}

TEST (DnaSongs, versionsGroupByGroupThenContentThenFolder)
{
    DnaLibrary library;
    auto& p = library.projects;
    // An Ableton folder not compared by content: one song named after the folder.
    p.push_back (makeProject (1, "/m/Beat/Beat.als", "ableton", 10));
    p.push_back (makeProject (2, "/m/Beat/Beat 2.als", "ableton", 20));
    p.push_back (makeProject (3, "/m/Beat/Backup/Beat old.als", "ableton", 5)); // another folder
    // A Cubase folder with two compared, different songs and one not compared.
    p.push_back (makeProject (4, "/m/Cub/One.cpr", "cubase", 10));
    p.push_back (makeProject (5, "/m/Cub/Two.cpr", "cubase", 10));
    p.push_back (makeProject (6, "/m/Cub/Three.cpr", "cubase", 10));
    // A DAWproject file beside a Bitwig project, newer and with more notes.
    p.push_back (makeProject (7, "/m/Bit/Tune.bwproject", "bitwig", 10));
    p.push_back (makeProject (8, "/m/Bit/Tune export.dawproject", "dawproject", 50));
    // Indices are one less than the ids here. With 10 of 100 notes the Bitwig project is no
    // candidate, so the DAWproject file represents the song.
    p[6].noteCount = 10;
    p[7].noteCount = 100;
    // A DAWproject file alone, and a Studio One song with a history copy.
    p.push_back (makeProject (9, "/m/Alone/Lonely.dawproject", "dawproject", 10));
    p.push_back (makeProject (10, "/m/S1/Song/Song.song", "studioone", 10));
    p.push_back (makeProject (11, "/m/S1/Song/History/Song (1).song", "studioone", 5));
    // Two Reaper files grouped as versions.
    p.push_back (makeProject (12, "/m/r/Mix.rpp", "reaper", 10));
    p.push_back (makeProject (13, "/m/r/Mix final.rpp", "reaper", 30));

    DnaVersionGroups groups;
    // These are project ids. Ids 4 and 5 were compared but belong to no group, so each becomes a
    // song of its own even though they share a folder.
    groups.compared = {4, 5};
    // Maps a project id to its group, here named by the id 12. Membership in a group decides
    // before content or folder does.
    groups.groupOf = {{12, 12}, {13, 12}};
    const auto songs = buildDnaSongs (library, groups);

    const auto* beat = songNamed (songs, "Beat");
    ASSERT_NE (beat, nullptr);
    EXPECT_EQ (beat->versions, (std::vector<std::size_t> {0, 1}));
    // No note counts are known and the track counts are equal, so the newer file, time 20 against
    // 10, represents the song.
    EXPECT_EQ (beat->representative, 1u);
    EXPECT_NE (songNamed (songs, "Backup"), nullptr);
    ASSERT_NE (songNamed (songs, "One"), nullptr);
    ASSERT_NE (songNamed (songs, "Two"), nullptr);
    const auto* three = songNamed (songs, "Three"); // the folder holds several keys: named after its file
    ASSERT_NE (three, nullptr);
    EXPECT_EQ (three->versions, (std::vector<std::size_t> {5}));

    const auto* tune = songNamed (songs, "Bit");
    ASSERT_EQ (tune, nullptr); // the representative is the DAWproject file: named after it
    const auto* exported = songNamed (songs, "Tune export");
    ASSERT_NE (exported, nullptr);
    EXPECT_EQ (exported->versions, (std::vector<std::size_t> {6, 7}));
    // The DAW key skips the DAWproject export while the song has a version from a real DAW, even
    // if the export is the representative.
    EXPECT_EQ (songDawKey (*exported, library), "bitwig");

    const auto* lonely = songNamed (songs, "Lonely");
    ASSERT_NE (lonely, nullptr);
    EXPECT_EQ (songDawKey (*lonely, library), "dawproject");

    const auto* studio = songNamed (songs, "Song");
    ASSERT_NE (studio, nullptr);
    // The History folder counts as part of the Studio One song folder above it, unlike the Ableton
    // Backup folder, which became its own song.
    EXPECT_EQ (studio->versions, (std::vector<std::size_t> {9, 10}));

    const auto* mix = songNamed (songs, "Mix final");
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->versions, (std::vector<std::size_t> {11, 12}));
    // Beat, Backup, One, Two, Three, Tune export, Lonely, Song and Mix final. A wrong join or
    // split that the name checks miss changes this number.
    EXPECT_EQ (songs.size(), 9u);

    // Songs come in ascending key order: "f..." before "g..." before "p...".
    std::vector<std::string> keys = assignSongKeys (library, groups, {"/m/Beat", "/m/Beat/Backup", "/m/Cub", "/m/Bit", "/m/S1/Song"});
    // One key comes back per project, in library order. "f" stands before a folder, "p" before a
    // single file's path and "g" before a group id.
    EXPECT_EQ (keys[0], "f/m/Beat");
    // A compared project keeps its own path as key although its folder is in the list; the project
    // not compared, at index 5, takes the folder.
    EXPECT_EQ (keys[3], "p/m/Cub/One.cpr");
    EXPECT_EQ (keys[5], "f/m/Cub");
    EXPECT_EQ (keys[7], "f/m/Bit");
    EXPECT_EQ (keys[8], "p/m/Alone/Lonely.dawproject");
    EXPECT_EQ (keys[10], "f/m/S1/Song");
    EXPECT_EQ (keys[12], "g12");
}

TEST (DnaSongs, namesOfOneSongAreTheSameWordsOrBeginEachOtherBeyondTheirCounters)
{
    // "01" and "02" are nothing but counters, so no words remain on either side and they match.
    // One empty side is not enough: "Intro" and "01" differ. A shared beginning must be whole
    // words, which rules out "Tune" and "Tunes", and one name must run out, which rules out "Tune
    // export" and "Tune remix".
    const struct
    {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"Beat", "Beat 2", true},          {"Song-01", "Song-02", true},      {"Tune v3", "Tune", true},
        {"Song (2)", "Song", true},        {"Tune", "Tune export", true},     {"Beat Project", "Beat", true},
        {"NightBus", "night bus 4", true}, {"01", "02", true},                {"Alpha", "Beta", false},
        {"Intro", "01", false},            {"Tune", "Tunes", false},          {"Tune export", "Tune remix", false},
        {"Vocal", "v2", false},            {"cpr", "Alpha", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (songNamesMatch (c.a, c.b), c.match) << c.a << " / " << c.b;
        // The order of the two names must not matter, so each pair is also checked swapped.
        EXPECT_EQ (songNamesMatch (c.b, c.a), c.match) << c.b << " / " << c.a;
    }
    // Counters are taken off the end repeatedly: first 3, then v2.
    EXPECT_EQ (songNameWords ("Song v2 3"), (std::vector<std::string> {"song"}));
    EXPECT_EQ (songNameWords ("Vocal v"), (std::vector<std::string> {"vocal", "v"})) << "a v without a counter stays";
}

TEST (DnaSongs, aFolderJoinsOnlyProjectsWhoseNamesMatch)
{
    DnaLibrary library;
    auto& p = library.projects;
    // A Bitwig project compared by content, beside six Live sets that have nothing to compare.
    p.push_back (makeProject (1, "/m/mixed/Tune.bwproject", "bitwig", 10));
    // The Live sets below are newer and have more tracks but no notes. Joined by folder alone, all
    // seven projects would become one song.
    p[0].noteCount = 120;
    p[0].trackCount = 3;
    const char* sets[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
    for (std::int64_t i = 0; i < 6; ++i)
    {
        p.push_back (makeProject (2 + i, std::string ("/m/mixed/") + sets[i] + ".als", "ableton", 20 + i));
        p.back().trackCount = 24;
        p.back().noteCount = 0;
    }
    // Six different Cubase projects in a folder named after their extension.
    const char* cubase[] = {"Verse", "Bridge", "Outro", "Intro", "Hook", "Break"};
    for (std::int64_t i = 0; i < 6; ++i)
        p.push_back (makeProject (10 + i, std::string ("/m/cpr/") + cubase[i] + ".cpr", "cubase", 10));
    // Versions of one Cubase song in the same kind of folder, and a later Bitwig version.
    p.push_back (makeProject (20, "/m/cpr2/Night.cpr", "cubase", 10));
    p.push_back (makeProject (21, "/m/cpr2/Night-01.cpr", "cubase", 20));
    p.push_back (makeProject (22, "/m/cpr2/Night-02.cpr", "cubase", 30));
    p.push_back (makeProject (23, "/m/mixed/Tune 2.bwproject", "bitwig", 5));

    DnaVersionGroups groups;
    // Only Tune was compared. "Tune 2" was not, and must find its way to Tune's song through its
    // name.
    groups.compared = {1};
    const auto songs = buildDnaSongs (library, groups);
    // Gives 0 for a name without a song, so a missing song shows up as a wrong count.
    const auto versionsOf = [&] (const char* name) -> std::size_t
    {
        const auto* song = songNamed (songs, name);
        return song != nullptr ? song->versions.size() : 0;
    };

    EXPECT_EQ (versionsOf ("Tune"), 2u) << "the compared project and its later version";
    EXPECT_EQ (songDawKey (*songNamed (songs, "Tune"), library), "bitwig");
    for (const auto* name : sets)
        EXPECT_EQ (versionsOf (name), 1u) << name;
    for (const auto* name : cubase)
        EXPECT_EQ (versionsOf (name), 1u) << name;
    // Neither folder may lend its name to a song, because the names of the projects inside do not
    // match each other.
    EXPECT_EQ (songNamed (songs, "cpr"), nullptr);
    EXPECT_EQ (songNamed (songs, "mixed"), nullptr);
    EXPECT_EQ (versionsOf ("cpr2"), 3u) << "the folder of one song's versions names it";
    // Tune, the six Live sets, the six Cubase projects and cpr2.
    EXPECT_EQ (songs.size(), 1u + 6u + 6u + 1u);
}

TEST (DnaSongs, theSummaryCountsSongsPerDawYearAndFolder)
{
    DnaLibrary library;
    for (int i = 0; i < 30; ++i)
    {
        library.projects.push_back (makeProject (i + 1, "/in/one/s" + std::to_string (i) + ".rpp", "reaper",
                                                 msOfLocal (2020, 1, 1)));
        // Integer division gives 2010 to the first fifteen songs and 2011 to the other fifteen,
        // just enough songs for two periods.
        library.projects.back().userYear = 2010 + i / 15;
    }
    // This song has one version and no hand year, so its year rests on the file time alone. It
    // counts for its DAW and folder, but 2024 appears neither in the years nor in the periods.
    library.projects.push_back (makeProject (40, "/in/two/x.rpp", "renoise", msOfLocal (2024, 1, 1)));
    // Without groups, the thirty Reaper files in one folder stay thirty songs.
    library.songs = buildDnaSongs (library, {});
    const auto summary = summarizeDnaLibrary (library.songs, library, std::nullopt, {"/in/empty", "/in/one", "/in/two"});
    EXPECT_EQ (summary.dawSongs, (std::vector<DnaNamedCount> {{"reaper", 30}, {"renoise", 1}}));
    EXPECT_EQ (summary.yearSongs, (std::vector<DnaYearCount> {{2010, 15}, {2011, 15}}));
    EXPECT_EQ (summary.periods, (std::vector<DnaPeriod> {{2010, 2010}, {2011, 2011}}));
    // A folder without projects is dropped from the list.
    EXPECT_EQ (summary.projectFolders, (std::vector<std::string> {"/in/one", "/in/two"}));
    EXPECT_EQ (summary.folderSongs, (std::vector<DnaNamedCount> {{"/in/one", 30}, {"/in/two", 1}}));
}
