// The project list queries: the info rows of the name search, the rows of chosen
// projects, and the keyset pages of project records with their counts.

#include "Core/Database/ProjectListQueries.h"

#include "Core/Database/RowWriter.h"
#include "Support/StoredProjects.h"
#include "Core/Database/SchemaTestFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
using test::StoredLibrary;
using test::StoredProject;

// Fetches page after page, using the last row of one page as the key for the next, until a page
// comes back shorter than projectPageSize. The request is a copy, so the caller can reuse its own.
// pages, where given, ends as the number of queries run, counting an empty last one.
std::vector<ProjectRecord> readAllPages (SarnikDatabase& db, ProjectPageRequest request, int* pages = nullptr)
{
    std::vector<ProjectRecord> all, page;
    request.firstPage = true;
    for (int n = 1;; ++n)
    {
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ (queryProjectRecordPage (db, request, page), "");
        all.insert (all.end(), page.begin(), page.end());
        if (pages != nullptr)
            *pages = n;
        // This check has to come before page.back() below, which would be undefined on an empty
        // page.
        if ((int) page.size() < projectPageSize)
            return all;
        request.firstPage = false;
        // The id goes along in every order because titles and import times repeat; without it,
        // rows sharing the last value could be skipped or read twice.
        request.lastId = page.back().id;
        request.lastText = request.order == ProjectPageRequest::byTitle ? page.back().title : page.back().path;
        request.lastImportedAt = page.back().importedAt;
    }
}
} // namespace

TEST (ProjectListQueries, FileStemsAndFolderNamesOfPaths)
{
    // Only the last extension is cut off, a leading dot starts a name rather than an extension,
    // both slash kinds separate folders, and a dot in a folder name does not touch the stem. A
    // file with no folder, or directly under the root, gives an empty folder name.
    const struct
    {
        const char* path;
        const char* stem;
        const char* folder;
    } cases[] = {
        {"/music/Live/Song.final.als", "Song.final", "Live"},
        {"/music/Live/.hidden", ".hidden", "Live"},
        {"D:\\Sets\\Old\\Track.flp", "Track", "Old"},
        {"/music/Live.sets/Song", "Song", "Live.sets"},
        {"Song.als", "Song", ""},
        {"/Song.als", "Song", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (fileStemOf (c.path), c.stem) << c.path;
        EXPECT_EQ (folderNameOf (c.path), c.folder) << c.path;
    }
}

TEST (ProjectListQueries, InfoRowsTakeTheNameFromTheUserTheTitleOrTheFile)
{
    StoredLibrary lib;
    StoredProject named{1, "/m/A/one.als"};
    named.displayName = "Mine";
    named.title = "Title";
    StoredProject titled{2, "/m/B/two.als"};
    titled.title = "Second";
    titled.artist = "Someone";
    StoredProject bare{3, "/m/C/Song.final.als"};
    // Set to empty on purpose, unlike a title that was left alone: an empty title must not win
    // over the file name.
    bare.title = "";
    StoredProject removed{4, "/m/D/gone.als"};
    // A non-zero removedAt is what marks the project as removed.
    removed.removedAt = 5;
    for (const auto& p : {named, titled, bare, removed})
        lib.add (p);

    std::vector<ProjectInfoRow> rows;
    // With false the removed project 4 is left out, so three of the four rows remain. Ids and
    // paths rise together in this data, which makes the indexes below stable.
    ASSERT_EQ (queryProjectRows (lib.db, rows, false), "");
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].displayName, "Mine");
    EXPECT_EQ (rows[1].displayName, "Second");
    EXPECT_EQ (rows[1].artist, "Someone");
    EXPECT_EQ (rows[2].displayName, "Song.final") << "an empty title falls through to the file";
    EXPECT_EQ (rows[2].fileStem, "Song.final");
    EXPECT_EQ (rows[2].folderName, "C");
    EXPECT_EQ (rows[2].sourceFormat, "ableton");
    // Values that were not set read differently by type: the year stays without a value, the
    // modified time becomes 0.
    EXPECT_FALSE (rows[0].userYear.has_value());
    EXPECT_EQ (rows[0].sourceModified, 0);

    ASSERT_EQ (queryProjectRows (lib.db, rows, true), "");
    EXPECT_EQ (rows.size(), 4u);

    // The ids are passed out of order and the rows still come back as 1, 2. Id 4 is removed and id
    // 9 was not stored.
    ASSERT_EQ (queryProjectRow (lib.db, {4, 2, 9, 1}, rows), "");
    ASSERT_EQ (rows.size(), 2u) << "removed and unknown ids give no row";
    EXPECT_EQ (rows[0].id, 1);
    EXPECT_EQ (rows[1].id, 2);
    // An empty id list is no error, and it has to clear the two rows left from the call before.
    ASSERT_EQ (queryProjectRow (lib.db, {}, rows), "");
    EXPECT_TRUE (rows.empty());
}

