/*
 * Fills one DnaSongExtras per song row from four database queries inside one read transaction.
 * Results are matched by position, so extras[i] belongs to rows[i]. computeDnaExtras does the
 * reading on a connection that is already open; DnaExtrasJob runs it on a thread with its own
 * connection and posts the result to the message thread. A stop request is looked at between the
 * queries, and the job then throws the partial result away.
 */
#include "App/MusicDna/DnaExtras.h"

#include "App/MusicDna/DnaSongParts.h"
#include "Core/Database/Queries/DnaExtraReads.h"
#include "Core/Database/ReadTransaction.h"
#include "Core/Platform/MessageDispatch.h"

#include <unordered_map>

namespace sarnik
{

namespace
{
// Skips leading white space and reads digits up to the first other character: " 7b" gives 7. Text
// without a leading digit, such as "" or "-4", gives 0, which the caller treats as unusable.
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

// A bar holds numerator * 4 / denominator quarter notes: 6/8 gives 3, so 96 beats are 32 bars.
// Both numbers must be above zero, which also keeps the division valid. Song rows carry an empty
// signature when it is automated, so such songs get no length here.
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

// Returns an error text that is empty on success and also after a stop, so the caller has to check
// for the stop itself before using the extras. The vector gets the size of rows in either case.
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
        // For a repeated project id the first row keeps the index; a later row with the same id
        // would stay at its defaults.
        songOf.try_emplace (rows[i].projectId, i);
        ids.push_back (rows[i].projectId);
    }
    const auto songIndex = [&songOf] (std::int64_t projectId) -> std::optional<std::size_t>
    {
        const auto found = songOf.find (projectId);
        return found != songOf.end() ? std::optional<std::size_t> (found->second) : std::nullopt;
    };
    // An empty function means no stop is wanted; calling it would throw.
    const auto stop = [&stopRequested] { return stopRequested && stopRequested(); };

    return runReadTransaction (db, [&]() -> juce::String
    {
        // Tracks the latest clip end of a song. A single clip without time or usable duration, or
        // in a unit other than beats, marks the whole song as unsure, because that clip could be
        // the last one.
        struct ClipEnd
        {
            double end = 0.0;
            bool seen = false, unsure = false;
        };
        std::vector<ClipEnd> ends (rows.size());
        auto error = queryDnaClipSpans (db, ids,
                                        [&] (std::int64_t projectId, std::optional<double> time,
                                             std::optional<double> duration, const std::string& timeUnit)
                                        {
                                            const auto i = songIndex (projectId);
                                            if (! i)
                                                return;
                                            auto& e = ends[*i];
                                            e.seen = true;
                                            if (time && duration && *duration >= 0.0 && timeUnit == "beats")
                                                e.end = std::max (e.end, *time + *duration);
                                            else
                                                e.unsure = true;
                                        });
        if (error.isNotEmpty() || stop())
            return error;
        // A song without clips keeps an unknown length instead of one of 0 bars.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (ends[i].seen && ! ends[i].unsure)
                extras[i].arrangementBars = barsFromBeats (ends[i].end, rows[i].timeSignature);

        std::vector<std::vector<TimedMarker>> markers (rows.size());
        // 0 means no untimed marker, 1 an untimed one with an ordinary name, 2 an untimed one that
        // names a song part. The max below keeps a 2 from falling back to 1.
        std::vector<int> untimed (rows.size(), 0);
        error = queryDnaMarkers (db, ids,
                                 [&] (std::int64_t projectId, std::optional<double> time, std::string name)
                                 {
                                     const auto i = songIndex (projectId);
                                     if (! i)
                                         return;
                                     extras[*i].hasMarkers = true;
                                     if (time)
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
            // The name alone proves that the song has sections, even if no timed marker does.
            if (untimed[i] == 2)
                e.hasSections = true;
            // An untimed marker has no place in the sequence, so the order is given up and the
            // parts are cleared. The song still counts as one with section names.
            if (untimed[i] > 0 && e.hasSections)
            {
                e.orderUnknown = true;
                e.parts.clear();
            }
        }

        error = queryDnaClipLabels (db, ids,
                                    [&] (std::int64_t projectId, std::string label)
                                    {
                                        if (const auto i = songIndex (projectId))
                                            extras[*i].instrumentTypes.insert (std::move (label));
                                    });
        if (error.isNotEmpty() || stop())
            return error;

        return queryDnaTrackKinds (db, ids,
                                   [&] (std::int64_t projectId, const std::string& type)
                                   {
                                       const auto i = songIndex (projectId);
                                       if (! i)
                                           return;
                                       // Types containing "tracks" are left out first, because the
                                       // tests below would otherwise match words inside them. A
                                       // type with both "notes" and "audio" is mixed and counts
                                       // for neither.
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
    // Members with default initialisers are also built before the constructor body, so the thread
    // finds the object complete.
    startThread();
}

// The flag is set first so that a result already posted is dropped. The promise about the callback
// relies on destruction on the message thread, where the posted lambda checks the flag too.
DnaExtrasJob::~DnaExtrasJob()
{
    cancelled->exchange (true);
    signalThreadShouldExit();
    // A running query does not look at the exit flag, so the connection is interrupted every 20 ms
    // until the thread ends; another query may have begun since the last attempt.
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
        // The lock covers opening and closing only. Holding it during the computation would keep
        // the destructor from interrupting.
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
    // Captures copies of the flag and the callback instead of this, because the job may be gone
    // when the message thread gets here. A failed open is also delivered, as an error with empty
    // extras.
    platform::postToMessageThread ([flag = cancelled, call = callback, extras = std::move (extras), error]() mutable
                                   {
                                       if (! flag->load() && call)
                                           call (std::move (extras), error);
                                   });
}

} // namespace sarnik
