/*
 * Inserts a row for each missing sample, then links that row to the clips using it. The first
 * failure ends the call with its text; rows written before it stay for the caller to undo or keep.
 */
#include "Core/Database/MissingSampleRows.h"

#include "Core/Database/RowWriter.h"

namespace sarnik
{

juce::String writeMissingSampleRows (SarnikDatabase& connection, juce::int64 projectId, const std::string& projectUid,
                                     const std::vector<MissingSample>& missing,
                                     const std::vector<juce::int64>& clipIds)
{
    if (missing.empty())
        return {};

    RowWriter rows (connection, "INSERT INTO missing_samples (project_id, file_name, expected_path, "
                                "folder_matches, lookup_path, lookup_size, lookup_scope, choice_id) "
                                "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    RowWriter uses (connection, "INSERT INTO missing_sample_uses (missing_id, project_id, clip_id) VALUES (?1,?2,?3)");

    for (const auto& sample : missing)
    {
        rows.bindInt (projectId).bindString (sample.fileName).bindString (sample.expectedPath);
        rows.bindOptionalInt (sample.folderMatches);
        // The scope column tells three cases apart: "-" for no lookup, with path and size NULL; an
        // empty text for a lookup without scope; and the project's uid for a scoped one.
        if (!sample.lookupPath.empty())
            rows.bindString (sample.lookupPath)
                .bindString (sample.lookupSize)
                .bindString (sample.lookupScope.empty() ? std::string() : projectUid);
        else
            rows.bindNull().bindNull().bindText ("-");
        rows.bindOptionalInt (sample.choiceId);
        if (!rows.run())
            return rows.firstError;

        // Read before the first use row goes in, since that insert can replace the connection's
        // last row id.
        const auto missingId = connection.lastInsertRowId();
        for (const auto index : sample.clipIndexes)
        {
            // With three clips, indexes 0 to 2 pass and 3 ends the call.
            if (index >= clipIds.size())
                return "Fehlendes Sample nennt einen Clip, den es nicht gibt: " + juce::String ((juce::uint64)index);
            if (!uses.bindInt (missingId).bindInt (projectId).bindInt (clipIds[(std::size_t)index]).run())
                return uses.firstError;
        }
    }
    return {};
}

} // namespace sarnik
