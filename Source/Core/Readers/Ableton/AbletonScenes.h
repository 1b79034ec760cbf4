#pragma once

// The scene list of a Live set as "Scene" elements with positional ids
// ("als_scene_" + position). Live keeps the list either under "SceneNames"
// (older sets) or under "Scenes"; a set that fills both is refused.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** The document id of the scene at that position. */
std::string abletonSceneId (std::uint64_t position);

/** Fills the scenes in list order; returns an error text, empty on success. */
std::string readAbletonScenes (const XmlNode& liveSet, std::vector<XmlNode>& scenes);

/** Reports the scenes that switch the tempo or the time signature when they
    launch (Live 11 and later); the document has no place for either. */
void addSceneTempoFindings (const XmlNode& liveSet, std::vector<ImportFinding>& findings);

} // namespace sarnik
