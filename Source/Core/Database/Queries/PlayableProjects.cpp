/*
 * Collects the uids of projects in which at least one arrangement clip has no missing sample; one
 * such clip is enough, even when other clips lack theirs.
 */
#include "Core/Database/Queries/PlayableProjects.h"

#include "Core/Database/Queries/QueryRows.h"

namespace sarnik
{

juce::String readPlayableProjectUids (SarnikDatabase& db, std::set<juce::String>& uids)
{
    uids.clear();
    QueryRows row (db, "SELECT DISTINCT p.uid FROM clips c JOIN projects p ON p.id=c.project_id WHERE "
                       "c.placement='arrangement' AND NOT EXISTS (SELECT 1 FROM missing_sample_uses m WHERE "
                       "m.clip_id = c.id)");
    while (row.next())
        uids.insert (juce::String (row.text (0)));
    return row.error();
}

} // namespace sarnik
