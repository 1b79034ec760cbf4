#pragma once

// The audio clips of an arrangement or of one scene, read straight from the
// library: every clip that holds an audio content, and every container whose
// sound lies in inner clips, each with its audio content and warp markers.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/ArrangementAudioRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** On its own read-only connection, opened and closed within the call. Empty on
    success, else the error; sceneId 0 reads the arrangement. */
juce::String queryArrangementAudioClips (const std::string& databasePath, std::int64_t projectId,
                                         std::vector<ArrangementAudioRow>& rows, std::int64_t sceneId);
juce::String loadArrangementAudioClips (SarnikDatabase& db, std::int64_t projectId, std::int64_t sceneId,
                                        std::vector<ArrangementAudioRow>& rows);

} // namespace sarnik
