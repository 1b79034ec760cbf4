// The two queries of the import views: the projects per source format, and
// those a sample-folder search reads again.

#include "Core/Database/Queries/ImportViewQueries.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;

// Writes five projects and their sample rows straight into a fresh database, then reads them
// through both queries. Each project stands for one case: a matched sample folder, a missing
// sample, an unavailable file, a removed project and one without samples. The database is closed
// at the end, so the same queries can be seen failing; everything that needs its rows has to run
// before that.
TEST (ImportViewQueries, theImportViewsCountProjectsPerFormatAndFindThoseToSearchAgain)
{
    sarnik::test::TempFolder temp;
    SarnikDatabase db;
    ASSERT_TRUE (db.open (temp.file ("sarnik.db"), 0)) << db.lastError();

    // The uid is "u" plus the id, which is how 'u4' further down marks project 4 as removed.
    // Values are pasted into the SQL as they are, so a path or format must not hold a quote. A
    // failed ASSERT here leaves only the lambda: the test is marked failed but runs on.
    const auto project = [&] (int id, const char* path, const char* format, int available)
    {
        const auto sql = juce::String ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, "
                                       "source_modified, source_size, tempo_automated, time_sig_automated, "
                                       "imported_at, import_findings) VALUES (")
                         + juce::String (id) + ", 'u" + juce::String (id) + "', '" + path + "', "
                         + juce::String (available) + ", '" + format + "', 'c', 0, 0, 0, 0, 0, '[]')";
        ASSERT_TRUE (db.exec (sql.toRawUTF8())) << db.lastError();
    };
    project (1, "/lib/a.als", "ableton", 1);
    project (2, "/lib/b.als", "ableton", 1);
    project (3, "/lib/c.rpp", "reaper", 0);
    project (4, "/lib/d.rpp", "reaper", 1);
    project (5, "/lib/e.dawproject", "dawproject", 1);
    // Projects 1, 3 and 4 get the same folder match, so only their availability and removal can
    // set them apart. Project 2 has just a missing sample, and project 5 gets no row at all.
    for (const auto* sql : {
             "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) VALUES "
             "(1, 's.wav', 's.wav', 'ext:s.wav', '/sf', 'name')",
             "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) VALUES "
             "(3, 's.wav', 's.wav', 'ext:s.wav', '/sf', 'name')",
             "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) VALUES "
             "(4, 's.wav', 's.wav', 'ext:s.wav', '/sf', 'name')",
             "INSERT INTO missing_samples (project_id, file_name, expected_path) VALUES (2, 'k.wav', '/old/k.wav')",
             "INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('u4', 5, 5)" })
        ASSERT_TRUE (db.exec (sql)) << db.lastError();

    // Reaper has two projects, one unavailable and one removed, yet counts once. The dawproject
    // file counts without any sample row.
    const auto counts = queryDawCounts (db);
    EXPECT_TRUE (counts.ok);
    EXPECT_EQ (counts.counts, (std::map<juce::String, int> { { "ableton", 2 }, { "dawproject", 1 }, { "reaper", 1 } }));

    // The leftover entry shows that the query replaces the list instead of adding to it.
    juce::StringArray paths { "stale" };
    EXPECT_EQ (queryAvailableProjectPaths (db, false, paths), juce::String());
    EXPECT_EQ (paths, juce::StringArray { "/lib/a.als" });
    // With true, the project that has only a missing sample joins the one with the folder match.
    EXPECT_EQ (queryAvailableProjectPaths (db, true, paths), juce::String());
    EXPECT_EQ (paths, (juce::StringArray { "/lib/a.als", "/lib/b.als" }));

    // The capture has to exist before the failing query runs, or its log line would be missed.
    sarnik::test::LogCapture log;
    db.close();
    EXPECT_FALSE (queryDawCounts (db).ok);
    EXPECT_TRUE (log.contains ("Import | DAW counts not readable | "));
    EXPECT_TRUE (queryAvailableProjectPaths (db, true, paths).isNotEmpty());
    // The list held two paths from the last successful call, so a failed read must empty it too.
    EXPECT_TRUE (paths.isEmpty());
}
