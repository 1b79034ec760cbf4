#pragma once

// The device chain of one written Live track. Plugin devices are not written
// yet: every record carried for the track is refused with its own note or
// with the reason its format gives, so that the report lists each one.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Counts one more omitted plugin and reports it at "track NAME". */
void refuseAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, const std::string& reason,
                          ProjectWriteResult& result);

/** Takes the records whose track key is the track's id (instruments first,
    then by position) into the Live track's device chain. */
void writeAbletonDeviceChain (juce::XmlElement& liveTrack, const ExportTrack& track, const ExportTimeline& timeline,
                              int& pointeeCounter, ProjectWriteResult& result);

} // namespace sarnik
