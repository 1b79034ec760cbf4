// The search documents and their two full-text indexes as the upgrade steps
// build them: the triggers keep both indexes in step with search_documents,
// diacritics are removed in both, and step 14 indexes the documents that a
// file held before it.

#include "Core/Database/SchemaTestFile.h"

namespace
{
using sarnik::test::SchemaFile;
using namespace sarnik::test::rows;

using Ids = std::vector<std::string>;

// Builds one INSERT that ends in a semicolon, so calls can be joined with + and run by a single
// exec. The name goes between single quotes unescaped, so it must not contain an apostrophe.
std::string document (int id, int projectId, const std::string& kind, int refId, const std::string& name)
{
    return sarnik::test::cat ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES (", id, ", ",
                              projectId, ", '", kind, "', ", refId, ", '", name, "');\n");
}

// Each test gets its own fixture object, and so its own file, raised to step 25 and holding
// projects 1 and 2 but no documents.
class SchemaSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helpers return an empty string on success and the error text otherwise. A fatal
        // failure here keeps the test body from running on a half-built schema.
        ASSERT_EQ (file.openError, "");
        ASSERT_EQ (file.raiseTo (25), "");
        ASSERT_EQ (file.exec (project (1) + project (2)), "");
    }

    /** Document ids whose name matches in the word index. */
    Ids words (const std::string& query) { return match ("search_fts", query); }

    /** Document ids whose name holds the text, from the trigram index. */
    Ids inside (const std::string& text) { return match ("search_fts_inner", "\"" + text + "\""); }

    // Both indexes use the document id as rowid, so results compare directly with the ids passed
    // to document(). ORDER BY makes the order fixed, which the vector comparison needs. The query
    // is pasted into an SQL literal and must hold no single quote; inside() adds double quotes so
    // that FTS5 reads the text, spaces included, as one string.
    Ids match (const std::string& table, const std::string& query)
    {
        return file.rows ("SELECT rowid FROM " + table + " WHERE " + table + " MATCH '" + query + "' ORDER BY rowid");
    }

    /** FTS5's own check of index against content (rank 1 compares with search_documents too). */
    void expectIndexesConsistent()
    {
        // A failed check comes back as an SQL error. EXPECT lets the second index be checked even
        // when the first fails, and the streamed table name tells them apart.
        for (const char* table : {"search_fts", "search_fts_inner"})
            EXPECT_EQ (file.exec (std::string ("INSERT INTO ") + table + " (" + table +
                                  ", rank) VALUES ('integrity-check', 1)"),
                       "")
                << table;
    }

    SchemaFile file;
};

TEST_F (SchemaSearch, insertedAndDeletedDocumentsKeepBothIndexesInStep)
{
    ASSERT_EQ (file.exec (document (1, 1, "project", 1, "Mondlicht Sonate") + document (2, 1, "track", 1, "Basslinie") +
                          document (3, 2, "sample", 1, "bass_loop.wav")),
               "");

    EXPECT_EQ (words ("mondlicht"), Ids{"1"});
    EXPECT_EQ (words ("basslinie"), Ids{"2"});
    EXPECT_EQ (inside ("ndlic"), Ids{"1"});
    EXPECT_EQ (inside ("bass"), (Ids{"2", "3"}));
    expectIndexesConsistent();

    ASSERT_EQ (file.exec ("DELETE FROM search_documents WHERE id = 2"), "");
    EXPECT_TRUE (words ("basslinie").empty());
    EXPECT_EQ (inside ("bass"), Ids{"3"});
    expectIndexesConsistent();

    // A changed name is written as a delete and a new insert; an update is refused.
    EXPECT_EQ (file.exec ("UPDATE search_documents SET name = 'Sonnenlicht' WHERE id = 1"),
               "search_documents is delete-and-insert only");
    // The delete has to come first: document 4 repeats the project, kind and ref_id of document 1,
    // so the unique constraint would refuse it while document 1 exists.
    ASSERT_EQ (file.exec ("DELETE FROM search_documents WHERE id = 1;" + document (4, 1, "project", 1, "Sonnenlicht")),
               "");
    EXPECT_TRUE (words ("mondlicht").empty());
    EXPECT_EQ (words ("sonnenlicht"), Ids{"4"});
    // "licht" is also part of the old name "Mondlicht", so getting 4 alone shows that the trigrams
    // of document 1 are gone.
    EXPECT_EQ (inside ("licht"), Ids{"4"});
    expectIndexesConsistent();
}

