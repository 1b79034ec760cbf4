#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** Why a record without a refusal of its own is left out: no format's chunk is written yet. */
std::string unwrittenReason (const PluginStateRecord& record)
{
    if (record.format == "stock")
        return "This instrument cannot be written to REAPER";
    return "This plugin format cannot be written to REAPER yet";
}
} // namespace

void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result)
{
    result.pluginsOmitted += 1;
    result.omissions.push_back ({record.name.empty() ? trackName : record.name, reason,
                                 trackName.empty() ? std::string() : "track " + trackName});
}

std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result)
{
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    std::stable_sort (records.begin(), records.end(),
                      [] (const auto* a, const auto* b) { return a->position < b->position; });
    for (const auto* record : records)
        refuseReaperDevice (*record, track.name,
                            record->omission.empty() ? unwrittenReason (*record) : record->omission, result);
    return {};
}

} // namespace sarnik
