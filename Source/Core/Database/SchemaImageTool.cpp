// Build step: runs every upgrade step's texts on an empty database in memory,
// the way SarnikDatabase::upgradeSchema runs them on a new file, and writes the
// finished file's pages as a C++ byte array (finishedSchemaImage). A new
// library copies them instead of replaying the steps, so the image can never
// stand at another schema than the steps make.
//
// Only the texts run: step 4's data move finds no setting in an empty file and
// the skip tests of steps 20 to 23 never skip there. SchemaUpgrade's test of
// a new file against a replayed one fails when a step's other work matters.
//
//     sarnik-schema-image <output.cpp>

#include "Core/Database/FtsTokenizers.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/SchemaImage.h"
#include "Core/Database/SchemaSteps.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
bool run (sqlite3* db, const std::string& sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message != nullptr ? message : sqlite3_errmsg (db);
    sqlite3_free (message);
    return false;
}

/** Every step from version 0, each in a transaction with its raise of user_version. */
bool raiseToCurrent (sqlite3* db, std::string& error)
{
    // The same connection settings as the writer's that change what the steps do, and
    // the page size a new library gets.
    if (! run (db, "PRAGMA foreign_keys=ON", error)
        || ! run (db, "PRAGMA page_size=" + std::to_string (sarnik::schema::libraryPageSize), error))
        return false;

    for (int step = 0; step < sarnik::currentSchemaVersion; ++step)
    {
        const auto& texts = sarnik::schema::upgradeStepSql (step);
        if (texts.empty())
        {
            error = "no texts for step " + std::to_string (step);
            return false;
        }
        if (! run (db, "BEGIN", error))
            return false;
        for (const auto& sql : texts)
            if (! run (db, sql, error))
            {
                error = "step " + std::to_string (step) + ": " + error;
                return false;
            }
        if (! run (db, "PRAGMA user_version = " + std::to_string (step + 1), error) || ! run (db, "COMMIT", error))
            return false;
    }
    return true;
}

std::string sourceText (const unsigned char* bytes, sqlite3_int64 size)
{
    std::ostringstream out;
    out << "// Made by sarnik-schema-image from the upgrade steps; do not edit.\n"
           "#include \"Core/Database/SchemaImage.h\"\n\nnamespace\n{\nconst unsigned char pages[] = {";
    for (sqlite3_int64 i = 0; i < size; ++i)
        out << (i % 32 == 0 ? "\n" : "") << (unsigned) bytes[i] << ',';
    out << "\n};\n} // namespace\n\nnamespace sarnik::schema\n{\nSchemaImage finishedSchemaImage()\n{\n"
           "    return { pages, sizeof (pages) };\n}\n} // namespace sarnik::schema\n";
    return out.str();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: sarnik-schema-image <output.cpp>\n");
        return 2;
    }

    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        std::fprintf (stderr, "sarnik-schema-image: no database in memory\n");
        sqlite3_close_v2 (db);
        return 1;
    }

    std::string error = sarnik::registerFtsTokenizers (db).toStdString();
    sqlite3_int64 size = 0;
    unsigned char* bytes = nullptr;
    if (error.empty() && raiseToCurrent (db, error))
    {
        bytes = sqlite3_serialize (db, "main", &size, 0);
        if (bytes == nullptr)
            error = "the pages could not be read";
    }
    std::string text = bytes != nullptr ? sourceText (bytes, size) : std::string();
    sqlite3_free (bytes);
    sqlite3_close_v2 (db);

    if (! error.empty())
    {
        std::fprintf (stderr, "sarnik-schema-image: %s\n", error.c_str());
        return 1;
    }

    // An unchanged image leaves the file alone, so nothing compiles again.
    {
        std::ifstream existing (argv[1], std::ios::binary);
        const std::string old ((std::istreambuf_iterator<char> (existing)), std::istreambuf_iterator<char>());
        if (old == text)
            return 0;
    }
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
    {
        std::fprintf (stderr, "sarnik-schema-image: %s not written\n", argv[1]);
        return 1;
    }
    return 0;
}
