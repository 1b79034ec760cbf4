#include "Core/Database/RowWriter.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

using sarnik::SarnikDatabase;
using sarnik::RowWriter;
using sarnik::RowGroupWriter;
using sarnik::columnOptionalString;

namespace
{
class RowWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (db.open (temp.file ("sarnik.db"), 0)) << db.lastError();
        // length() in a CHECK reads the bound text as a string, as the schema's CHECKs do.
        ASSERT_TRUE (db.exec ("CREATE TABLE texts (id INTEGER PRIMARY KEY, body TEXT, size INTEGER, "
                              "CHECK (body IS NULL OR length(CAST(body AS BLOB)) = size))"))
            << db.lastError();
    }

    /** The stored bytes of every row in order; "<null>" for NULL. */
    std::vector<std::string> bodies()
    {
        std::vector<std::string> result;
        SarnikDatabase::Statement query (db, "SELECT body FROM texts ORDER BY id");
        while (query.stmt != nullptr && sqlite3_step (query.stmt) == SQLITE_ROW)
            result.push_back (columnOptionalString (query.stmt, 0).value_or ("<null>"));
        return result;
    }

    sarnik::test::TempFolder temp;
    SarnikDatabase db;
};

// Both ways of binding a byte string store exactly its bytes: zero bytes
// inside it included, the empty text as a text and not as NULL.
TEST_F (RowWriterTest, StringsKeepEveryByteWhetherCopiedOrKept)
{
    const std::vector<std::string> texts{"", "a", "120.760574", std::string ("a\0b", 3), std::string ("\0", 1),
                                         std::string (5000, 'x'), "Gr\xc3\xbc\xc3\x9f" "e"};
    RowWriter copied (db, "INSERT INTO texts (body, size) VALUES (?1, ?2)");
    RowWriter kept (db, "INSERT INTO texts (body, size) VALUES (?1, ?2)");
    for (const auto& text : texts)
    {
        EXPECT_TRUE (copied.bindString (text).bindInt ((juce::int64) text.size()).run()) << copied.firstError;
        EXPECT_TRUE (kept.bindKeptString (text).bindInt ((juce::int64) text.size()).run()) << kept.firstError;
    }

    std::vector<std::string> expected;
    for (const auto& text : texts)
        expected.insert (expected.end(), {text, text});
    EXPECT_EQ (bodies(), expected);
}

// A kept string is read when the row is written: a row per value, each with
// its own text, even when the caller reuses one string for all of them.
TEST_F (RowWriterTest, KeptStringsAreReadWhenEachRowIsWritten)
{
    RowWriter row (db, "INSERT INTO texts (body, size) VALUES (?1, ?2)");
    std::string reused;
    const std::optional<std::string> none;
    for (const auto* text : {"first", "second", "third"})
    {
        reused = text;
        EXPECT_TRUE (row.bindKeptOptionalString (reused).bindInt ((juce::int64) reused.size()).run()) << row.firstError;
    }
    EXPECT_TRUE (row.bindKeptOptionalString (none).bindInt (0).run()) << row.firstError;

    EXPECT_EQ (bodies(), (std::vector<std::string>{"first", "second", "third", "<null>"}));
}

TEST_F (RowWriterTest, ARefusedRowKeepsTheFirstErrorAndWritesNothingMore)
{
    RowWriter row (db, "INSERT INTO texts (body, size) VALUES (?1, ?2)");
    const std::string text = "four";
    EXPECT_FALSE (row.bindKeptString (text).bindInt (3).run());
    EXPECT_TRUE (row.firstError.startsWith ("Zeile nicht geschrieben: CHECK constraint failed")) << row.firstError;
    EXPECT_FALSE (row.bindKeptString (text).bindInt (4).run());
    EXPECT_TRUE (bodies().empty());

    RowWriter tooMany (db, "INSERT INTO texts (body, size) VALUES (?1, ?2)");
    EXPECT_FALSE (tooMany.bindKeptString (text).bindInt (4).bindKeptString (text).run());
    EXPECT_TRUE (tooMany.firstError.startsWith ("bind text: ")) << tooMany.firstError;
}

// Rows written in groups are the rows written one by one: the same ids, in
// the same order, with every byte of their texts, for whole groups, a tail
// and counts below one group.
TEST_F (RowWriterTest, RowsInGroupsAreTheRowsWrittenOneByOne)
{
    const std::vector<std::string> texts{"0", "", std::string ("a\0b", 3), "120.5", "Gr\xc3\xbc\xc3\x9f" "e"};
    const auto textOf = [&] (std::size_t index) { return texts[index % texts.size()] + std::to_string (index); };

    for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 14u})
        for (const int perStatement : {1, 4})
        {
            ASSERT_TRUE (db.exec ("DELETE FROM texts"));
            std::vector<std::string> kept;
            for (std::size_t i = 0; i < count; ++i)
                kept.push_back (textOf (i));

            RowGroupWriter rows (db, "INSERT INTO texts (body, size)", 2, perStatement);
            const bool written = rows.write (count,
                                             [&] (RowWriter& row, std::size_t index)
                                             {
                                                 row.bindKeptString (kept[index])
                                                     .bindInt ((juce::int64) kept[index].size());
                                             });
            EXPECT_TRUE (written) << rows.firstError();
            EXPECT_EQ (bodies(), kept) << count << " rows, " << perStatement << " per statement";
            SarnikDatabase::Statement ids (db, "SELECT group_concat(id) FROM (SELECT id FROM texts ORDER BY id)");
            ASSERT_EQ (sqlite3_step (ids.stmt), SQLITE_ROW);
            std::string expectedIds;
            for (std::size_t i = 0; i < count; ++i)
                expectedIds += (i == 0 ? "" : ",") + std::to_string (i + 1);
            EXPECT_EQ (columnOptionalString (ids.stmt, 0).value_or (""), expectedIds) << count << " rows";
        }
}

