// The sample rows a store writes beside the import statements: the clean-up of
// per-key sample data without a samples row.

#include "Core/Database/SampleRows.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sarnik;

TEST (SampleRows, pruneOrphanSampleDataKeepsOnlyRowsOfExistingSamples)
{
    sarnik::test::TempFolder temp;
    SarnikDatabase db;
    // The file is opened with SQLite itself and not through SarnikDatabase::open, so it starts
    // with no tables at all.
    ASSERT_EQ (sqlite3_open_v2 (temp.file ("prune.db").getFullPathName().toRawUTF8(), &db.connection,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
               SQLITE_OK);
    // As the tables do not exist yet, the clean-up fails, and it reports that with a text instead
    // of an empty string.
    EXPECT_FALSE (pruneOrphanSampleData (db).isEmpty());

    // 'gone' stands in both data tables and 'also gone' in one, so a clean-up that covered only
    // one of the tables would show.
    ASSERT_TRUE (db.exec ("CREATE TABLE samples (sample_key TEXT);"
                          "CREATE TABLE sample_sound_features (sample_key TEXT);"
                          "CREATE TABLE sample_key_fits (sample_key TEXT);"
                          "INSERT INTO samples VALUES ('a'), ('b');"
                          "INSERT INTO sample_sound_features VALUES ('a'), ('gone'), ('b');"
                          "INSERT INTO sample_key_fits VALUES ('gone'), ('b'), ('also gone');"));
    EXPECT_EQ (pruneOrphanSampleData (db), "");

    // Joins the keys in sorted order, each closed by a semicolon, so one comparison shows both
    // surplus and lost rows.
    const auto keys = [&db] (const char* table)
    {
        std::string result;
        SarnikDatabase::Statement statement (db, (std::string ("SELECT sample_key FROM ") + table
                                                  + " ORDER BY sample_key")
                                                     .c_str());
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
            result += std::string ((const char*) sqlite3_column_text (statement.stmt, 0)) + ";";
        return result;
    };
    EXPECT_EQ (keys ("sample_sound_features"), "a;b;");
    EXPECT_EQ (keys ("sample_key_fits"), "b;");
}
