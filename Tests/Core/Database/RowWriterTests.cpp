#include "Core/Database/RowWriter.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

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

} // namespace
