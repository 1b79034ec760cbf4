#include "Core/Readers/Luna/LunaTables.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Formats/JsonReader.h"
#include "Core/Formats/Utf8.h"
#include "Core/Platform/WholeFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace sarnik
{
namespace
{
// The session schema as this reader takes it, in one place. Every table is
// read in rowid order. A column named fk_<table> holds the rowid of the row
// it names in that table (fk_track: tracks, fk_playlist: playlists, fk_clip:
// clips, fk_bus: buses, fk_output: outputs); NULL names none.
//   tracks          (uid, name, track_type, ord)
//   playlists       (uid, fk_track)           the playlist of a track
//   clips           (uid, fk_playlist, name, source_uid, start, stop, clip_type,
//                    source_start, source_stop, midi_source_start, mute)
//   midi            (fk_clip, tick, midi_data, enabled)
//   tempo_map       (tick, time, tempo)
//   time_signatures (tick, numerator, denominator)
//   markers         (location, name)
//   buses           (name, type)
//   effects         (fk_track, fk_bus, plugin_id, plugin_name, type, enabled,
//                    plugin_power, chunk_data)
//   outputs         (fk_track, type)          type -1: a track's main output
//   controls        (fk_output, type, value)  the output's controls by type
const char* const tracksSql = "SELECT rowid, uid, name, track_type, ord FROM tracks ORDER BY rowid";
const char* const playlistsSql = "SELECT rowid, uid, fk_track FROM playlists ORDER BY rowid";
const char* const clipsSql = "SELECT rowid, uid, fk_playlist, name, source_uid, start, stop, clip_type, source_start, "
                             "source_stop, midi_source_start, mute FROM clips ORDER BY rowid";
const char* const midiSql = "SELECT rowid, fk_clip, tick, midi_data, enabled FROM midi ORDER BY rowid";
const char* const tempoSql = "SELECT tick, time, tempo FROM tempo_map ORDER BY rowid";
const char* const signaturesSql = "SELECT tick, numerator, denominator FROM time_signatures ORDER BY rowid";
const char* const markersSql = "SELECT location, name FROM markers ORDER BY rowid";
const char* const busesSql = "SELECT rowid, name, type FROM buses ORDER BY rowid";
// The chunk is fetched only when it is within the limit; its type and length come first,
// read without loading a blob, so that a large one is only measured.
const char* const effectsSql = "SELECT fk_track, fk_bus, plugin_id, plugin_name, type, enabled, plugin_power, "
                               "typeof(chunk_data), "
                               "CASE WHEN typeof(chunk_data) = 'blob' THEN length(chunk_data) END, "
                               "CASE WHEN typeof(chunk_data) = 'blob' AND length(chunk_data) <= 33554432 "
                               "THEN chunk_data END "
                               "FROM effects ORDER BY rowid";
const char* const outputsSql = "SELECT rowid, fk_track, type FROM outputs ORDER BY rowid";
const char* const controlsSql = "SELECT fk_output, type, value FROM controls ORDER BY rowid";

/** Most bytes of one audio descriptor file. */
constexpr std::size_t maxDescriptorBytes = 1024 * 1024;

/** Most bytes of one text or blob SQLite hands over: the largest chunk that is
    read. A larger chunk is only measured (its type and length need no loading)
    and is left out by itself; a larger text fails the read. */
constexpr int maxValueBytes = (int) maxLunaChunkBytes;

/** The virtual machine's steps between two calls of the progress handler. */
constexpr int stepsPerProgressCall = 1000;

/** What the table and type checks read ahead of a table: real stored rows only,
    no view or virtual table, and no column computed at each read. */
const char* const tableKindSql = "SELECT type FROM pragma_table_list (?1) WHERE schema = 'main'";
const char* const computedColumnsSql = "SELECT count(*) FROM pragma_table_xinfo (?1) WHERE hidden = 2";

/** The text with every byte that starts no well-formed UTF-8 sequence as U+FFFD. */
std::string wellFormed (const unsigned char* text, int size)
{
    std::string out;
    if (text == nullptr || size <= 0)
        return out;
    const auto length = (std::size_t) size;
    if (isWellFormedUtf8 (text, length))
        return std::string ((const char*) text, length);
    for (std::size_t at = 0; at < length;)
    {
        const auto sequence = utf8SequenceAt (text, length, at);
        if (sequence == 0)
        {
            appendUtf8 (out, 0xFFFD);
            ++at;
            continue;
        }
        out.append ((const char*) text + at, sequence);
        at += sequence;
    }
    return out;
}

class SessionDatabase;

class Row
{
public:
    Row (sqlite3_stmt* s, SessionDatabase& d) : statement (s), database (d) {}

    bool isNull (int column) const { return sqlite3_column_type (statement, column) == SQLITE_NULL; }

    std::int64_t integer (int column) const { return sqlite3_column_int64 (statement, column); }

    std::optional<std::int64_t> optionalInteger (int column) const
    {
        if (isNull (column))
            return std::nullopt;
        return integer (column);
    }

    /** The column's text, counted against the session's budget of bytes. */
    std::string text (int column) const;

    std::optional<std::string> optionalText (int column) const
    {
        if (isNull (column))
            return std::nullopt;
        return text (column);
    }

    sqlite3_stmt* statement;
    SessionDatabase& database;
};

class SessionDatabase
{
public:
    ~SessionDatabase()
    {
        if (db != nullptr)
            sqlite3_close_v2 (db);
    }

    /** Opens the file read-only and immutable; empty text on success. */
    std::string open (const juce::File& file)
    {
        const auto uri = "file:" + uriPath (file.getFullPathName().toStdString()) + "?mode=ro&immutable=1";
        if (sqlite3_open_v2 (uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            return "LUNA database not readable: " + std::string (db != nullptr ? sqlite3_errmsg (db) : "no memory");
        // Damage shows as an error, never as trust in a broken page.
        sqlite3_exec (db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
        // Nothing is written beside the session, not even a sort; no value is larger
        // than the limit; and every statement runs within the budget of steps and
        // ends when the library update is stopped.
        sqlite3_exec (db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        sqlite3_limit (db, SQLITE_LIMIT_LENGTH, maxValueBytes);
        sqlite3_progress_handler (db, stepsPerProgressCall, &SessionDatabase::onProgress, this);
        return {};
    }

    /** Counts bytes taken into the session; false once they pass the budget. */
    bool charge (std::size_t bytes)
    {
        takenBytes += bytes;
        return takenBytes <= maxLunaSessionBytes;
    }

    bool stopped() const { return interruption == Interruption::stopped; }

    /** Runs the query over the table and hands each row on; the error text names the table. */
    std::string each (const char* table, const char* sql, const std::function<void (const Row&)>& take)
    {
        if (auto problem = tableProblem (table); ! problem.empty())
            return problem;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
        {
            sqlite3_finalize (statement);
            return failure (table, true);
        }
        const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> owner (statement, sqlite3_finalize);
        const Row row (statement, *this);
        for (;;)
        {
            const auto step = sqlite3_step (statement);
            if (step == SQLITE_DONE)
                return {};
            if (step != SQLITE_ROW)
                return failure (table, false);
            if (++rows > maxLunaRows)
                return tooLarge (table);
            take (row);
            if (takenBytes > maxLunaSessionBytes)
                return tooLarge (table);
        }
    }

private:
    enum class Interruption
    {
        none,
        budget,
        stopped
    };

    static int onProgress (void* context)
    {
        auto& self = *static_cast<SessionDatabase*> (context);
        if (juce::Thread::currentThreadShouldExit())
            self.interruption = Interruption::stopped;
        else if (++self.progressCalls > maxLunaSteps / stepsPerProgressCall)
            self.interruption = Interruption::budget;
        return self.interruption == Interruption::none ? 0 : 1;
    }

    static std::string tooLarge (const char* table) { return "LUNA table too large: " + std::string (table); }

    /** The text of a statement that failed: an interruption first, then damage, then the table itself. */
    std::string failure (const char* table, bool preparing) const
    {
        if (interruption == Interruption::stopped)
            return "LUNA read stopped";
        if (interruption == Interruption::budget)
            return tooLarge (table);
        const std::string message = sqlite3_errmsg (db);
        const auto code = sqlite3_errcode (db);
        if (! preparing || code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return "LUNA database not readable: " + message;
        return "LUNA table not readable: " + std::string (table) + " (" + message + ")";
    }

    /** Why the rows of the table are not read: anything but a table of stored rows.
        A missing table is left to the query, which names it. */
    std::string tableProblem (const char* table)
    {
        const auto ask = [&] (const char* sql, std::string& answer)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
            {
                sqlite3_finalize (statement);
                return false;
            }
            const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> owner (statement, sqlite3_finalize);
            sqlite3_bind_text (statement, 1, table, -1, SQLITE_STATIC);
            const auto step = sqlite3_step (statement);
            answer.clear();
            if (step == SQLITE_ROW)
            {
                const auto* text = sqlite3_column_text (statement, 0);
                answer = text != nullptr ? (const char*) text : "";
                return true;
            }
            return step == SQLITE_DONE;
        };
        std::string kind, computed;
        if (! ask (tableKindSql, kind))
            return failure (table, true);
        if (kind.empty())
            return {};
        if (kind != "table")
            return "LUNA table not readable: " + std::string (table) + " (a " + kind + ", not a table)";
        if (! ask (computedColumnsSql, computed))
            return failure (table, true);
        if (computed != "0")
            return "LUNA table not readable: " + std::string (table) + " (columns computed at each read)";
        return {};
    }

    static std::string uriPath (const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (const unsigned char c : path)
        {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr ("/-._~", c))
                out += (char) c;
            else
            {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }

    sqlite3* db = nullptr;
    std::int64_t rows = 0;
    std::size_t takenBytes = 0;
    std::int64_t progressCalls = 0;
    Interruption interruption = Interruption::none;
};

std::string Row::text (int column) const
{
    const auto* value = sqlite3_column_text (statement, column);
    auto text = wellFormed (value, sqlite3_column_bytes (statement, column));
    database.charge (text.size());
    return text;
}

/** A copy of a text the session holds already, counted like a text read. */
std::string copied (SessionDatabase& database, const std::string& text)
{
    database.charge (text.size());
    return text;
}

/** The rowid a link column names; none for NULL. */
std::optional<std::int64_t> linkAt (const Row& row, int column)
{
    return row.optionalInteger (column);
}

template <typename Map>
const typename Map::mapped_type* linked (const Map& map, const std::optional<std::int64_t>& key)
{
    if (! key)
        return nullptr;
    const auto found = map.find (*key);
    return found == map.end() ? nullptr : &found->second;
}

void readAudioDescriptors (const juce::File& package, LunaSession& session)
{
    auto files = package.getChildFile ("audio").findChildFiles (juce::File::findFiles, false, "*.json");
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    std::int64_t unreadable = 0;
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        const auto read = readWholeFile (file, bytes, maxDescriptorBytes);
        const auto parsed = read.failure == WholeFileFailure::none
                                ? parseJson ((const char*) bytes.getData(), bytes.getSize())
                                : JsonParseResult();
        if (! parsed.value || parsed.value->kind() != JsonValue::kindObject)
        {
            ++unreadable;
            continue;
        }
        const auto& json = *parsed.value;
        LunaAudioDescriptor descriptor;
        descriptor.stem = file.getFileNameWithoutExtension().toStdString();
        if (const auto name = jsonString (json.member ("name")))
            descriptor.name = *name;
        if (const auto format = jsonString (json.member ("format")))
            descriptor.format = *format;
        descriptor.sampleRate = jsonInt (json.member ("sample_rate")).value_or (0);
        descriptor.bytesPerSample = jsonInt (json.member ("bytes_per_sample")).value_or (0);
        descriptor.length = jsonInt (json.member ("length")).value_or (0);
        session.audioDescriptors.push_back (std::move (descriptor));
    }
    if (unreadable > 0)
        session.findings.push_back ({ "luna_audio_descriptor_unreadable", std::to_string (unreadable), unreadable });
}

/** The effects and their buses; an error leaves the session without effects. */
std::string readEffects (SessionDatabase& database, const std::map<std::int64_t, std::string>& trackUids,
                         LunaSession& session)
{
    struct Bus
    {
        std::string name;
        std::int64_t type = -1;
    };
    std::map<std::int64_t, Bus> buses;
    auto error = database.each ("buses", busesSql, [&] (const Row& row)
                                { buses[row.integer (0)] = { row.text (1), row.integer (2) }; });
    if (! error.empty())
        return error;

    std::int64_t tooLarge = 0;
    std::int64_t unreadable = 0;
    error = database.each ("effects", effectsSql, [&] (const Row& row) {
        LunaEffect effect;
        if (const auto track = linkAt (row, 0))
        {
            const auto* uid = linked (trackUids, track);
            if (uid == nullptr)
                return;
            effect.trackUid = copied (database, *uid);
        }
        if (const auto* bus = linked (buses, linkAt (row, 1)))
        {
            effect.busName = copied (database, bus->name);
            effect.busType = bus->type;
        }
        effect.pluginId = row.text (2);
        effect.pluginName = row.text (3);
        effect.type = row.integer (4);
        effect.enabled = row.optionalInteger (5);
        effect.pluginPower = row.optionalInteger (6);

        const auto kind = row.text (7);
        if (kind == "blob" && row.integer (8) > maxLunaChunkBytes)
        {
            effect.chunkError = "Plugin settings exceed 32 MB";
            ++tooLarge;
        }
        else if (kind == "blob")
        {
            const auto* data = static_cast<const std::uint8_t*> (sqlite3_column_blob (row.statement, 9));
            const auto size = sqlite3_column_bytes (row.statement, 9);
            if (data != nullptr && size > 0 && database.charge ((std::size_t) size))
                effect.chunk.assign (data, data + size);
        }
        else if (kind != "null")
        {
            effect.chunkError = "Plugin settings are not readable";
            ++unreadable;
        }
        session.effects.push_back (std::move (effect));
    });
    if (tooLarge > 0)
        session.findings.push_back ({ "luna_plugin_settings_too_large", std::to_string (tooLarge), tooLarge });
    if (unreadable > 0)
        session.findings.push_back ({ "luna_plugin_settings_unreadable", std::to_string (unreadable), unreadable });
    return error;
}

std::string readTables (SessionDatabase& database, LunaSession& session)
{
    std::map<std::int64_t, std::string> trackUids;
    std::map<std::int64_t, std::size_t> trackIndex;
    auto error = database.each ("tracks", tracksSql, [&] (const Row& row) {
        LunaTrack track;
        track.uid = row.text (1);
        track.name = row.text (2);
        track.trackType = row.integer (3);
        track.ord = row.integer (4);
        trackUids[row.integer (0)] = copied (database, track.uid);
        trackIndex[row.integer (0)] = session.tracks.size();
        session.tracks.push_back (std::move (track));
    });
    if (! error.empty())
        return error;

    std::map<std::int64_t, std::string> playlistUids;
    error = database.each ("playlists", playlistsSql, [&] (const Row& row) {
        const auto uid = row.text (1);
        playlistUids[row.integer (0)] = copied (database, uid);
        // The first playlist that names a track is the track's.
        if (const auto* index = linked (trackIndex, linkAt (row, 2)))
            if (auto& track = session.tracks[*index]; track.playlistUid.empty())
                track.playlistUid = copied (database, uid);
    });
    if (! error.empty())
        return error;

    std::map<std::int64_t, std::string> clipUids;
    error = database.each ("clips", clipsSql, [&] (const Row& row) {
        const auto* playlist = linked (playlistUids, linkAt (row, 2));
        if (playlist == nullptr)
            return;
        LunaClip clip;
        clip.uid = row.text (1);
        clip.playlistUid = copied (database, *playlist);
        clip.name = row.text (3);
        clip.sourceUid = row.text (4);
        clip.start = row.integer (5);
        clip.stop = row.integer (6);
        clip.clipType = row.integer (7);
        clip.sourceStart = row.integer (8);
        clip.sourceStop = row.integer (9);
        clip.midiSourceStart = row.integer (10);
        clip.mute = row.integer (11);
        clipUids[row.integer (0)] = copied (database, clip.uid);
        session.clips.push_back (std::move (clip));
    });
    if (! error.empty())
        return error;

    error = database.each ("midi", midiSql, [&] (const Row& row) {
        const auto* clip = linked (clipUids, linkAt (row, 1));
        if (clip == nullptr || (! row.isNull (4) && row.integer (4) == 0))
            return;
        session.midi.push_back ({ copied (database, *clip), row.integer (2), row.integer (3), row.integer (0) });
    });
    if (! error.empty())
        return error;

    error = database.each ("tempo_map", tempoSql, [&] (const Row& row) {
        session.tempoMap.push_back ({ row.integer (0), row.integer (1), row.text (2) });
    });
    if (! error.empty())
        return error;

    error = database.each ("time_signatures", signaturesSql, [&] (const Row& row) {
        session.timeSignatures.push_back ({ row.integer (0), row.integer (1), row.integer (2) });
    });
    if (! error.empty())
        return error;

    error = database.each ("markers", markersSql, [&] (const Row& row) {
        session.markers.push_back ({ row.integer (0), row.text (1) });
    });
    if (! error.empty())
        return error;

    std::map<std::int64_t, std::size_t> outputIndex;
    error = database.each ("outputs", outputsSql, [&] (const Row& row) {
        const auto* uid = linked (trackUids, linkAt (row, 1));
        if (uid == nullptr || row.isNull (2) || row.integer (2) != -1)
            return;
        outputIndex[row.integer (0)] = session.outputs.size();
        session.outputs.push_back ({ copied (database, *uid), std::nullopt, std::nullopt, std::nullopt });
    });
    if (! error.empty())
        return error;

    error = database.each ("controls", controlsSql, [&] (const Row& row) {
        const auto* index = linked (outputIndex, linkAt (row, 0));
        if (index == nullptr || row.isNull (1))
            return;
        auto& output = session.outputs[*index];
        // The last control of a type wins.
        switch (row.integer (1))
        {
            case 0: output.control0 = row.optionalText (2); break;
            case 2: output.control2 = row.optionalText (2); break;
            case 3: output.control3 = row.optionalText (2); break;
            default: break;
        }
    });
    if (! error.empty())
        return error;

    if (const auto effectsError = readEffects (database, trackUids, session); ! effectsError.empty())
    {
        // A read past its budget or stopped ends here; only damage of the table itself is passed over.
        if (effectsError.rfind ("LUNA table too large", 0) == 0 || database.stopped())
            return effectsError;
        session.effects.clear();
        session.effectsUnreadable = true;
        session.findings.push_back ({ "luna_effects_unreadable", "1", 1 });
    }
    return {};
}
} // namespace

std::string readLunaSourceBytes (const juce::File& database, juce::MemoryBlock& bytes, std::size_t& databaseSize)
{
    bytes.reset();
    databaseSize = 0;
    const auto fail = [&] (WholeFileRead read, const juce::File& file)
    {
        bytes.reset();
        return (read.failure == WholeFileFailure::tooLarge ? "Datei zu gross: " : "Datei nicht lesbar: ")
               + file.getFullPathName().toStdString();
    };
    auto read = readWholeFile (database, bytes);
    if (read.failure != WholeFileFailure::none)
        return fail (read, database);
    databaseSize = bytes.getSize();

    const juce::File wal (database.getFullPathName() + "-wal");
    if (! wal.exists())
        return {};
    juce::MemoryBlock walBytes;
    read = readWholeFile (wal, walBytes, wholeFileLimit - databaseSize);
    if (read.failure != WholeFileFailure::none)
        return fail (read, wal);
    bytes.append (walBytes.getData(), walBytes.getSize());
    return {};
}

std::string lunaSourceChecksum (const juce::File& database)
{
    juce::MemoryBlock bytes;
    std::size_t databaseSize = 0;
    if (! readLunaSourceBytes (database, bytes, databaseSize).empty())
        return {};
    return sha256Hex (bytes.getData(), bytes.getSize());
}

std::string lunaDatabaseHeadProblem (const void* bytes, std::size_t size)
{
    static const char magic[] = "SQLite format 3";
    const auto* head = static_cast<const std::uint8_t*> (bytes);
    const auto magicSize = sizeof (magic); // with its zero byte
    if (size < 100)
    {
        const auto compared = std::min (size, magicSize);
        if (size > 0 && std::memcmp (head, magic, compared) == 0)
            return "LUNA database is cut off";
        return "LUNA database not readable: no SQLite database";
    }
    if (std::memcmp (head, magic, magicSize) != 0)
        return "LUNA database not readable: no SQLite database";

    const auto be = [&] (std::size_t at, int width)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | head[at + (std::size_t) i];
        return value;
    };
    auto pageSize = be (16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return "LUNA database not readable: no SQLite database";
    // The page count is trusted only while the header says it is current.
    const auto pages = be (28, 4);
    if (pages != 0 && be (24, 4) == be (92, 4) && size < pageSize * pages)
        return "LUNA database is cut off";
    return {};
}

LunaSession readLunaSessionTables (const LunaPackageInfo& probe, const juce::File& package)
{
    LunaSession session;
    if (probe.problem.isNotEmpty())
    {
        session.error = probe.problem.toStdString();
        return session;
    }
    SessionDatabase database;
    if (auto error = database.open (probe.database); ! error.empty())
    {
        session.error = std::move (error);
        return session;
    }
    if (auto error = readTables (database, session); ! error.empty())
    {
        LunaSession failed;
        failed.error = std::move (error);
        return failed;
    }
    readAudioDescriptors (package, session);
    session.read = true;
    return session;
}

} // namespace sarnik
