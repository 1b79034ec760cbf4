#pragma once

// LUNA session packages for the tests, built with SQLite: a package folder
// with its database (in write-ahead mode, closed, so no "-wal" is left), the
// description file that names it, and files in its "audio" folder.

#include "Core/Formats/BinaryPlistBytes.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Readers/Luna/LunaSessionSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sarnik::test
{

/** A ".luna" package folder with one session database "session.db". */
class LunaPackage
{
public:
    /** A new package with the schema, or (`existing`) the database of one made before. */
    explicit LunaPackage (const juce::File& folder, bool existing = false) : package (folder)
    {
        package.createDirectory();
        if (! existing)
            package.getChildFile ("session.json").replaceWithText ("{\"uid\": \"session\"}");
        EXPECT_EQ (sqlite3_open (database().getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        if (existing)
            return;
        exec ("PRAGMA journal_mode = WAL");
        exec (lunaSchema);
    }

    ~LunaPackage() { close(); }

    void exec (const std::string& sql)
    {
        char* message = nullptr;
        EXPECT_EQ (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message != nullptr ? message : "") << "\n" << sql;
        sqlite3_free (message);
    }

    /** An effect row with a blob chunk. */
    void addEffect (const std::string& trackRowid, const std::string& busRowid, const std::string& pluginId,
                    const std::string& name, int type, const std::vector<std::uint8_t>& chunk)
    {
        sqlite3_stmt* statement = nullptr;
        const auto sql = "INSERT INTO effects VALUES (" + trackRowid + ", " + busRowid + ", ?, ?, "
                         + std::to_string (type) + ", 1, 1, ?)";
        ASSERT_EQ (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        sqlite3_bind_text (statement, 1, pluginId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (chunk.empty())
            sqlite3_bind_null (statement, 3);
        else
            sqlite3_bind_blob (statement, 3, chunk.data(), (int) chunk.size(), SQLITE_TRANSIENT);
        EXPECT_EQ (sqlite3_step (statement), SQLITE_DONE);
        sqlite3_finalize (statement);
    }

    /** Closes the database; SQLite folds the write-ahead log back in and removes it. */
    void close()
    {
        if (db != nullptr)
            sqlite3_close (db);
        db = nullptr;
    }

    juce::File database() const { return package.getChildFile ("session.db"); }

    /** A file of the "audio" folder. */
    void addAudio (const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE (writeText (package.getChildFile ("audio").getChildFile (name), bytes));
    }

    juce::File package;

private:
    sqlite3* db = nullptr;
};

/** Every file below the folder with its bytes, for telling that nothing changed. */
inline std::vector<std::pair<std::string, std::string>> folderSnapshot (const juce::File& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        files.emplace_back (file.getRelativePathFrom (folder).toStdString(), bytes.toString().toStdString());
    }
    std::sort (files.begin(), files.end());
    return files;
}

/** A session with an audio track and a note track, their clips and notes, a
    tempo change, two signatures, markers, mixer values and plugins. */
inline void fillBandSession (LunaPackage& session)
{
    for (const auto& statement : lunaBandSessionSql())
        session.exec (statement);
    session.addEffect ("2", "NULL", "com.acme.au.aumu_pian", "Piano", 65, {});
    session.addEffect ("1", "NULL", "com.acme.vst3.0123456789ABCDEF0123456789abcdef", "Squash", 70, {});
    session.addEffect ("NULL", "1", "uaudio_pultec_eqp1a", "Pultec", 66, {});
    session.addEffect ("NULL", "2", "com.acme.au.aufx_verb", "Verb", 66, {});
    session.addEffect ("2", "NULL", "com.appl.au.aumu_samp", "Sampler", 65, samplerState ({ "/nowhere/kick.wav" }));
    session.close();
    const auto source = lunaUid ('a');
    session.addAudio (source + ".wav", wavFile (88200, 2, 44100));
    session.addAudio (source + ".json", "{\"name\": \"Loop\", \"format\": \"wav\", \"sample_rate\": 44100, "
                                        "\"bytes_per_sample\": 2, \"length\": 0}");
}

} // namespace sarnik::test
