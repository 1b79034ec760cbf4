#pragma once

// The audio clips of an arrangement or of one scene, read straight from the
// library: every clip that holds an audio content, and every container whose
// sound lies in inner clips, each with its audio content and warp markers.
// Runs on its own read-only connection, opened and closed within the call.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnikAudio
{

struct ArrangementAudioRow
{
    std::int64_t clipId = 0;
    std::int64_t trackId = 0;
    /** 0 when the content names no sample row. */
    std::int64_t sampleId = 0;
    std::optional<std::string> algorithm;
    sarnik::Clip clip;
    std::string projectFile;
    std::string samplePath;
    bool external = false;
    bool severalAudioInner = false;
    /** The content whose warp markers belong to the row. */
    std::int64_t contentId = 0;
};

/** Empty on success, else the error; sceneId 0 reads the arrangement. */
juce::String queryArrangementAudioClips (const std::string& databasePath, std::int64_t projectId,
                                         std::vector<ArrangementAudioRow>& rows, std::int64_t sceneId);
juce::String loadArrangementAudioClips (SarnikDatabase& db, std::int64_t projectId, std::int64_t sceneId,
                                        std::vector<ArrangementAudioRow>& rows);

} // namespace sarnikAudio
