/*
 * Resolves device row ids into track rows and into a distinct instrument list, and maps project
 * ids to uids. Both id-driven reads go through forEachBatch, which builds one IN statement per
 * batch and hands each row to a callback. ORDER BY therefore holds only within a batch, so
 * whatever needs a count or an order over the whole list is gathered in maps and sets first and
 * written out after the last batch.
 */
#include "Core/Database/Queries/DeviceUsageQueries.h"

#include "Core/Database/Queries/QueryRows.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace sarnik
{
namespace
{
/** Runs the statement once per batch of ids; `sql` ends in "IN (" and `closing` follows the placeholders. */
template <typename OnRow>
juce::String forEachBatch (SarnikDatabase& db, const std::vector<std::int64_t>& ids, const std::string& sql,
                           const std::string& closing, OnRow&& onRow)
{
    // An empty id list runs no statement and counts as success. 1200 ids give batches of 500, 500
    // and 200.
    for (std::size_t first = 0; first < ids.size(); first += deviceIdBatchSize)
    {
        const auto count = std::min (deviceIdBatchSize, ids.size() - first);
        // The loop condition guarantees at least one id here, so the first placeholder needs no
        // check and the rest can each bring their own comma.
        std::string text = sql + "?";
        for (std::size_t i = 1; i < count; ++i)
            text += ",?";
        text += closing;

        QueryRows query (db, text.c_str());
        for (std::size_t i = 0; i < count; ++i)
            query.bind (ids[first + i]);
        while (query.next())
            onRow (query);
        // Stops at the first failing batch; rows already handed to the callback are not taken
        // back.
        if (query.failed())
            return query.error();
    }
    return {};
}

// Compares only the four texts the query fills, so choices that agree in them collapse to one in
// the set, whatever their other fields hold.
struct ChoiceOrder
{
    bool operator() (const ExportInstrumentChoice& a, const ExportInstrumentChoice& b) const
    {
        return std::tie (a.vendor, a.name, a.pluginId, a.format) < std::tie (b.vendor, b.name, b.pluginId, b.format);
    }
};
} // namespace

juce::String queryTrackDevices (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                                std::vector<TrackDeviceRow>& rows)
{
    rows.clear();
    return forEachBatch (db, deviceIds,
                         "SELECT d.project_id, d.track_id, COALESCE(t.name, ''), d.channel, p.path, p.source_format "
                         "FROM project_devices d LEFT JOIN tracks t ON t.id = d.track_id "
                         "JOIN projects p ON p.id = d.project_id WHERE d.id IN (",
                         ") ORDER BY d.project_id, d.position",
                         [&] (const QueryRows& query)
                         {
                             rows.push_back ({query.int64 (0), query.optionalInt64 (1), query.text (2), query.text (3),
                                              query.text (4), query.text (5)});
                         });
}

juce::String queryPluginUsage (SarnikDatabase& db, const std::vector<std::int64_t>& deviceIds,
                               std::vector<ExportInstrumentChoice>& choices)
{
    choices.clear();

    struct Uses
    {
        int count = 0;
        ExportInstrumentChoice choice;
    };
    // Outer key is format and plugin id, inner key is name and vendor, so uses add up across
    // batches.
    std::map<std::string, std::map<std::pair<std::string, std::string>, Uses>> withId;
    std::set<ExportInstrumentChoice, ChoiceOrder> withoutId;

    const auto error = forEachBatch (
        db, deviceIds,
        "SELECT d.format, d.plugin_id, d.name, d.vendor FROM project_devices d JOIN projects p ON p.id = d.project_id "
        "JOIN tracks t ON t.id = d.track_id LEFT JOIN user_project_data u ON u.project_uid = p.uid "
        "WHERE ((p.available = 1 AND u.removed_at IS NULL AND d.role = 'instrument' AND d.format = 'vst3') "
        "OR (p.available = 1 AND u.removed_at IS NULL AND d.role = 'instrument' AND d.format = 'clap')) AND d.id IN (",
        ") ORDER BY d.plugin_id, d.name, d.vendor",
        [&] (const QueryRows& query)
        {
            ExportInstrumentChoice choice {query.text (0), query.text (1), query.text (2), query.text (3)};
            if (choice.pluginId.empty())
            {
                withoutId.insert (std::move (choice));
                return;
            }
            // The separator keeps format and id apart in the joined key. The name and vendor are
            // copied into the inner key here, before the choice is moved away below.
            auto& uses = withId[choice.format + '\x1f' + choice.pluginId][{choice.name, choice.vendor}];
            ++uses.count;
            uses.choice = std::move (choice);
        });
    if (error.isNotEmpty())
        return error;

    for (const auto& [key, names] : withId)
    {
        const Uses* best = nullptr;
        // Strictly greater, so a tie keeps the earlier name: uses of A 2, B 3 and C 3 give B. An
        // outer entry is created together with its first inner one, so best is set after this
        // loop.
        for (const auto& [nameAndVendor, uses] : names)
            if (best == nullptr || uses.count > best->count)
                best = &uses;
        choices.push_back (best->choice);
    }
    for (const auto& choice : withoutId)
        choices.push_back (choice);
    return {};
}

juce::String queryProjectIdsAndUids (SarnikDatabase& db, std::map<std::int64_t, std::string>& uids)
{
    uids.clear();
    QueryRows query (db, "SELECT id, uid FROM projects");
    while (query.next())
        uids[query.int64 (0)] = query.text (1);
    return query.error();
}

} // namespace sarnik
