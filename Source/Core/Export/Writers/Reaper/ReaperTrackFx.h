#pragma once

// The FX chain of a written REAPER track: the plugins the export carries for
// the track, in the order of their slots, each as the chunk REAPER keeps for
// it between a bypass line and its window and id lines. A plugin whose chunk
// cannot be built is left out with its reason; a track whose plugins are all
// left out gets no FXCHAIN block.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The FXCHAIN block of the track (MASTERFXLIST for the master), empty when it
    has none; every plugin whose track key is the track's id is written or left out. */
std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result,
                                std::string_view block = "FXCHAIN");

/** The block of the records in the given order; empty when none was written. */
std::string writeReaperFxChain (const std::vector<const PluginStateRecord*>& records, ProjectWriteResult& result,
                                const std::string& trackName, std::string_view block = "FXCHAIN");

/** One more omitted plugin: item the plugin's name (else the track's), the
    reason as given, place "track NAME" (empty without a name). */
void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result);

} // namespace sarnik
