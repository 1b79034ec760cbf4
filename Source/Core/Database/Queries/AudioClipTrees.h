#pragma once

// The outer clips of an arrangement or scene that play audio, each read with
// its whole tree of inner clips, as the wave slices of the arrangement read
// them.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** An outer audio clip with its tree. */
struct AudioClipTree
{
    std::int64_t clipId = 0;
    Clip clip;
    /** The clip sounds audio of more than one inner clip. */
    bool severalInnerClips = false;
};

/** The outer clips of the arrangement (scene 0) or of one scene that play audio,
    in id order; returns the error text, empty on success. */
juce::String readAudioClipTrees (SarnikDatabase& db, std::int64_t projectId, std::vector<AudioClipTree>& clips,
                                 std::int64_t sceneId);

} // namespace sarnik
