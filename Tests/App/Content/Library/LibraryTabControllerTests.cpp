// The library tab's controller against a file of hand-made projects, scripted
// reads and recording views: the project list, the search and its failure, the
// sections and the panel, and the reading of folders one request at a time.

#include "App/Content/Library/LibraryTabController.h"

#include "App/Content/Library/LibraryFakes.h"
#include "App/Shell/GermanInterface.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Database/ImportFolders.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
using test::namesOf;

// Each test builds its own Tab, so nothing a test stores or selects reaches the next one. The
// fakes stand before the controller because its constructor takes them by reference. Members are
// destroyed in reverse order, so the controller goes first, while its library, shell and scans
// still exist.
struct Tab
{
    Tab()
    {
        // The fake library only points at the stored one, which is declared before it and so
        // outlives it. What a test adds to `stored` after this line can still be read at the next
        // load.
        library.stored = &stored;
        controller.setViews (&views);
    }

    /** A project of the stored library with its name as title. */
    void add (std::int64_t id, const juce::String& path, const juce::String& title, const juce::String& format = "ableton")
    {
        // The format comes from the argument and not from the ending of the path, so a test that
        // needs a second workstation has to pass it along with a matching file name.
        test::StoredProject p{id, path};
        p.title = title;
        p.format = format;
        stored.add (p);
    }

    test::StoredLibrary stored;
    test::FakeLibrary library;
    RecordingPlatformShell shell;
    test::FakeScans scans;
    test::RecordingViews views;
    // The clock is fixed at 0.0, so a measured duration comes out as 0 and a test can compare a
    // log line with its "ms 0" word for word.
    LibraryTabController controller{library, shell, [] { return 0.0; }, scans.factory()};
};

ImportFolder folder (const char* path)
{
    // The two numbers after the path are filler: the test that uses these folders compares nothing
    // but paths.
    return {path, 1, 1};
}
} // namespace

