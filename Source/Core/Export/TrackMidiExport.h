#pragma once

// One stored track written as a MIDI file for a drag out of the arrangement:
// the track made ready for export, then written into its project's folder
// under the base folder. Runs on the caller's thread.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

/** The file in baseFolder / safeFileName (projectUid, "Project"), written again
    on every call; empty with error set when the track cannot be prepared or
    written or has no notes to export. The writer's notices go to the log. */
juce::File exportTrackMidiFile (SarnikDatabase& db, std::int64_t projectId, const juce::String& projectUid,
                                const std::string& trackId, const juce::File& baseFolder, juce::String& error);

} // namespace sarnik