TEST_F (SchemaSearch, documentsAreUniquePerThingAndOfKnownKinds)
{
    EXPECT_EQ (file.exec (document (1, 1, "clip", 7, "Riff")), "");
    EXPECT_NE (file.exec (document (2, 1, "clip", 7, "Riff 2")).find ("UNIQUE constraint failed"), std::string::npos);
    // The same project and ref_id are accepted under another kind, so kind is part of what makes a
    // document unique.
    EXPECT_EQ (file.exec (document (3, 1, "track", 7, "Riff")), "");
    EXPECT_NE (file.exec (document (4, 1, "scene", 8, "A")).find ("CHECK constraint failed"), std::string::npos);
    // Project 9 was never inserted, while the kind is valid and ref_id 8 is unused, which leaves
    // the foreign key as the only reason to refuse.
    EXPECT_NE (file.exec (document (5, 9, "clip", 8, "A")).find ("FOREIGN KEY constraint failed"), std::string::npos);
    EXPECT_EQ (words ("riff"), (Ids{"1", "3"})) << "refused rows leave nothing in the index";
    expectIndexesConsistent();
}

TEST_F (SchemaSearch, deletingAProjectRemovesItsDocumentsFromBothIndexes)
{
    ASSERT_EQ (file.exec (document (1, 1, "project", 1, "Nachtfahrt") + document (2, 1, "clip", 1, "Nachtfalter") +
                          document (3, 2, "project", 2, "Nachtigall")),
               "");
    ASSERT_EQ (inside ("nacht"), (Ids{"1", "2", "3"}));

    // Only the project row is deleted by statement. Its documents go as a consequence, and the
    // index entries must follow them just as with a direct delete.
    ASSERT_EQ (file.exec ("DELETE FROM projects WHERE id = 1"), "");

    EXPECT_TRUE (words ("nachtfahrt").empty());
    EXPECT_TRUE (words ("nachtfalter").empty());
    EXPECT_EQ (inside ("nacht"), Ids{"3"});
    // Counts the content rows too, since empty search results alone would not show that the
    // documents themselves were removed.
    EXPECT_EQ (file.count ("search_documents"), 1);
    expectIndexesConsistent();
}

TEST_F (SchemaSearch, accentedNamesAreFoundWithoutTheirAccentsInBothIndexes)
{
    ASSERT_EQ (
        file.exec (document (1, 1, "track", 1, "Café Noël") + document (2, 1, "sample", 1, "Übergang_Fläche.wav")), "");

    EXPECT_EQ (words ("cafe"), Ids{"1"});
    EXPECT_EQ (words ("noel"), Ids{"1"});
    // The query is folded like the stored name, so the accented and the plain spelling both find
    // document 1.
    EXPECT_EQ (words ("café"), Ids{"1"});
    EXPECT_EQ (inside ("cafe"), Ids{"1"});
    // The trigram index spans word boundaries: "Café Noël" folds to "cafe noel", which contains
    // "fe noe" with its space.
    EXPECT_EQ (inside ("fe noe"), Ids{"1"});
    EXPECT_EQ (inside ("ubergang"), Ids{"2"});
    EXPECT_EQ (inside ("FLACHE"), Ids{"2"});
    EXPECT_EQ (inside ("fläche"), Ids{"2"});
}

// Does not use the fixture, whose SetUp would already have raised the file past the step under
// test.
TEST (SchemaSearchUpgrade, stepFourteenIndexesTheDocumentsAlreadyInTheFile)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (14), "");
    ASSERT_EQ (file.exec (project (1) + document (1, 1, "project", 1, "Sommerregen") +
                          document (2, 1, "clip", 1, "Hörspiel") + document (3, 1, "clip", 2, "Regenbogen")),
               "");
    // Confirms the starting point: at 14 the documents can be stored but the trigram table does
    // not exist, so later matches must come from the upgrade.
    ASSERT_EQ (file.objects ("table").count ("search_fts_inner"), 0u);

    ASSERT_EQ (file.raiseTo (25), "");

    auto inside = [&file] (const std::string& text)
    {
        return file.rows ("SELECT rowid FROM search_fts_inner WHERE search_fts_inner MATCH '\"" + text +
                          "\"' ORDER BY rowid");
    };
    // Matches the end of "Sommerregen" and the start of "Regenbogen", regardless of case.
    EXPECT_EQ (inside ("regen"), (Ids{"1", "3"}));
    // "Hörspiel" folds to "horspiel", so this match shows that names indexed by the upgrade lose
    // their diacritics as well.
    EXPECT_EQ (inside ("orspi"), Ids{"2"});

    // The documents found after the rebuild leave the new index again when deleted.
    ASSERT_EQ (file.exec ("DELETE FROM search_documents WHERE id = 1"), "");
    EXPECT_EQ (inside ("regen"), Ids{"3"});
    EXPECT_EQ (file.exec ("INSERT INTO search_fts_inner (search_fts_inner, rank) VALUES ('integrity-check', 1)"), "");
}
} // namespace