TEST (ProjectListQueries, RecordsCarryTheirUserDataAnalysisAndCounts)
{
    StoredLibrary lib;
    StoredProject p{1, "/m/song.als"};
    p.title = "Song";
    p.tempo = "120.5";
    p.tempoAutomated = true;
    p.timeSigNum = "3";
    p.timeSigDen = "4";
    p.applicationName = "Ableton Live";
    p.applicationVersion = "11.3";
    p.favorite = true;
    p.lastOpenedAt = 77;
    p.songKey = "A minor";
    p.declaredKey = "C major";
    // Too large for 32 bits, so a narrowed read anywhere on the way would show.
    p.sourceModified = 1700000000000;
    lib.add (p);
    lib.add (2, "/m/plain.als");
    // Three clips are stored, one of them an inner clip, which is why clipCount is expected to be
    // 2.
    lib.sql (juce::String (test::rows::track (1, 1, 0)) + test::rows::track (2, 1, 1) + test::rows::scene (1, 1, 0) +
             test::rows::arrangementClip (1, 1, 1, 0, "a") + test::rows::sceneClip (2, 1, 2, 1, "b") +
             test::rows::innerClip (3, 1, 1, 1) + test::rows::sample (1, 1, "/s/kick.wav") +
             test::rows::sample (2, 1, "/s/snare.wav"));
    // Two missing entries: the path of kick.wav equals that of a stored sample, hat.wav has no
    // sample row. That gives 2 missing but 1 unresolved.
    lib.sql ("INSERT INTO missing_samples (project_id, file_name, expected_path) VALUES (1, 'kick.wav', "
             "'/s/kick.wav'), (1, 'hat.wav', '/s/hat.wav')");

    std::vector<ProjectRecord> page;
    ASSERT_EQ (queryProjectRecordPage (lib.db, {}, page), "");
    ASSERT_EQ (page.size(), 2u);
    // The default request sorts by path, so /m/plain.als comes before /m/song.als although its id
    // is higher.
    const auto& r = page[1];
    EXPECT_EQ (r.path, "/m/song.als");
    EXPECT_EQ (r.uid, "uid-1");
    EXPECT_EQ (r.title, "Song");
    EXPECT_EQ (r.tempo, "120.5");
    EXPECT_TRUE (r.tempoAutomated);
    EXPECT_EQ (r.timeSigNum + "/" + r.timeSigDen, "3/4");
    EXPECT_TRUE (r.favorite);
    EXPECT_EQ (r.lastOpenedAt, 77);
    EXPECT_EQ (r.songKey, "A minor");
    EXPECT_EQ (r.declaredKey, "C major");
    EXPECT_EQ (r.sourceModified, 1700000000000);
    EXPECT_EQ (r.trackCount, 2);
    EXPECT_EQ (r.sceneCount, 1);
    EXPECT_EQ (r.clipCount, 2) << "inner clips do not count";
    EXPECT_EQ (r.sampleCount, 2);
    EXPECT_EQ (r.missingSampleCount, 2);
    EXPECT_EQ (r.unresolvedMissingCount, 1) << "kick.wav is stored as a sample";
    const auto& plain = page[0];
    EXPECT_EQ (plain.title, "") << "a NULL text reads as empty";
    EXPECT_EQ (plain.removedAt, 0);
    EXPECT_FALSE (plain.favorite);
    EXPECT_EQ (plain.displayName, "");
    EXPECT_EQ (plain.masterPath, "");
    EXPECT_TRUE (plain.available);
}

