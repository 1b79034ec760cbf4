#include "App/MusicDna/DnaExtras.h"

#include "App/MusicDna/DnaSongParts.h"
#include "Core/Database/RowWriter.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/MessageDispatch.h"

#include <sqlite3.h>

#include <unordered_map>

namespace sarnik
{

namespace
{
std::string textOf (sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    const auto length = (std::size_t) sqlite3_column_bytes (statement, column);
    return bytes != nullptr ? std::string (bytes, length) : std::string();
}

std::int64_t leadingNumber (const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    std::int64_t value = 0;
    // Signatures are small; a long run of digits must not overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}
} // namespace

std::optional<double> barsFromBeats (double beats, const std::string& timeSignature)
{
    const auto slash = timeSignature.find ('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto numerator = leadingNumber (timeSignature.substr (0, slash));
    const auto denominator = leadingNumber (timeSignature.substr (slash + 1));
    if (numerator <= 0 || denominator <= 0)
        return std::nullopt;
    return beats / ((double) numerator * 4.0 / (double) denominator);
}

juce::String forEachRow (SarnikDatabase& db, const std::string& sql, const std::function<void (sqlite3_stmt*)>& row)
{
    SarnikDatabase::Statement statement (db, sql.c_str());
    if (statement.stmt == nullptr)
        return db.lastError();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        row (statement.stmt);
    return result == SQLITE_DONE ? juce::String() : queryErrorText (statement.stmt);
}

std::optional<double> columnNumber (sqlite3_stmt* statement, int column)
{
    if (columnIsNull (statement, column))
        return std::nullopt;
    return parseNumberText (textOf (statement, column));
}

std::string idListText (const std::vector<std::int64_t>& ids)
{
    std::string text = "(";
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string (ids[i]);
    return text + ")";
}

juce::String computeDnaExtras (SarnikDatabase& db, const std::vector<DnaSongRow>& rows, std::vector<DnaSongExtras>& extras,
                               const std::function<bool()>& stopRequested)
{
    extras.assign (rows.size(), DnaSongExtras());
    if (rows.empty())
        return {};

    std::unordered_map<std::int64_t, std::size_t> songOf;
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        songOf.try_emplace (rows[i].projectId, i);
        ids.push_back (rows[i].projectId);
    }
    const auto idList = idListText (ids);
    const auto songIndex = [&songOf] (sqlite3_stmt* statement) -> std::optional<std::size_t>
    {
        const auto found = songOf.find (sqlite3_column_int64 (statement, 0));
        return found != songOf.end() ? std::optional<std::size_t> (found->second) : std::nullopt;
    };
    const auto stop = [&stopRequested] { return stopRequested && stopRequested(); };

    return runReadTransaction (db, [&]() -> juce::String
    {
        struct ClipEnd
        {
            double end = 0.0;
            bool seen = false, unsure = false;
        };
        std::vector<ClipEnd> ends (rows.size());
        auto error = forEachRow (db, "SELECT project_id,time,duration,time_unit FROM clips WHERE placement='arrangement' AND project_id IN " + idList,
                                 [&] (sqlite3_stmt* s)
                                 {
                                     const auto i = songIndex (s);
                                     if (! i)
                                         return;
                                     auto& e = ends[*i];
                                     e.seen = true;
                                     const auto time = columnNumber (s, 1);
                                     const auto duration = columnNumber (s, 2);
                                     if (time && duration && *duration >= 0.0 && textOf (s, 3) == "beats")
                                         e.end = std::max (e.end, *time + *duration);
                                     else
                                         e.unsure = true;
                                 });
        if (error.isNotEmpty() || stop())
            return error;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (ends[i].seen && ! ends[i].unsure)
                extras[i].arrangementBars = barsFromBeats (ends[i].end, rows[i].timeSignature);

        std::vector<std::vector<TimedMarker>> markers (rows.size());
        std::vector<int> untimed (rows.size(), 0);
        error = forEachRow (db, "SELECT project_id,time,name FROM markers WHERE project_id IN " + idList,
                            [&] (sqlite3_stmt* s)
                            {
                                const auto i = songIndex (s);
                                if (! i)
                                    return;
                                extras[*i].hasMarkers = true;
                                auto name = textOf (s, 2);
                                if (const auto time = columnNumber (s, 1))
                                    markers[*i].push_back ({*time, std::move (name)});
                                else if (! songPartOfName (name).empty())
                                    untimed[*i] = 2;
                                else
                                    untimed[*i] = std::max (untimed[*i], 1);
                            });
        if (error.isNotEmpty() || stop())
            return error;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            auto structure = songStructureOf (std::move (markers[i]));
            auto& e = extras[i];
            e.hasSections = structure.hasSections;
            e.orderUnknown = structure.conflicting;
            e.parts = std::move (structure.parts);
            if (untimed[i] == 2)
                e.hasSections = true;
            if (untimed[i] > 0 && e.hasSections)
            {
                e.orderUnknown = true;
                e.parts.clear();
            }
        }

        error = forEachRow (db, "SELECT c.project_id,l.label FROM clip_labels l JOIN clips c ON c.id=l.clip_id WHERE c.project_id IN "
                                    + idList + " GROUP BY c.project_id,l.label",
                            [&] (sqlite3_stmt* s)
                            {
                                if (const auto i = songIndex (s))
                                    extras[*i].instrumentTypes.insert (textOf (s, 1));
                            });
        if (error.isNotEmpty() || stop())
            return error;

        return forEachRow (db, "SELECT project_id,content_type FROM tracks WHERE project_id IN " + idList,
                           [&] (sqlite3_stmt* s)
                           {
                               const auto i = songIndex (s);
                               if (! i)
                                   return;
                               const auto type = textOf (s, 1);
                               if (type.find ("tracks") != std::string::npos)
                                   return;
                               const bool notes = type.find ("notes") != std::string::npos;
                               const bool audio = type.find ("audio") != std::string::npos;
                               if (notes && ! audio)
                                   ++extras[*i].noteTracks;
                               else if (audio && ! notes)
                                   ++extras[*i].audioTracks;
                           });
    });
}

DnaExtrasJob::DnaExtrasJob (const juce::File& file, std::vector<DnaSongRow> songRows, Callback resultCallback)
    : juce::Thread ("Sarnik Musik-DNA extras"), databaseFile (file), rows (std::move (songRows)),
      callback (std::move (resultCallback))
{
    startThread();
}

DnaExtrasJob::~DnaExtrasJob()
{
    cancelled->exchange (true);
    signalThreadShouldExit();
    while (! waitForThreadToExit (20))
    {
        const juce::ScopedLock held (lock);
        if (connectionOpen)
            connection.interrupt();
    }
    const juce::ScopedLock held (lock);
    connection.close();
    connectionOpen = false;
}

void DnaExtrasJob::run()
{
    std::vector<DnaSongExtras> extras;
    juce::String error;
    bool opened = false;
    {
        const juce::ScopedLock held (lock);
        opened = connection.open (databaseFile, SarnikDatabase::readerConnection);
        connectionOpen = opened;
        if (! opened)
        {
            error = "could not open | " + connection.lastError();
            connection.close();
        }
    }
    if (opened)
    {
        error = computeDnaExtras (connection, rows, extras, [this] { return threadShouldExit(); });
        const juce::ScopedLock held (lock);
        connection.close();
        connectionOpen = false;
    }
    if (threadShouldExit())
        return;
    platform::postToMessageThread ([flag = cancelled, call = callback, extras = std::move (extras), error]() mutable
                                   {
                                       if (! flag->load() && call)
                                           call (std::move (extras), error);
                                   });
}

} // namespace sarnik
