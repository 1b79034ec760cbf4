#pragma once

// One stored track made ready for export on its own (a track dragged out of
// the arrangement): the project loaded, known tempo changes kept (those that
// change nothing dropped), unknown ones and unusable time signatures replaced
// by the starting values, the timeline built and the
// dragged track found in it. Runs on the caller's thread.

#include "Core/Export/ExportTimeline.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sarnik
{
class SarnikDatabase;

/** Called with the loaded project before anything else is done with it; may change it. */
using TrackExportProjectHook = std::function<void (Project&)>;

/** True when the timeline is usable and exactly one track has trackId; then
    error is empty and trackIndex is that track's index in timeline.tracks. */
bool prepareTrackExport (SarnikDatabase& db, std::int64_t projectId, const std::string& trackId,
                         ExportTimeline& timeline, std::size_t& trackIndex, juce::String& error,
                         const TrackExportProjectHook& projectHook, bool flattenContainers);

} // namespace sarnik