TEST (ProjectListQueries, PagesFollowTheirKeyInEveryOrder)
{
    StoredLibrary lib;
    // 250 projects in a shuffled id order; pairs of equal titles and every tenth untitled.
    for (int i = 0; i < 250; ++i)
    {
        // 97 and 250 share no factor, so the ids 1 to 250 are each used once: i = 0, 1, 2, 3 give
        // 1, 98, 195, 42. The zero-padded path makes text order equal to the order of i.
        StoredProject p{(i * 97) % 250 + 1, juce::String::formatted ("/m/%03d.als", i)};
        // i = 2 and 3 both become T001, while 0, 10, 20 and so on get no title, 25 projects in
        // total.
        if (i % 10 != 0)
            p.title = juce::String::formatted ("T%03d", i / 2);
        // Three neighbours share a time, and times fall as paths rise. Read by time, the groups
        // hold 1, 3, 3, ... rows, so row 200, the last of the second page, is the first of a group
        // of three. The next page must then go on by id within the same time.
        p.importedAt = 1000 - i / 3;
        if (i == 5)
            p.removedAt = 1;
        lib.add (p);
    }
    // Of 250 projects one is removed, leaving 249. The 25 untitled ones are read in a phase of
    // their own, and the removed one has a title, so the titled phase has 250 - 25 - 1 = 224 rows.
    struct Case
    {
        std::int32_t order;
        bool untitled;
        size_t expected;
        int pages;
    } cases[] = {{ProjectPageRequest::byPath, false, 249, 3},
                 {ProjectPageRequest::byImportTime, false, 249, 3},
                 {ProjectPageRequest::byTitle, false, 224, 3},
                 {ProjectPageRequest::byTitle, true, 25, 1}};
    for (const auto& c : cases)
    {
        ProjectPageRequest request;
        request.order = c.order;
        request.untitledPhase = c.untitled;
        int pages = 0;
        const auto all = readAllPages (lib.db, request, &pages);
        ASSERT_EQ (all.size(), c.expected) << c.order << c.untitled;
        EXPECT_EQ (pages, c.pages) << c.order << c.untitled;
        // The comparisons are strict, so a row read twice fails as well as one out of order.
        // Together with the count above, this shows that no row was lost between pages.
        for (size_t i = 1; i < all.size(); ++i)
        {
            const auto& a = all[i - 1];
            const auto& b = all[i];
            const bool ordered = c.order == ProjectPageRequest::byPath ? a.path < b.path
                                 : c.order == ProjectPageRequest::byImportTime
                                     ? (a.importedAt < b.importedAt || (a.importedAt == b.importedAt && a.id < b.id))
                                 : c.untitled ? a.id < b.id
                                              : (a.title < b.title || (a.title == b.title && a.id < b.id));
            EXPECT_TRUE (ordered) << c.order << " at " << i;
        }
    }
    // The removed flag switches to the removed projects instead of adding them: just the one from
    // i = 5 comes back.
    ProjectPageRequest removed;
    removed.removed = true;
    const auto gone = readAllPages (lib.db, removed);
    ASSERT_EQ (gone.size(), 1u);
    EXPECT_EQ (gone[0].removedAt, 1);
}

TEST (ProjectListQueries, ExactlyAPageAndAnEmptyLibraryEndTheRun)
{
    StoredLibrary lib;
    int pages = 0;
    // With no projects the first query is already a short page, so the run ends after one query.
    EXPECT_TRUE (readAllPages (lib.db, {}, &pages).empty());
    EXPECT_EQ (pages, 1);
    for (int i = 1; i <= 100; ++i)
        lib.add (i, juce::String::formatted ("/m/%03d.als", i));
    StoredProject missing{101, "/m/zzz.als"};
    missing.available = false;
    lib.add (missing);
    ProjectPageRequest present;
    // 1 keeps the available projects and 0 the missing ones. The filter matters for the next
    // check: with project 101 included, the second page would hold one row instead of none.
    present.availableFilter = 1;
    EXPECT_EQ (readAllPages (lib.db, present, &pages).size(), 100u);
    EXPECT_EQ (pages, 2) << "a full page is followed by an empty one";
    present.availableFilter = 0;
    EXPECT_EQ (readAllPages (lib.db, present).size(), 1u);
}

TEST (ProjectListQueries, AFailingStatementReturnsItsErrorText)
{
    StoredLibrary lib;
    lib.add (1, "/m/a.als");
    lib.sql ("DROP TABLE scenes");
    // Starts with one record in it, so the empty check below proves that a failed query clears the
    // output.
    std::vector<ProjectRecord> page{ProjectRecord{}};
    const auto error = queryProjectRecordPage (lib.db, {}, page);
    EXPECT_TRUE (error.contains ("no such table: scenes")) << error;
    EXPECT_TRUE (page.empty());
    std::vector<ProjectInfoRow> rows;
    lib.sql ("DROP TABLE project_analysis");
    EXPECT_TRUE (queryProjectRows (lib.db, rows, true).contains ("project_analysis"));
}

TEST (ProjectListQueries, APathPageIsARangeOfTheIndexNotAWalkFromTheStart)
{
    // The project list is read by path, one page after the other: each page must cost the
    // same however far the run has come.
    StoredLibrary lib;
    for (const auto order : {ProjectPageRequest::byPath})
    {
        ProjectPageRequest request;
        request.order = order;
        // EXPLAIN QUERY PLAN makes SQLite return its plan as rows instead of running the query;
        // column 3 holds the readable text of a step.
        const auto sql = "EXPLAIN QUERY PLAN " + projectRecordPageSql (request);
        SarnikDatabase::Statement plan (lib.db, sql.c_str());
        ASSERT_NE (plan.stmt, nullptr) << lib.db.lastError();
        // Keeps the step that reads the table under the alias p. If no step matches, this stays
        // empty and the SEARCH check fails.
        juce::String projects;
        while (sqlite3_step (plan.stmt) == SQLITE_ROW)
            if (columnText (plan.stmt, 3).contains (" p "))
                projects = columnText (plan.stmt, 3);
        // SEARCH means that SQLite enters the index at a key, whereas SCAN would walk it from one
        // end.
        EXPECT_TRUE (projects.startsWith ("SEARCH p ")) << order << ": " << projects;
        EXPECT_FALSE (projects.contains ("TEMP B-TREE")) << projects;
    }
}
} // namespace sarnik