// A project with few points never prepares the large statement, and one of
// whole groups never the one-row statement.
TEST_F (RowWriterTest, TheGroupStatementIsPreparedOnlyForAWholeGroup)
{
    const auto bindRow = [] (RowWriter& row, std::size_t) { row.bindText ("x").bindInt (1); };
    const int before = db.openStatements.load();
    {
        RowGroupWriter rows (db, "INSERT INTO texts (body, size)", 2, 8);
        EXPECT_EQ (db.openStatements.load(), before);
        ASSERT_TRUE (rows.write (7, bindRow)) << rows.firstError();
        EXPECT_EQ (db.openStatements.load(), before + 1);
        ASSERT_TRUE (rows.write (8, bindRow)) << rows.firstError();
        EXPECT_EQ (db.openStatements.load(), before + 2);
    }
    {
        RowGroupWriter rows (db, "INSERT INTO texts (body, size)", 2, 8);
        ASSERT_TRUE (rows.write (16, bindRow)) << rows.firstError();
        EXPECT_EQ (db.openStatements.load(), before + 1);
    }
    EXPECT_EQ (bodies().size(), 31u);
}

// A row reuses the statement of the row before, which bound every value: the
// values it leaves out are NULL, never the last row's, whether copied or kept.
TEST_F (RowWriterTest, ValuesARowLeavesOutAreNullNotTheLastRows)
{
    ASSERT_TRUE (db.exec ("CREATE TABLE pairs (id INTEGER PRIMARY KEY, a TEXT, b TEXT)")) << db.lastError();
    RowWriter row (db, "INSERT INTO pairs (a, b) VALUES (?1, ?2)");
    auto kept = std::make_unique<std::string> ("kept");
    EXPECT_TRUE (row.bindString ("copied").bindKeptString (*kept).run()) << row.firstError;
    kept.reset();
    EXPECT_TRUE (row.bindText ("alone").run()) << row.firstError;
    EXPECT_TRUE (row.run()) << row.firstError;

    std::vector<std::string> stored;
    SarnikDatabase::Statement query (db, "SELECT quote(a) || ',' || quote(b) FROM pairs ORDER BY id");
    while (query.stmt != nullptr && sqlite3_step (query.stmt) == SQLITE_ROW)
        stored.push_back (columnOptionalString (query.stmt, 0).value_or (""));
    EXPECT_EQ (stored, (std::vector<std::string>{"'copied','kept'", "'alone',NULL", "NULL,NULL"}));
}

TEST_F (RowWriterTest, ARefusedRowOrAWrongNumberOfValuesEndsTheGroupedWrite)
{
    struct Case
    {
        const char* name;
        std::size_t badRow;
        /** The bad row binds a wrong size; otherwise it leaves out its size. */
        bool wrongSize;
        const char* error;
        /** Rows stored before the refused statement, and rows bound in all. */
        std::size_t rowsLeft;
        std::size_t rowsBound;
    };
    // Ten rows in groups of four: rows 0 to 7 in two groups, 8 and 9 one by one.
    const Case cases[] = {
        {"refused in a group", 5, true, "Zeile nicht geschrieben: CHECK constraint failed", 4, 8},
        {"refused in the tail", 9, true, "Zeile nicht geschrieben: CHECK constraint failed", 9, 10},
        {"a value short in a group", 1, false, "Zeilengruppe mit 7 statt 8 Werten", 0, 4},
        {"a value short in the tail", 8, false, "Zeile mit 1 statt 2 Werten", 8, 9},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (db.exec ("DELETE FROM texts"));
        RowGroupWriter rows (db, "INSERT INTO texts (body, size)", 2, 4);
        std::size_t bound = 0;
        const bool written = rows.write (10,
                                         [&] (RowWriter& row, std::size_t index)
                                         {
                                             ++bound;
                                             row.bindText ("ab");
                                             if (index != c.badRow)
                                                 row.bindInt (2);
                                             else if (c.wrongSize)
                                                 row.bindInt (3);
                                         });
        EXPECT_FALSE (written) << c.name;
        EXPECT_TRUE (rows.firstError().startsWith (c.error)) << c.name << ": " << rows.firstError();
        EXPECT_EQ (bodies().size(), c.rowsLeft) << c.name;
        EXPECT_EQ (bound, c.rowsBound) << c.name;
    }
}

} // namespace

// A real read as text must read back as the number stored, in every form SQLite keeps.
TEST_F (RowWriterTest, RealsReadAsTextGiveBackTheStoredNumber)
{
    ASSERT_TRUE (db.exec ("CREATE TABLE reals (id INTEGER PRIMARY KEY, value REAL)")) << db.lastError();
    const std::vector<double> values{0.21428570149999998, 0.1, 120.0, -3.5, 1e-7, 6.02214076e23, 0.0};
    for (const double value : values)
    {
        SarnikDatabase::Statement insert (db, "INSERT INTO reals (value) VALUES (?1)");
        sqlite3_bind_double (insert.stmt, 1, value);
        ASSERT_EQ (sqlite3_step (insert.stmt), SQLITE_DONE);
    }
    SarnikDatabase::Statement query (db, "SELECT value FROM reals ORDER BY id");
    std::vector<double> readBack;
    while (sqlite3_step (query.stmt) == SQLITE_ROW)
        readBack.push_back (std::stod (columnOptionalString (query.stmt, 0).value_or ("nan")));
    EXPECT_EQ (readBack, values);
}
