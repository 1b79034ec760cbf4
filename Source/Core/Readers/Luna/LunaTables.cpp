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
// The chunk is fetched only when it is within the limit; its length and type come first.
const char* const effectsSql = "SELECT fk_track, fk_bus, plugin_id, plugin_name, type, enabled, plugin_power, "
                               "typeof(chunk_data), length(CAST(chunk_data AS BLOB)), "
                               "CASE WHEN length(CAST(chunk_data AS BLOB)) <= 33554432 THEN chunk_data END "
                               "FROM effects ORDER BY rowid";
const char* const outputsSql = "SELECT rowid, fk_track, type FROM outputs ORDER BY rowid";
const char* const controlsSql = "SELECT fk_output, type, value FROM controls ORDER BY rowid";

/** Most bytes of one audio descriptor file. */
constexpr std::size_t maxDescriptorBytes = 1024 * 1024;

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

class Row
{
public:
    explicit Row (sqlite3_stmt* s) : statement (s) {}

    bool isNull (int column) const { return sqlite3_column_type (statement, column) == SQLITE_NULL; }

    std::int64_t integer (int column) const { return sqlite3_column_int64 (statement, column); }

    std::optional<std::int64_t> optionalInteger (int column) const
    {
        if (isNull (column))
            return std::nullopt;
        return integer (column);
    }

    std::string text (int column) const
    {
        const auto* value = sqlite3_column_text (statement, column);
        return wellFormed (value, sqlite3_column_bytes (statement, column));
    }

    std::optional<std::string> optionalText (int column) const
    {
        if (isNull (column))
            return std::nullopt;
        return text (column);
    }

    sqlite3_stmt* statement;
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
        return {};
    }

    /** Runs the query and hands each row on; the error text names the table. */
    std::string each (const char* table, const char* sql, const std::function<void (const Row&)>& take)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
        {
            const std::string message = sqlite3_errmsg (db);
            sqlite3_finalize (statement);
            if (sqlite3_errcode (db) == SQLITE_CORRUPT || sqlite3_errcode (db) == SQLITE_NOTADB)
                return "LUNA database not readable: " + message;
            return "LUNA table not readable: " + std::string (table) + " (" + message + ")";
        }
        const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> owner (statement, sqlite3_finalize);
        const Row row (statement);
        for (;;)
        {
            const auto step = sqlite3_step (statement);
            if (step == SQLITE_DONE)
                return {};
            if (step != SQLITE_ROW)
                return "LUNA database not readable: " + std::string (sqlite3_errmsg (db));
            if (++rows > maxLunaRows)
                return "LUNA table too large: " + std::string (table);
            take (row);
        }
    }

private:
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
};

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
        if (! parsed.value || parsed.value->kind != JsonValue::kindObject)
        {
            ++unreadable;
            continue;
        }
        const auto& json = *parsed.value;
        LunaAudioDescriptor descriptor;
        descriptor.stem = file.getFileNameWithoutExtension().toStdString();
        if (const auto* name = jsonString (json.member ("name")))
            descriptor.name = *name;
        if (const auto* format = jsonString (json.member ("format")))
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
            effect.trackUid = *uid;
        }
        if (const auto* bus = linked (buses, linkAt (row, 1)))
        {
            effect.busName = bus->name;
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
            if (data != nullptr && size > 0)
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
        trackUids[row.integer (0)] = track.uid;
        trackIndex[row.integer (0)] = session.tracks.size();
        session.tracks.push_back (std::move (track));
    });
    if (! error.empty())
        return error;

    std::map<std::int64_t, std::string> playlistUids;
    error = database.each ("playlists", playlistsSql, [&] (const Row& row) {
        const auto uid = row.text (1);
        playlistUids[row.integer (0)] = uid;
        // The first playlist that names a track is the track's.
        if (const auto* index = linked (trackIndex, linkAt (row, 2)))
            if (auto& track = session.tracks[*index]; track.playlistUid.empty())
                track.playlistUid = uid;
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
        clip.playlistUid = *playlist;
        clip.name = row.text (3);
        clip.sourceUid = row.text (4);
        clip.start = row.integer (5);
        clip.stop = row.integer (6);
        clip.clipType = row.integer (7);
        clip.sourceStart = row.integer (8);
        clip.sourceStop = row.integer (9);
        clip.midiSourceStart = row.integer (10);
        clip.mute = row.integer (11);
        clipUids[row.integer (0)] = clip.uid;
        session.clips.push_back (std::move (clip));
    });
    if (! error.empty())
        return error;

    error = database.each ("midi", midiSql, [&] (const Row& row) {
        const auto* clip = linked (clipUids, linkAt (row, 1));
        if (clip == nullptr || (! row.isNull (4) && row.integer (4) == 0))
            return;
        session.midi.push_back ({ *clip, row.integer (2), row.integer (3), row.integer (0) });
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
        session.outputs.push_back ({ *uid, std::nullopt, std::nullopt, std::nullopt });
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
        if (effectsError.rfind ("LUNA table too large", 0) == 0)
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
