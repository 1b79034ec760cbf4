/*
 * Works out, for each device, whether the project file still holds a plugin state. The source is
 * read into a timeline only if some device has readability 0 and the format carries states; the
 * records found there are then matched to devices by track key, format, role and slot. A device
 * without one clear match stays notChecked and is not reported as noneStored.
 */
#include "App/ProjectDetail/StoredPluginStates.h"

#include "App/ProjectDetail/InstalledPlugins.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
// Changes only A to Z, so the result does not depend on the locale and all other bytes must match
// exactly.
char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return asciiLower (x) == asciiLower (y); });
}

/** The one record of the track that is the device: by slot where the project gives one, else
    the only record of its format and role there (the only one of its id among several). */
const PluginStateRecord* recordOf (const std::vector<PluginStateRecord>& records, const std::string& trackKey,
                                   const ProjectDevice& device)
{
    std::vector<const PluginStateRecord*> candidates, sameId;
    for (const auto& record : records)
    {
        if (record.trackKey != trackKey || record.format != device.format || record.isExportInstrument)
            continue;
        // Roles are compared only when both sides have one; a missing role rules nothing out.
        if (! record.role.empty() && device.role && record.role != *device.role)
            continue;
        if (device.slot && record.position != *device.slot)
            continue;
        candidates.push_back (&record);
        if (sameIgnoringAsciiCase (record.pluginId, device.pluginId))
            sameId.push_back (&record);
    }
    // A sole candidate wins even if its id differs. Among several, the id must single out one, so
    // two uses of the same plugin on a track without slots give nullptr.
    if (candidates.size() == 1)
        return candidates.front();
    return sameId.size() == 1 ? sameId.front() : nullptr;
}
} // namespace

std::vector<StoredState> storedPluginStates (const Project& source, const std::vector<DetailDevice>& devices,
                                             const std::vector<DetailTrack>& tracks)
{
    std::vector<StoredState> states (devices.size(), StoredState::notChecked);
    // Only where the format promises readable settings is there anything to read again.
    const bool anyReadable = std::any_of (devices.begin(), devices.end(), [&] (const DetailDevice& entry)
                                          { return pluginStateReadability (source.sourceFormat, entry.device) == 0; });
    if (! anyReadable || ! formatCarriesPluginStates (source.sourceFormat))
        return states;
    ExportTimeline timeline;
    if (! transferPluginStates (source, timeline))
        return states;

    std::map<std::int64_t, const std::string*> trackKeys;
    // The map holds pointers into `tracks`, which outlives it; if an id came twice, emplace would
    // keep the first.
    for (const auto& track : tracks)
        trackKeys.emplace (track.id, &track.dawId);
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& entry = devices[i];
        if (! entry.hasTrack || pluginStateReadability (source.sourceFormat, entry.device) != 0)
            continue;
        const auto key = trackKeys.find (entry.trackId);
        if (key == trackKeys.end() || key->second->empty())
            continue;
        // A record with an omission counts as noneStored even when its state is not empty.
        if (const auto* record = recordOf (timeline.pluginStates, *key->second, entry.device))
            states[i] = record->state.empty() || ! record->omission.empty() ? StoredState::noneStored
                                                                              : StoredState::stored;
    }
    return states;
}

} // namespace sarnik
