#pragma once

// The plugin devices of one track in a DAWproject document. Plugin states are
// not written yet: every record of the track is refused, one omission and one
// more omitted plugin each, and the track's Devices element stays empty.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Dawproject/DawprojectArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{

void writeDawprojectPluginDevice (juce::XmlElement& channel, const ExportTrack& track, const ExportTimeline& timeline,
                                  DawprojectArchive& archive, std::int32_t& ids, ProjectWriteResult& result);

} // namespace sarnik
