#pragma once

// The scene list of a Live set as "Scene" elements with positional ids
// ("als_scene_" + position). Live keeps the list either under "SceneNames"
// (older sets) or under "Scenes"; a set that fills both is refused.

#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** The document id of the scene at that position. */
std::string abletonSceneId (std::uint64_t position);

/** Fills the scenes in list order; returns an error text, empty on success. */
std::string readAbletonScenes (const XmlNode& liveSet, std::vector<XmlNode>& scenes);

} // namespace sarnik
