#pragma once

// The FX chain of a written REAPER track: the plugins the export carries for
// the track, in the order of their slots. No plugin state is written into a
// REAPER chain yet, so every plugin of a track is left out with its reason and
// the track gets no FXCHAIN block.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <string>

namespace sarnik
{

/** The FXCHAIN block of the track, empty when it has none; every plugin whose
    track key is the track's id is written or left out. */
std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result);

/** One more omitted plugin: item the plugin's name (else the track's), the
    reason as given, place "track NAME" (empty without a name). */
void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result);

} // namespace sarnik