// Takes one controller through three states in turn: an empty library, one with three projects,
// and one whose database is closed. Each load has to replace what the load before it showed.
TEST (LibraryTabController, TheLoadedListFillsTheTableAndTheTree)
{
    Tab t;
    // An empty library is a successful load. False is kept for a list that could not be read, as
    // at the end of this test, and the two cases show different texts.
    EXPECT_TRUE (t.controller.loadProjectList());
    EXPECT_TRUE (t.views.tableRows.empty());
    EXPECT_EQ (t.views.emptyText, "No projects in this folder yet.");
    EXPECT_FALSE (t.views.exportEnabled);
    EXPECT_TRUE (t.views.hasProjects) << "the table shows, with its empty text";

    t.add (1, "/m/b.als", "beta");
    t.add (2, "/m/a.als", "Alpha");
    t.add (3, "/m/c.dawproject", "Gamma", "dawproject");
    ASSERT_TRUE (t.controller.loadProjectList());
    // The sort by name ignores case: a plain comparison of characters would put the small "beta"
    // behind "Gamma". The projects were added as beta, Alpha, Gamma, so the order does not come
    // from their ids either.
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Alpha", "beta", "Gamma"}));
    EXPECT_TRUE (t.views.exportEnabled);
    EXPECT_EQ (namesOf (t.views.tree.all), (juce::StringArray{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ (t.views.tree.earlier.size(), 3u) << "no import folder holds them";
    ASSERT_EQ (t.views.dawEntries.size(), 2u);
    // Two of the three projects have the format "ableton" and one has "dawproject", so there are
    // two entries, with the larger one first, and a total of 3.
    EXPECT_EQ (t.views.dawEntries[0], (DawFilterEntry{"ableton", 2, false}));
    EXPECT_EQ (t.views.dawTotal, 3);

    // A request to sort by one of these two columns is ignored as a whole: the sort column stays
    // what it was, which is the name after a load.
    t.controller.sortProjects (projectColumns::master, false);
    t.controller.sortProjects (projectColumns::content, false);
    EXPECT_EQ (t.controller.sortColumn(), projectColumns::name) << "these columns do not sort";
    // False as the second argument means descending, so the same three names come back in reverse.
    t.controller.sortProjects (projectColumns::name, false);
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Gamma", "beta", "Alpha"}));

    t.library.state.open = false;
    // The capture has to exist before the load that fails, as it is there to catch the line which
    // that load writes.
    test::LogCapture log;
    EXPECT_FALSE (t.controller.loadProjectList());
    // The three rows of the earlier load must not stay in the table. Old rows beside a failed read
    // would look like the current list.
    EXPECT_TRUE (t.views.tableRows.empty());
    EXPECT_EQ (t.views.emptyText, "The project list could not be read. Details are in the log.");
    EXPECT_TRUE (log.contains ("Project list | could not be read | "));
}

TEST (LibraryTabController, TheSearchFiltersTheListAndSaysWhyNothingShows)
{
    Tab t;
    t.add (1, "/m/Warehouse/night.als", "Midnight Groove");
    t.add (2, "/m/Other/dub.als", "Dub Techno");
    // The first argument is the project the name belongs to: the track "Panda Bass" is part of
    // project 2, so a search for "panda" has to list "Dub Techno", whose own title and path do not
    // hold the word.
    t.stored.addDocument (2, "track", 5, "Panda Bass");
    t.stored.addDocument (1, "clip", 6, "Intro Pad");
    ASSERT_TRUE (t.controller.loadProjectList());
    EXPECT_FALSE (t.controller.isSearchIndexReady()) << "a load alone builds no index";

    // The cases show the rules of the search. Words without a sign are alternatives, so "dub
    // night" finds both projects; "+dub +night" asks for both in one project and finds none. A
    // minus takes hits away, and standing alone it takes them from the whole list. "ware" finds
    // the start of the folder name "Warehouse". Signs without a word, as in "  !! ", count as no
    // search, so both projects show.
    const struct
    {
        const char* text;
        std::vector<const char*> names;
        const char* emptyText;
    } cases[] = {
        {"dub", {"Dub Techno"}, ""},
        {"ware", {"Midnight Groove"}, ""},
        {"panda", {"Dub Techno"}, ""},            // a track's name
        {"pad", {"Midnight Groove"}, ""},         // a clip's name
        {"panda -dub", {}, "No project matches panda -dub"},
        {"dub night", {"Dub Techno", "Midnight Groove"}, ""},
        {"+dub +night", {}, "No project matches +dub +night"},
        {"xylophone", {}, "No project matches xylophone"},
        {"-dub", {"Midnight Groove"}, ""},
        {"  !! ", {"Dub Techno", "Midnight Groove"}, "No projects in this folder yet."},
    };
    for (const auto& c : cases)
    {
        // The recording view has no real text field, so the test writes the text there itself. The
        // view and the argument of the call then agree, as they do when a user types.
        t.views.search = c.text;
        t.controller.searchLibrary (c.text);
        juce::StringArray expected;
        for (const auto* name : c.names)
            expected.add (name);
        EXPECT_EQ (namesOf (t.views.tableRows), expected) << c.text;
        // The text for an empty table is compared if no row is expected or if the case names a
        // text. For "dub" it is skipped; for "  !! " it is checked although two rows show, which
        // proves that the text went back to the one without a search.
        if (c.names.empty() || *c.emptyText != 0)
        {
            EXPECT_EQ (t.views.emptyText, c.emptyText) << c.text;
        }
    }
    EXPECT_TRUE (t.controller.isSearchIndexReady());

    // The index of the read-only connection is gone: the user learns that the search
    // failed, not that no project matches.
    test::LogCapture log;
    // The searches above have built the index and it counts as ready, so the controller learns of
    // the loss only when its next query fails. The same word "dub" found a project before, so an
    // empty table now can come from the failure alone.
    ASSERT_TRUE (t.stored.db.exec ("DROP TABLE temp.studio_projects_inner"));
    t.views.search = "dub";
    t.controller.searchLibrary ("dub");
    EXPECT_TRUE (t.views.tableRows.empty());
    EXPECT_EQ (t.views.emptyText, "The search is not available. Details are in the log.");
    EXPECT_TRUE (t.controller.searchUnavailable());
    EXPECT_TRUE (log.contains ("Project list | search failed | "));

    ASSERT_TRUE (t.controller.loadProjectList()) << "the next load rebuilds the index at the next search";
    t.controller.searchLibrary ("dub");
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Dub Techno"}));
}

// The name of a key depends on the language: in German and Polish H is the English B, and B is the
// English B flat. The search has to read a typed key by the language of the interface and still
// find ordinary words in titles.
TEST (LibraryTabController, AKeyIsSearchedByTheNameTheProjectListShowsForIt)
{
    Tab t;
    // Unlike Tab::add this one sets the two keys a project can have, the computed one and the one
    // its file declares. Either may be missing.
    const auto add = [&] (std::int64_t id, const char* title, std::optional<juce::String> song,
                          std::optional<juce::String> declared = std::nullopt)
    {
        test::StoredProject p{id, "/m/" + juce::String (title) + ".als"};
        p.title = title;
        p.songKey = song;
        p.declaredKey = declared;
        t.stored.add (p);
    };
    add (1, "Night", "B major");
    add (2, "Dawn", "A# major");
    // This project has a declared key alone, and it is written with a flat. "Dawn" stores the same
    // pitch as A# major, so a search for either spelling must return both.
    add (3, "Flat", std::nullopt, "Bb major");
    // The key the file names stands before the computed one, as in the Key column.
    add (4, "Told", "B major", "F# minor");
    add (5, "Moll", "B minor");
    // The title holds the text of a key while the project is in C major. It separates hits by
    // title from hits by key: "H-Dur" finds it in each language, but finds "Night" only where H
    // names a key.
    add (6, "H-Dur Sketch", "C major");
    ASSERT_TRUE (t.controller.loadProjectList());

    // "B-Dur" in German means B flat major and finds Dawn and Flat, while "B major" keeps its
    // English meaning there and finds Night. In the English interface "H-Dur" is no key, so just
    // the title matches. "H-Dur -sketch" shows that a key can be combined with a word to leave
    // out. "Told" is missing from the hits for B major, since its declared F# minor goes first.
    const struct
    {
        const char* language;
        const char* text;
        std::vector<const char*> names;
    } cases[] = {
        {"de", "H-Dur", {"H-Dur Sketch", "Night"}},
        {"de", "h-moll", {"Moll"}},
        {"de", "B-Dur", {"Dawn", "Flat"}},
        {"de", "Fis-Moll", {"Told"}},
        {"de", "B major", {"Night"}},
        {"de", "H-Dur -sketch", {"Night"}},
        {"pl", "H-dur", {"H-Dur Sketch", "Night"}},
        {"pl", "b-dur", {"Dawn", "Flat"}},
        {"en", "B major", {"Night"}},
        {"en", "Bb major", {"Dawn", "Flat"}},
        {"en", "H-Dur", {"H-Dur Sketch"}},
        {"en", "night", {"Night"}},
    };
    for (const auto& c : cases)
    {
        // The list was loaded once, before the loop, and is not loaded again after a change of
        // language. The search itself has to follow the language in force when it runs.
        applyUiLanguage (c.language, "en");
        t.views.search = c.text;
        t.controller.searchLibrary (c.text);
        juce::StringArray expected;
        for (const auto* name : c.names)
            expected.add (name);
        EXPECT_EQ (namesOf (t.views.tableRows), expected) << c.language << ": " << c.text;
    }
    // The language outlives this test, so it is set back to English. Tests that run later in the
    // same process compare English texts.
    applyUiLanguage ("en", "en");
}

TEST (LibraryTabController, EachKeyTheListShowsFindsItsProjectsByThatName)
{
    Tab t;
    // Keys are stored with sharps; a key from the file name may keep its flat.
    const struct
    {
        // The sharp in which a key is stored is not always the one shown: C#, D#, G# and A# major
        // appear as flats, F# major stays Fis, and of the minor keys A# alone turns into b. A flat
        // that comes from a file is kept, so Gb major reads Ges-Dur. German and Polish differ here
        // in the case of the second word.
        const char* stored;
        const char* german;
        const char* polish;
    } keys[] = {
        {"C# major", "Des-Dur", "Des-dur"}, {"D# major", "Es-Dur", "Es-dur"},   {"F# major", "Fis-Dur", "Fis-dur"},
        {"G# major", "As-Dur", "As-dur"},   {"A# major", "B-Dur", "B-dur"},     {"B major", "H-Dur", "H-dur"},
        {"C# minor", "cis-Moll", "cis-moll"}, {"D# minor", "dis-Moll", "dis-moll"}, {"F# minor", "fis-Moll", "fis-moll"},
        {"G# minor", "gis-Moll", "gis-moll"}, {"A# minor", "b-Moll", "b-moll"}, {"B minor", "h-Moll", "h-moll"},
        {"Eb major", "Es-Dur", "Es-dur"},   {"Gb major", "Ges-Dur", "Ges-dur"},
    };
    std::int64_t id = 0;
    for (const auto& k : keys)
    {
        test::StoredProject p{++id, "/m/song " + juce::String (id) + ".als"};
        // The titles are plain numbers on purpose. They hold no text of a key, so a project found
        // by "Des-Dur" was found by its key. The id starts at 1, which is why the loop below adds
        // 1 to its index.
        p.title = "Song " + juce::String (id);
        p.songKey = juce::String (k.stored);
        t.stored.add (p);
    }
    for (const char* language : {"de", "pl"})
    {
        applyUiLanguage (language, "en");
        // The rows carry the key as finished text, so the list is loaded again after each change
        // of language before that text is compared.
        ASSERT_TRUE (t.controller.loadProjectList());
        // The shown keys are copied out before the first search, because each search replaces the
        // rows of the table and would leave just its own hits to read from.
        std::map<juce::String, juce::String> shownKeys;
        for (const auto& row : t.views.tableRows)
            shownKeys[row.name] = row.keyText;
        for (size_t i = 0; i < std::size (keys); ++i)
        {
            const auto name = "Song " + juce::String ((int) i + 1);
            const auto shown = juce::String (juce::String (language) == "de" ? keys[i].german : keys[i].polish);
            EXPECT_EQ (shownKeys[name], shown) << language << ": " << keys[i].stored;
            // The name shown finds the project again, with every project of that key.
            t.views.search = shown;
            t.controller.searchLibrary (shown);
            // It asks whether the project is among the hits and not whether it is the sole one.
            // "Es-Dur" finds both Song 2, stored as D# major, and Song 13, stored as Eb major.
            EXPECT_TRUE (namesOf (t.views.tableRows).contains (name)) << language << ": " << shown;
            // Only projects in that key: "Fis-Dur" finds the key a file names "Gb major" too.
            for (const auto& row : t.views.tableRows)
            {
                const auto found = keyOfSearchText (row.keyText);
                ASSERT_TRUE (found.has_value()) << row.keyText;
                // Both texts go through the same reading and naming of keys before they are
                // compared, so two spellings of one key are equal: Ges-Dur and Fis-Dur count as
                // the same, though the shown texts differ.
                EXPECT_EQ (keyName (*found), keyName (*keyOfSearchText (shown))) << language << ": " << shown << " finds " << row.name;
            }
            t.views.search = {};
            // The search is cleared after each key, so that a leftover filter cannot thin out the
            // rows which the next language collects its shown keys from.
            t.controller.searchLibrary ({});
        }
    }
    applyUiLanguage ("en", "en");
}

TEST (LibraryTabController, TypingASearchInASectionReturnsToAllProjects)
{
    Tab t;
    test::StoredProject fav{1, "/m/a.als"};
    fav.title = "Alpha";
    fav.favorite = true;
    t.stored.add (fav);
    t.add (2, "/m/b.als", "Beta");
    ASSERT_TRUE (t.controller.loadProjectList());
    // Alpha is the one favourite, so the section hides Beta. The search for "beta" below can
    // succeed only by leaving the section first.
    t.controller.selectSection ("favorites");
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Alpha"}));
    EXPECT_EQ (t.views.tree.activeKey, "favorites");
    t.views.search = "beta";
    t.controller.searchLibrary ("beta");
    EXPECT_EQ (t.controller.section(), LibrarySection::all);
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Beta"}));
    t.views.search = "";
    t.controller.searchLibrary ("");
    EXPECT_EQ (t.controller.section(), LibrarySection::all) << "clearing the search does not switch back";

    // A favourite is set by the project's uid and not by its number. The change is written as one
    // job of the library, and the tree shows it without another load by the test.
    t.controller.setFavourite ("uid-2", true);
    EXPECT_EQ (t.library.jobs, 1);
    EXPECT_EQ (t.views.tree.favorites.size(), 2u);
}

TEST (LibraryTabController, AProjectBelongsToItsLongestImportFolder)
{
    test::TempFolder temp;
    // A Logic project is a directory, so one path can be an import folder and a project at once.
    // It is created on disk here, while the other paths of this test are plain text.
    temp.file ("Song.logicx").createDirectory();
    const auto package = temp.file ("Song.logicx").getFullPathName();
    const std::vector<ImportFolder> folders{folder ("/music"), folder ("/music/Live"), folder ("/Music/live/old"),
                                            {package, 1, 1}};
    // A folder owns what lies below it, the longest match wins, and case does not count:
    // "/MUSIC/LIVE/OLD/x/a.als" belongs to "/Music/live/old", returned in the folder's own
    // spelling. The match ends at a separator, so "/musical" is not inside "/music". A plain
    // folder does not own itself, so "/music/Live" falls to "/music", whereas the package is its
    // own owner.
    const struct
    {
        juce::String path;
        juce::String owner;
    } cases[] = {
        {"/music/a.als", "/music"},
        {"/music/Live/a.als", "/music/Live"},
        {"/MUSIC/LIVE/OLD/x/a.als", "/Music/live/old"},
        {"/musical/a.als", ""},
        {"/elsewhere/a.als", ""},
        {package, package},
        {"/music/Live", "/music"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (importFolderOf (folders, c.path), c.owner) << c.path;
}

TEST (LibraryTabController, RecentSearchesKeepTwentyWithTheNewestFirst)
{
    Tab t;
    // Of the searches 0 to 24 the limit of twenty keeps 5 to 24. The later "  SEARCH 20 " is
    // trimmed and takes the place of "search 20" at the front, as case does not count, so the size
    // stays 20. The entry of spaces is dropped.
    for (int i = 0; i < 25; ++i)
        t.controller.rememberRecentSearch ("recent_searches", "search " + juce::String (i));
    t.controller.rememberRecentSearch ("recent_searches", "  SEARCH 20 ");
    t.controller.rememberRecentSearch ("recent_searches", "   ");
    ASSERT_EQ (t.views.recent.size(), 20);
    EXPECT_EQ (t.views.recent[0], "SEARCH 20");
    EXPECT_EQ (t.views.recent[1], "search 24");
    EXPECT_FALSE (t.views.recent.contains ("search 20"));
    // The list is saved under the same key the caller passes, one search per line with the newest
    // first, and clearing it saves an empty value as well.
    EXPECT_EQ (t.library.values["recent_searches"], t.views.recent.joinIntoString ("\n"));
    t.controller.clearRecentSearches ("recent_searches");
    EXPECT_TRUE (t.views.recent.isEmpty());
    EXPECT_EQ (t.library.values["recent_searches"], "");

    test::LogCapture log;
    t.controller.searchCommitted ("   ");
    EXPECT_FALSE (log.contains ("Search | ")) << "a committed search of spaces logs no timing";
    t.controller.searchCommitted ("dub");
    // The duration is 0 because of the fixed clock in Tab, and there are no hits because this test
    // never stored a project.
    EXPECT_TRUE (log.contains ("Search | project list | ms 0 | 0 hits"));
}

TEST (LibraryTabController, ALibraryOfOneWorkstationDropsItsFilter)
{
    Tab t;
    t.add (1, "/m/a.als", "A");
    RestoredUiState state;
    // The restored filter names two workstations, but the library holds projects of just one. With
    // one workstation there is no filter bar, so nothing on screen could lift a filter that was
    // kept. The load therefore drops it and saves the empty value too, or it would come back at
    // the next start.
    state.dawFilter = {"ableton", "cubase"};
    state.openSections = readSectionState ({});
    t.controller.restoreState (state);
    ASSERT_TRUE (t.controller.loadProjectList());
    EXPECT_TRUE (t.controller.dawFilter().empty());
    EXPECT_EQ (t.library.values["library_daw_filter"], "");
    EXPECT_TRUE (t.views.dawEntries.empty()) << "one workstation: no filter bar";

    t.add (2, "/m/b.dawproject", "B", "dawproject");
    ASSERT_TRUE (t.controller.loadProjectList());
    // With a second workstation the filter works again: one of two projects is shown, and the tree
    // gets both numbers, 1 shown and 2 in total. The choice is saved at once.
    t.controller.toggleDawFilter ("dawproject");
    EXPECT_EQ (t.library.values["library_daw_filter"], "dawproject");
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"B"}));
    EXPECT_EQ (t.views.tree.shownCount, 1);
    EXPECT_EQ (t.views.tree.total, 2);
    t.controller.toggleSection ("recent");
    // The state of the sections is saved whole, as name=0 or name=1, and not just the one that
    // changed. "recent" was open by default, so a single toggle writes 0, while the others keep
    // their defaults.
    EXPECT_EQ (t.library.values["library_section_state"], "all=0,recent=0,favorites=1,folders=1");
}

// Covers the whole course of a batch: one scan at a time, a row for each folder from the start,
// one reload of the list at the very end, and a record of each finished folder in the library.
TEST (LibraryTabController, ABatchOfFoldersIsReadOneAtATimeAndEndsOnce)
{
    Tab t;
    test::TempFolder music;
    for (const char* name : {"a", "b", "c"})
        music.file (name).createDirectory();
    t.views.dialogVisible = true;
    t.controller.addImportFolders ({music.file ("a"), music.file ("b"), music.file ("c")});
    EXPECT_EQ (t.library.lastFolder, music.file ("a"));
    // Three folders were asked for, yet just one scan has been requested. The other two wait,
    // although their rows are in the dialog already.
    ASSERT_EQ (t.scans.requests.size(), 1u);
    EXPECT_TRUE (t.scans.requests[0].readRemoved);
    EXPECT_FALSE (t.scans.requests[0].readUnchanged);
    EXPECT_TRUE (t.controller.readingActive());
    EXPECT_EQ (t.views.phase, 1);
    EXPECT_TRUE (t.views.chipReading);
    ASSERT_EQ (t.controller.importRows().size(), 3u);
    EXPECT_EQ (t.controller.importRows()[0].run.label, "a");

    // The number is taken after the batch has started and before any folder ends, so the
    // difference at the end counts the reloads caused by the reading.
    const int loadsBefore = t.controller.projectListGeneration();
    // Each request's end is told with its row, the last one after the list was loaded again.
    std::vector<std::pair<int, int>> ended;
    t.controller.onRequestEnded = [&] (int row, const FolderScan::Progress& progress)
    {
        EXPECT_EQ (progress.read, 1);
        // The generation is noted while the callback runs. This proves the order: at the end of
        // the last request the reloaded list is already in place, so a listener can look up the
        // new projects.
        ended.push_back ({row, t.controller.projectListGeneration()});
    };
    for (int i = 0; i < 3; ++i)
    {
        // A poll before the scan has finished must change nothing. The result is picked up by the
        // poll that follows finish().
        t.controller.pollFolderScan();
        EXPECT_EQ (t.views.phase, 1) << "still reading";
        t.add (10 + i, music.file ("abc").getChildFile (juce::String (i) + ".als").getFullPathName(), "P" + juce::String (i));
        // `last` is the scan started most recently, so each turn of the loop ends the next folder
        // of the batch. The first two numbers are the projects read and the ones that failed.
        t.scans.last->finish (1, 0, {{juce::String (i) + ".als", FolderScan::EntryState::read, "Ableton Live 11", 5, true}});
        t.controller.pollFolderScan();
        EXPECT_EQ (t.controller.importRows()[(size_t) i].run.state, ImportRow::done);
    }
    EXPECT_EQ (t.scans.requests.size(), 3u);
    EXPECT_FALSE (t.controller.readingActive());
    EXPECT_EQ (t.controller.projectListGeneration(), loadsBefore + 1) << "the views are refreshed once, after the last";
    EXPECT_EQ (ended, (std::vector<std::pair<int, int>>{{0, loadsBefore}, {1, loadsBefore}, {2, loadsBefore + 1}}));
    EXPECT_EQ (t.views.phase, 2);
    EXPECT_FALSE (t.views.chipReading);
    ASSERT_EQ (t.views.folders.size(), 3u);
    EXPECT_EQ (t.views.folders[2].status, ImportFolderResult::done);
    EXPECT_EQ (t.views.folders[2].added, 1);
    ASSERT_EQ (t.views.folders[2].rows.size(), 1u);
    // A scan reports its files relative to the folder it reads. The result for the third folder
    // has to join "2.als" with folder c to give a full path.
    EXPECT_EQ (t.views.folders[2].rows[0].file, music.file ("c").getChildFile ("2.als"));
    EXPECT_EQ (t.library.jobs, 3) << "each folder read to its end is recorded";
    std::vector<ImportFolder> listed;
    // These functions return the error as text, so an empty string means that the read succeeded.
    ASSERT_EQ (listImportFolders (t.stored.db, listed), "");
    EXPECT_EQ (listed.size(), 3u);

    t.controller.startFolderScan (music.file ("a"), false, false, {}, {});
    EXPECT_EQ (t.controller.importRows().size(), 1u) << "a request after the batch starts a new one";
}

TEST (LibraryTabController, AStoppedReadEndsOnceAndDoesNotStampItsFolderAsRead)
{
    Tab t;
    test::TempFolder music;
    for (const char* name : {"a", "b", "c"})
        music.file (name).createDirectory();
    t.views.dialogVisible = true;
    t.controller.addImportFolders ({music.file ("a"), music.file ("b"), music.file ("c")});
    // Stopping acts at two speeds. The two waiting folders are marked stopped at once, whereas the
    // running scan is just asked to cancel and counts as active until it reports its end.
    t.controller.stopFromImportDialog();
    EXPECT_TRUE (t.scans.last->cancelled);
    EXPECT_EQ (t.controller.importRows()[1].run.state, ImportRow::stopped);
    EXPECT_EQ (t.controller.importRows()[2].run.state, ImportRow::stopped);
    EXPECT_TRUE (t.views.stopping);
    t.controller.pollFolderScan();
    EXPECT_TRUE (t.controller.readingActive()) << "the scan ends on its own";
    t.scans.last->finish (0, 0);
    t.controller.pollFolderScan();
    EXPECT_FALSE (t.controller.readingActive());
    EXPECT_EQ (t.controller.importRows()[0].run.state, ImportRow::stopped);
    // No second scan was ever requested: the end of the stopped one must not start the folders
    // that were still waiting.
    EXPECT_EQ (t.scans.requests.size(), 1u);
    EXPECT_EQ (t.views.phase, 2);
    std::vector<ImportFolder> listed;
    ASSERT_EQ (listImportFolders (t.stored.db, listed), "");
    EXPECT_TRUE (listed.empty()) << "a half-read folder must not look read";
}

TEST (LibraryTabController, RequestsThatCannotRunAreMarkedNotRead)
{
    Tab t;
    t.views.dialogVisible = true;
    t.library.state.open = false;
    test::LogCapture log;
    // With the database closed the request is not handed to a scan at all. It still gets a row,
    // marked as not read, and the dialog goes to its last phase instead of waiting for a scan that
    // never began.
    t.controller.startFolderScan (juce::File ("/music/a"), false, true, {}, {});
    EXPECT_TRUE (t.scans.requests.empty());
    EXPECT_EQ (t.controller.importRows()[0].run.state, ImportRow::notRead);
    EXPECT_TRUE (log.contains ("Scan | database not open | 1 requests dropped"));
    EXPECT_EQ (t.views.phase, 2);

    t.library.state.open = true;
    // The database is open again, but now the scan itself refuses to start. Reading must not stay
    // active after that, since no end would ever arrive to clear it.
    t.scans.failStart = true;
    t.controller.startFolderScan (juce::File ("/music/b"), false, true, {}, {});
    EXPECT_FALSE (t.controller.readingActive());
    EXPECT_EQ (t.controller.importRows()[0].run.state, ImportRow::notRead);
}

TEST (LibraryTabController, ADropOfFoldersIsReadAndOneThatHoldsAFileIsRefusedWhole)
{
    Tab t;
    test::TempFolder music;
    music.file ("a").createDirectory();
    music.file ("b.logicx").createDirectory();
    music.file ("c.als").replaceWithText ("x");
    const auto a = music.file ("a").getFullPathName();
    const auto package = music.file ("b.logicx").getFullPathName();
    const auto file = music.file ("c.als").getFullPathName();

    EXPECT_TRUE (dropHoldsNonFolder ({a, file}));
    // A path that does not exist counts as something other than a folder, so it is refused like a
    // file. A package is a directory and passes.
    EXPECT_TRUE (dropHoldsNonFolder ({music.file ("gone").getFullPathName()}));
    EXPECT_FALSE (dropHoldsNonFolder ({a, package}));

    EXPECT_FALSE (t.controller.dropPaths ({a, file}));
    EXPECT_TRUE (t.scans.requests.empty()) << "not even the folder is read";
    EXPECT_TRUE (t.controller.dropPaths ({a, package}));
    ASSERT_EQ (t.scans.requests.size(), 1u);
    EXPECT_EQ (t.scans.requests[0].folder.getFullPathName(), a);
    // The accepted drop goes through the same queue as the dialog's folders: the first is being
    // read and the package waits.
    EXPECT_EQ (t.controller.waitingRequests(), 1);
    // The test did not set this flag itself, so the drop has opened the dialog.
    EXPECT_TRUE (t.views.dialogVisible);
    EXPECT_EQ (t.views.phase, 1);
}

TEST (LibraryTabController, TheImportDialogOpensInThePhaseOfTheReading)
{
    Tab t;
    t.controller.openImportDialog();
    EXPECT_TRUE (t.views.dialogVisible);
    // The phases seen in these tests are 0 before any reading, 1 while one runs and 2 once it has
    // ended.
    EXPECT_EQ (t.views.phase, 0);
    EXPECT_FALSE (t.views.canPause);
    // The dialog is closed by hand before the scan starts. Opening it again must show the running
    // reading and not the empty start page.
    t.views.dialogVisible = false;
    t.controller.startFolderScan (juce::File ("/music/a"), false, true, {}, {});
    t.controller.openImportDialog();
    EXPECT_EQ (t.views.phase, 1);
    EXPECT_FALSE (t.views.canPause);
}

TEST (LibraryTabController, TheIntegrityCheckIsDueWeekly)
{
    const juce::int64 t = 1700000000;
    // The check is due after a week, which is 604800 seconds: one second less is not enough, the
    // exact number is. A stored time that lies in the future also makes it due, as do an empty, a
    // negative and an unreadable one, so a damaged value cannot put the check off for good. Force
    // overrides a check made just now.
    const struct
    {
        juce::String stored;
        juce::int64 now;
        bool force;
        bool due;
    } cases[] = {
        {juce::String (t), t + 604799, false, false}, {juce::String (t), t + 604800, false, true},
        {juce::String (t), t - 1, false, true},      {"", t, false, true},
        {"-5", t, false, true},                      {"17a", t, false, true},
        {juce::String (t), t, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (integrityCheckDue (c.stored, c.now, c.force), c.due) << c.stored << " at " << c.now;
}

TEST (LibraryTabController, TheUpdateNoteTakesTheChipsCountsInEitherLanguage)
{
    const char* const english = "Library update running (3 / 10). New folders are read right after the update.";
    // The counts are read out of the chip's own text, so the form has to match in full: the word
    // of the current language, a number, a slash and a number. Anything else gives an empty note
    // and not one with wrong counts.
    const struct
    {
        const char* chip;
        const char* note;
    } inEnglish[] = {
        {"Updating 3 / 10", english},
        {"Updating...", ""},
        {"3 / 10", ""},
        {"Updating 3 of 10", ""},
        {"Updating x / 10", ""},
    };
    for (const auto& c : inEnglish)
        EXPECT_EQ (libraryUpdateNote (c.chip), c.note) << c.chip;

    // The language changes from this line on, which is why the English cases had to come first.
    const test::GermanInterface german;
    EXPECT_EQ (libraryUpdateNote (juce::String::fromUTF8 ("Aktualisierung 3 / 10")),
               juce::String::fromUTF8 ("Bibliotheksaktualisierung läuft (3 / 10). Neue Ordner werden direkt nach der "
                                       "Aktualisierung gelesen."));
    EXPECT_EQ (libraryUpdateNote ("Updating 3 / 10"), "") << "the English chip is not the German one";
}
} // namespace sarnik

namespace sarnik
{
TEST (LibraryTabController, BackgroundCountsReachTheShownRowsAndTheirSortAfterEachLoad)
{
    Tab t;
    int loads = 0;
    t.controller.onProjectListLoaded = [&] { ++loads; };
    t.add (1, "/m/a.als", "Alpha");
    t.add (2, "/m/b.als", "Beta");
    t.add (3, "/m/c.als", "Gamma");
    ASSERT_TRUE (t.controller.loadProjectList());
    EXPECT_EQ (loads, 1) << "each load starts the counts";
    // A count that is not known yet shows as a dash. It must differ from the "0" below, which
    // means that the project was counted and has none.
    for (const auto& row : t.views.tableRows)
        EXPECT_EQ (row.midiCountText, juce::String::fromUTF8 ("\xe2\x80\x93")) << "not counted yet";

    // The sort by MIDI is chosen while no count exists. The rows therefore have to be put in order
    // again when the counts arrive, without another click.
    t.controller.sortProjects (projectColumns::midi, false);
    // Noted after the sort, since sorting may fill the table itself. Only what the arriving counts
    // cause is measured.
    const int fills = t.views.tableFills;
    // The counts are given by project id: Alpha has 2 and Gamma 7. Beta is left out and must read
    // "0" once counts are there, which gives the order 7, 2, 0.
    t.controller.showMidiCounts ({{1, 2}, {3, 7}});
    EXPECT_EQ (t.views.tableFills, fills) << "new counts are no new rows: the masters looked up stay";
    EXPECT_EQ (t.views.countFills, 1);
    EXPECT_EQ (namesOf (t.views.tableRows), (juce::StringArray{"Gamma", "Alpha", "Beta"})) << "sorted by the counts";
    juce::StringArray midi;
    for (const auto& row : t.views.tableRows)
        midi.add (row.midiCountText);
    EXPECT_EQ (midi, (juce::StringArray{"7", "2", "0"})) << "a project without an entry has none";

    ProjectPluginCount two;
    // A number alone is not enough: the two flags say that the count and the missing plugins have
    // been determined.
    two.known = true;
    two.missingKnown = true;
    two.count = 2;
    two.missing = 1;
    t.controller.sortProjects (projectColumns::plugins, false);
    t.controller.showPluginCounts ({{2, two}});
    ASSERT_EQ (t.views.tableRows.size(), 3u);
    EXPECT_EQ (t.views.tableRows[0].name, "Beta") << "sorted by the plugin counts";
    EXPECT_EQ (t.views.tableRows[0].pluginCountText, "2");
    EXPECT_TRUE (t.views.tableRows[0].pluginMissingText.contains ("1 missing"));

    // The callback belongs to successful loads alone. After a failed one there are no rows that
    // background counts could be added to.
    t.library.state.open = false;
    EXPECT_FALSE (t.controller.loadProjectList());
    EXPECT_EQ (loads, 1) << "a list that could not be read counts nothing";
}
} // namespace sarnik

namespace sarnik
{
TEST (LibraryTabController, AFolderReadAgainSaysWhatItFoundEvenWhenNothingChanged)
{
    const auto progress = [] (int found, int added, int changed, int failed, bool cancelled = false, bool broken = false)
    {
        FolderScan::Progress p;
        p.found = found;
        p.newProjects = added;
        p.changed = changed;
        // The unchanged projects are worked out from the rest so that the numbers add up: 12 found
        // with 2 new and 1 changed leave 9.
        p.unchanged = found - added - changed - failed;
        p.failed = failed;
        p.cancelled = cancelled;
        p.readFailed = broken;
        return p;
    };
    // A cancelled or failed read is reported in place of the counts, even though 12 projects were
    // found, since numbers from a part of the folder would look like a full result. One unreadable
    // file is enough to lose the words "Nothing changed".
    const struct
    {
        FolderScan::Progress read;
        const char* counts;
        const char* result;
    } cases[] = {
        {progress (12, 0, 0, 0), "Nothing changed: 12 projects checked, 0 new, 0 changed.", ""},
        {progress (1, 0, 0, 0), "Nothing changed: 1 project checked, 0 new, 0 changed.", ""},
        {progress (0, 0, 0, 0), "Nothing changed: 0 projects checked, 0 new, 0 changed.", ""},
        {progress (12, 2, 1, 0), "12 projects checked, 2 new, 1 changed.", ""},
        // The unreadable files are among the checked ones, and the same line says so.
        {progress (12, 0, 0, 3), "12 projects checked, 0 new, 0 changed, 3 could not be read.", ""},
        {progress (12, 0, 0, 0, true), "Stopped before the end of the folder.", ""},
        {progress (12, 0, 0, 0, false, true), "The folder could not be read. Details are in the log.", ""},
    };
    for (const auto& c : cases)
    {
        const auto box = folderReadAgainResult (c.read);
        EXPECT_EQ (box.title, "Folder read again");
        EXPECT_EQ (box.countsText, c.counts);
        EXPECT_EQ (box.resultText, c.result) << c.counts;
    }
    // Read again only because a calculation is new since: no change on disk, and it was read.
    auto recomputed = progress (12, 0, 2, 0);
    recomputed.sameOnDisk = 2;
    EXPECT_EQ (folderReadAgainResult (recomputed).countsText, "12 projects checked: 2 read again without a change.");
    // Projects with the same time and size on disk are taken off the changed ones: 2 changed with
    // 1 the same leave 1 changed. As long as both are the same, as above, nothing is left and the
    // short form is used.
    recomputed.sameOnDisk = 1;
    EXPECT_EQ (folderReadAgainResult (recomputed).countsText, "12 projects checked, 0 new, 1 changed.");
}

TEST (LibraryTabController, ReadingAllFoldersAgainSaysWhatTheirReadsFound)
{
    // Reading all again reads every project: one read again with its time and size unchanged is no
    // change, and the box says that it was read.
    const auto run = [] (int found, int added, int changed, int sameOnDisk, int failed, int missing = 0)
    {
        FolderScan::Progress p;
        p.found = found;
        p.newProjects = added;
        p.changed = changed;
        p.sameOnDisk = sameOnDisk;
        // Whatever is new or changed was read in this run, so the two make up the number read.
        // Unreadable files are counted apart.
        p.read = added + changed;
        p.failed = failed;
        p.missing = missing;
        return p;
    };
    auto stopped = run (4, 0, 1, 1, 0);
    stopped.cancelled = true;
    // A folder that could not be opened has no counts at all. It adds nothing to the sums and
    // shows up in a line of its own.
    FolderScan::Progress broken;
    broken.readFailed = true;
    // The runs of the folders are added up first: 4, 1 and 0 projects give "5 projects checked".
    // The changes follow from the sums, so 6 changed with 5 the same on disk leave 1 changed. A
    // new, changed or missing project switches from the short form to the one with counts. A
    // single stopped run replaces the sums altogether.
    const struct
    {
        const char* what;
        std::vector<FolderScan::Progress> runs;
        const char* counts;
        const char* result;
        const char* line;
    } cases[] = {
        {"three folders, nothing changed", {run (4, 0, 4, 4, 0), run (1, 0, 1, 1, 0), run (0, 0, 0, 0, 0)},
         "5 projects checked: 5 read again without a change.", "", ""},
        {"one folder", {run (2, 0, 2, 2, 0)}, "2 projects checked: 2 read again without a change.", "", ""},
        {"one project", {run (1, 0, 1, 1, 0)}, "1 project checked: 1 read again without a change.", "", ""},
        // Both forms count the same projects: the unreadable ones among the checked, and named there.
        {"nothing changed beside unreadable files", {run (5, 0, 3, 3, 2), run (1, 0, 0, 0, 1)},
         "6 projects checked: 3 read again without a change; 3 could not be read.", "", ""},
        {"nothing read", {run (2, 0, 0, 0, 2), run (0, 0, 0, 0, 0)}, "Nothing new in 2 folders",
         "2 projects could not be read.", ""},
        {"one changed on disk", {run (4, 0, 4, 3, 0), run (2, 0, 2, 2, 0)}, "6 projects checked, 0 new, 1 changed.", "", ""},
        {"a new one and an unreadable one", {run (3, 1, 1, 1, 1)},
         "3 projects checked, 1 new, 0 changed, 1 could not be read.", "", ""},
        {"one gone", {run (2, 0, 1, 1, 0, 1)}, "2 projects checked, 0 new, 0 changed.", "", "1 project is no longer there."},
        {"a folder that could not be read", {run (2, 0, 2, 2, 0), broken},
         "2 projects checked: 2 read again without a change.", "",
         "1 folder could not be read. Details are in the log."},
        {"stopped", {run (2, 0, 2, 2, 0), stopped}, "Stopped before all folders were read.", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto box = foldersReadAgainResult (c.runs);
        EXPECT_EQ (box.title, "Folders read again") << c.what;
        EXPECT_EQ (box.countsText, c.counts) << c.what;
        EXPECT_EQ (box.resultText, c.result) << c.what;
        // The lines are joined into one text, so one comparison also notices a line too many or
        // too few.
        EXPECT_EQ (box.lines.joinIntoString ("|"), c.line) << c.what;
    }
}
} // namespace sarnik

namespace sarnik
{
TEST (LibraryTabController, TheWorkstationChipsCountWhatTheSearchFound)
{
    Tab t;
    t.add (1, "/m/a.als", "Alpha");
    t.add (2, "/m/b.als", "Beta");
    t.add (3, "/m/c.rpp", "Gamma", "reaper");
    t.add (4, "/m/d.rpp", "Delta", "reaper");
    t.add (5, "/m/e.rpp", "Epsilon", "reaper");
    ASSERT_TRUE (t.controller.loadProjectList());

    // The numbers are Reaper, Ableton and their total. The total follows the hits and not the size
    // of the library: "alpha" gives 0, 1 and 1. The empty search is repeated at the end to show
    // that the full numbers come back.
    const struct
    {
        const char* text;
        std::vector<const char*> names;
        int reaper, ableton, total;
    } cases[] = {
        {"", {"Alpha", "Beta", "Delta", "Epsilon", "Gamma"}, 3, 2, 5},
        {"reaper", {"Delta", "Epsilon", "Gamma"}, 3, 0, 3},      // the workstation's name finds its projects
        {"alpha", {"Alpha"}, 0, 1, 1},
        {"xylophone", {}, 0, 0, 0},
        {"ableton live", {"Alpha", "Beta"}, 0, 2, 2},
        {"", {"Alpha", "Beta", "Delta", "Epsilon", "Gamma"}, 3, 2, 5},
    };
    for (const auto& c : cases)
    {
        t.views.search = c.text;
        t.controller.searchLibrary (c.text);
        juce::StringArray expected;
        for (const auto* name : c.names)
            expected.add (name);
        EXPECT_EQ (test::namesOf (t.views.tableRows), expected) << c.text;
        // The chips keep the library's order while their numbers follow the search.
        ASSERT_EQ (t.views.dawEntries.size(), 2u) << c.text;
        // Reaper comes first with 3 projects against 2. For "alpha" it still does, with 0 against
        // 1, and a workstation without a hit keeps its chip, so the bar does not jump while the
        // user types.
        EXPECT_EQ (t.views.dawEntries[0], (DawFilterEntry{"reaper", c.reaper, false})) << c.text;
        EXPECT_EQ (t.views.dawEntries[1], (DawFilterEntry{"ableton", c.ableton, false})) << c.text;
        EXPECT_EQ (t.views.dawTotal, c.total) << c.text;
    }
}

TEST (LibraryTabController, AFolderKeepsTheFilesItCouldNotReadUntilItIsReadAgain)
{
    test::TempFolder music;
    const auto folder = music.file ("Songs");
    folder.createDirectory();
    // Finds the folder in the tree by its full path. The views are a parameter because the second
    // controller further down is asked the same question through its own.
    const auto failuresOf = [&] (const test::RecordingViews& views)
    {
        std::vector<std::pair<juce::String, juce::String>> found;
        for (const auto& f : views.tree.folders)
            if (f.path == folder.getFullPathName())
                found = f.failedFiles;
        return found;
    };
    using Files = std::vector<std::pair<juce::String, juce::String>>;
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    // The reader's messages are German whatever the interface shows. They are stored in that form
    // and translated for display, so the tests compare both.
    const auto notTracker = juce::String::fromUTF8 ("Tracker-Datei nicht lesbar: Kein Tracker-Stück");

    Tab t;
    t.views.dialogVisible = true;
    t.controller.addImportFolders ({folder});
    t.scans.last->finish (1, 2,
                          {{"a.xm", FolderScan::EntryState::failed, notTracker},
                           {"b.als", FolderScan::EntryState::read, "Ableton Live 11", 5, true},
                           {"Old/c.als", FolderScan::EntryState::failed, "Unbekannte Endung: c.xyz"}});
    t.controller.pollFolderScan();
    // Shown where the library shows the folder, in the user's words, after the dialog closed
    // (in the order of their paths).
    EXPECT_EQ (failuresOf (t.views), (Files{{path ("Old/c.als"), "unknown file ending: c.xyz"},
                                            {path ("a.xm"), "Tracker file not readable: not a tracker module"}}));

    // A restart still shows them: they are kept in the library with the reader's own text.
    std::vector<ImportFailure> kept;
    ASSERT_EQ (listImportFailures (t.stored.db, kept), "");
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[1].message, notTracker) << "the stored code stays";
    test::RecordingViews fresh;
    // A second controller on the same library stands in for a restart: it shares no state with the
    // first one except what was stored.
    LibraryTabController again{t.library, t.shell, [] { return 0.0; }, t.scans.factory()};
    again.setViews (&fresh);
    ASSERT_TRUE (again.loadProjectList());
    EXPECT_EQ (failuresOf (fresh).size(), 2u);
    again.setViews (nullptr);

    // A read of one file replaces only what it saw.
    t.controller.startFolderScan ({}, true, false, {path ("a.xm")}, {});
    t.scans.last->finish (0, 1, {{path ("a.xm"), FolderScan::EntryState::failed, "Kein lesbares XML: Zeile 3"}});
    t.controller.pollFolderScan();
    EXPECT_EQ (failuresOf (t.views), (Files{{path ("Old/c.als"), "unknown file ending: c.xyz"},
                                            {path ("a.xm"), "the file holds no readable XML: Zeile 3"}}));

    // The next read of the folder to its end starts afresh.
    t.controller.startFolderScan (folder, false, true, {}, {});
    t.scans.last->finish (1, 0, {{"a.xm", FolderScan::EntryState::read, "Tracker", 5, true}});
    t.controller.pollFolderScan();
    EXPECT_TRUE (failuresOf (t.views).empty());
    ASSERT_EQ (listImportFailures (t.stored.db, kept), "");
    EXPECT_TRUE (kept.empty());
}

TEST (LibraryTabController, TheImportMailGoesOnlyToASupportAddressThatIsSet)
{
    Tab t;
    t.views.dialogVisible = true;
    t.controller.startFolderScan (juce::File ("/music/a"), false, true, {}, {});
    t.scans.last->finish (0, 1, {{"x.als", FolderScan::EntryState::failed, "Lesefehler: kaputt"}});
    t.controller.pollFolderScan();
    EXPECT_EQ (t.views.supportAddress, "") << "no address: the dialog offers no mail";
    // Without an address the call does nothing, so not even an empty mail is opened should the
    // action be reached some other way.
    t.controller.openImportMail();
    EXPECT_TRUE (t.shell.calls.empty());

    t.library.values[supportMailAddressKey] = "help@sarnik.test";
    // The address is looked up again when the dialog opens, so a setting made after the failed
    // read still takes effect.
    t.controller.openImportDialog();
    EXPECT_EQ (t.views.supportAddress, "help@sarnik.test");
    t.controller.openImportMail();
    ASSERT_EQ (t.shell.calls.size(), 1u);
    EXPECT_EQ (t.shell.calls[0].what, "url");
    // The start of the link alone is compared. The text that follows the address is left open
    // here.
    EXPECT_TRUE (t.shell.calls[0].argument.startsWith ("mailto:help@sarnik.test"));
    EXPECT_TRUE (t.views.messages.isEmpty());

    // Without a mail program the click says how the list still reaches the address.
    t.shell.failWith ("xdg-open: No such file or directory");
    t.controller.openImportMail();
    ASSERT_EQ (t.views.messages.size(), 1);
    EXPECT_EQ (t.views.messages[0], "No mail program could be opened. Use \"Copy\" and send the list to help@sarnik.test.");
}
} // namespace sarnik
