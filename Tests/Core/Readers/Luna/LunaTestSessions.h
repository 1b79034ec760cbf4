#pragma once

// LUNA session packages for the tests, built with SQLite: a package folder
// with its database (in write-ahead mode, closed, so no "-wal" is left), the
// description file that names it, and files in its "audio" folder.

#include "Core/Readers/Common/ScanHarness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace sarnik::test
{

inline const char* const lunaSchema = R"SQL(
CREATE TABLE tracks (uid TEXT, name TEXT, track_type INTEGER, ord INTEGER);
CREATE TABLE playlists (uid TEXT, fk_track INTEGER);
CREATE TABLE clips (uid TEXT, fk_playlist INTEGER, name TEXT, source_uid TEXT, start INTEGER, stop INTEGER,
                    clip_type INTEGER, source_start INTEGER, source_stop INTEGER, midi_source_start INTEGER,
                    mute INTEGER);
CREATE TABLE midi (fk_clip INTEGER, tick INTEGER, midi_data INTEGER, enabled INTEGER);
CREATE TABLE tempo_map (tick INTEGER, time INTEGER, tempo TEXT);
CREATE TABLE time_signatures (tick INTEGER, numerator INTEGER, denominator INTEGER);
CREATE TABLE markers (location INTEGER, name TEXT);
CREATE TABLE buses (name TEXT, type INTEGER);
CREATE TABLE effects (fk_track INTEGER, fk_bus INTEGER, plugin_id TEXT, plugin_name TEXT, type INTEGER,
                      enabled INTEGER, plugin_power INTEGER, chunk_data BLOB);
CREATE TABLE outputs (fk_track INTEGER, type INTEGER);
CREATE TABLE controls (fk_output INTEGER, type INTEGER, value TEXT);
)SQL";

/** A source uid: 32 lower-case hex characters made from one digit. */
inline std::string lunaUid (char digit)
{
    return std::string (32, digit);
}

/** One beat in session ticks. */
constexpr long long lunaBeat = 96000000000LL;

/** A ".luna" package folder with one session database "session.db". */
class LunaPackage
{
public:
    explicit LunaPackage (const juce::File& folder) : package (folder)
    {
        package.createDirectory();
        package.getChildFile ("session.json").replaceWithText ("{\"uid\": \"session\"}");
        EXPECT_EQ (sqlite3_open (database().getFullPathName().toRawUTF8(), &db), SQLITE_OK);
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
    const auto beat = std::to_string (lunaBeat);
    const auto source = lunaUid ('a');
    session.exec ("INSERT INTO tracks VALUES ('t1', 'Drums', 0, 2), ('t2', 'Keys', 1, 1), ('t3', 'Video', 2, 0)");
    session.exec ("INSERT INTO playlists VALUES ('p1', 1), ('p2', 2)");
    // A two-beat audio clip at beat 4 playing one second (120 bpm) of the source.
    session.exec ("INSERT INTO clips VALUES ('c1', 1, 'Loop', '" + source + "', 4 * " + beat + ", 6 * " + beat
                  + ", 0, 0, 1000000000, 0, 0)");
    // A four-beat note clip at the start with two notes.
    session.exec ("INSERT INTO clips VALUES ('c2', 2, 'Chords', '', 0, 4 * " + beat + ", 1, 0, 0, 0, 0)");
    session.exec ("INSERT INTO midi VALUES (2, 0, " + std::to_string (0x903C64) + ", 1), (2, " + beat + ", "
                  + std::to_string (0x803C00) + ", 1), (2, " + beat + ", " + std::to_string (0x904050) + ", 1), (2, 2 * "
                  + beat + ", " + std::to_string (0x904000) + ", 1), (2, 0, " + std::to_string (0x903000) + ", 0)");
    session.exec ("INSERT INTO tempo_map VALUES (0, 0, '120'), (8 * " + beat + ", 4000000000, '90')");
    session.exec ("INSERT INTO time_signatures VALUES (0, 4, 4), (8 * " + beat + ", 3, 4)");
    session.exec ("INSERT INTO markers VALUES (0, 'Intro'), (8 * " + beat + ", 'Verse')");
    session.exec ("INSERT INTO outputs VALUES (1, -1), (2, -1)");
    session.exec ("INSERT INTO controls VALUES (1, 0, '-6'), (1, 2, '-1'), (1, 3, '1'), (2, 0, '0')");
    session.exec ("INSERT INTO buses VALUES ('Main', 0), ('Cue 1', 2)");
    session.addEffect ("2", "NULL", "com.acme.au.aumu_pian", "Piano", 65, {});
    session.addEffect ("1", "NULL", "com.acme.vst3.0123456789ABCDEF0123456789abcdef", "Squash", 70, {});
    session.addEffect ("NULL", "1", "uaudio_pultec_eqp1a", "Pultec", 66, {});
    session.addEffect ("NULL", "2", "com.acme.au.aufx_verb", "Verb", 66, {});
    session.close();
    session.addAudio (source + ".wav", wavFile (88200, 2, 44100));
    session.addAudio (source + ".json", "{\"name\": \"Loop\", \"format\": \"wav\", \"sample_rate\": 44100, "
                                        "\"bytes_per_sample\": 2, \"length\": 0}");
}

} // namespace sarnik::test
