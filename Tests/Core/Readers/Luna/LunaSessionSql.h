#pragma once

// The tables of LUNA test sessions as SQL, without a test framework, for the
// tests and the fuzz seeds alike: the schema the reader takes, and the rows of
// a small band session (an audio and a note track, their clips and notes,
// tempo, signatures, markers, outputs and buses).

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

inline std::vector<std::string> lunaBandSessionSql()
{
    const auto beat = std::to_string (lunaBeat);
    const auto source = lunaUid ('a');
    return {
        "INSERT INTO tracks VALUES ('t1', 'Drums', 0, 2), ('t2', 'Keys', 1, 1), ('t3', 'Video', 2, 0)",
        "INSERT INTO playlists VALUES ('p1', 1), ('p2', 2)",
        // A two-beat audio clip at beat 4 playing one second (120 bpm) of the source.
        "INSERT INTO clips VALUES ('c1', 1, 'Loop', '" + source + "', 4 * " + beat + ", 6 * " + beat
            + ", 0, 0, 1000000000, 0, 0)",
        // A four-beat note clip at the start with two notes and a disabled event.
        "INSERT INTO clips VALUES ('c2', 2, 'Chords', '', 0, 4 * " + beat + ", 1, 0, 0, 0, 0)",
        "INSERT INTO midi VALUES (2, 0, " + std::to_string (0x903C64) + ", 1), (2, " + beat + ", "
            + std::to_string (0x803C00) + ", 1), (2, " + beat + ", " + std::to_string (0x904050) + ", 1), (2, 2 * "
            + beat + ", " + std::to_string (0x904000) + ", 1), (2, 0, " + std::to_string (0x903000) + ", 0)",
        "INSERT INTO tempo_map VALUES (0, 0, '120'), (8 * " + beat + ", 4000000000, '90')",
        "INSERT INTO time_signatures VALUES (0, 4, 4), (8 * " + beat + ", 3, 4)",
        "INSERT INTO markers VALUES (0, 'Intro'), (8 * " + beat + ", 'Verse')",
        "INSERT INTO outputs VALUES (1, -1), (2, -1)",
        "INSERT INTO controls VALUES (1, 0, '-6'), (1, 2, '-1'), (1, 3, '1'), (2, 0, '0')",
        "INSERT INTO buses VALUES ('Main', 0), ('Cue 1', 2)",
    };
}

} // namespace sarnik::test
