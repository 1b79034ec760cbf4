#include "Core/Export/Writers/Dawproject/DawprojectDevices.h"

namespace sarnik
{

void writeDawprojectPluginDevice (juce::XmlElement& channel, const ExportTrack& track, const ExportTimeline& timeline,
                                  DawprojectArchive&, std::int32_t&, ProjectWriteResult& result)
{
    bool any = false;
    for (const auto& record : timeline.pluginStates)
    {
        if (record.trackKey != track.id)
            continue;
        if (! any)
            channel.createNewChildElement ("Devices");
        any = true;
        ++result.pluginsOmitted;
        result.omissions.push_back ({ record.name.empty() ? track.name : record.name,
                                      record.omission.empty()
                                          ? juce::translate ("Plugin format is not supported").toStdString()
                                          : record.omission,
                                      track.name.empty() ? std::string() : "track " + track.name });
    }
}

} // namespace sarnik
