#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"

#include "Core/Export/Writers/Ableton/AbletonXml.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** Until plugin devices are written, the reason every record of this format is left out with. */
const char* formatRefusal (const std::string& format)
{
    if (format == "clap")
        return "CLAP plugins cannot be written to Ableton";
    if (format == "stock")
        return "This instrument cannot be written to Ableton";
    return "This plugin format cannot be written to Ableton";
}
} // namespace

void refuseAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, const std::string& reason,
                          ProjectWriteResult& result)
{
    ++result.pluginsOmitted;
    result.omissions.push_back ({record.name.empty() ? std::string ("Plugin") : record.name, reason,
                                 track.name.empty() ? std::string() : "track " + track.name});
}

void writeAbletonDeviceChain (juce::XmlElement& liveTrack, const ExportTrack& track, const ExportTimeline& timeline,
                              int& pointeeCounter, ProjectWriteResult& result)
{
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    if (records.empty())
        return;
    std::stable_sort (records.begin(), records.end(), [] (const auto* a, const auto* b)
    {
        const bool aInstrument = a->role == "instrument", bInstrument = b->role == "instrument";
        if (aInstrument != bInstrument)
            return aInstrument;
        return a->position < b->position;
    });

    const bool hasDevices = findXmlPath (&liveTrack, "DeviceChain/DeviceChain/Devices") != nullptr;
    for (const auto* record : records)
    {
        if (! hasDevices)
            refuseAbletonDevice (*record, track, translatedReason ("The Live track has no plugin device chain"), result);
        else if (! record->omission.empty())
            refuseAbletonDevice (*record, track, record->omission, result);
        else
            refuseAbletonDevice (*record, track, translatedReason (formatRefusal (record->format)), result);
    }
    juce::ignoreUnused (pointeeCounter);
}

} // namespace sarnik
