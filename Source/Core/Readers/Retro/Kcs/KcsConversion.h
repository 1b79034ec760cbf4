#pragma once

// A parsed KCS song turned into the DAWproject-form document: tracks 0 to 47
// with notes as arrangement tracks, each one clip from the song start; every
// sequence with notes a track of its own and a scene that plays it; the tempo
// from track 0 or the header. The notes of one file are capped.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Kcs/KcsSong.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct KcsConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

KcsConversion convertKcsFile (const KcsSong& song);

XmlNode kcsClip (const KcsEntry& entry, std::uint16_t resolution, RetroNoteBudget& budget);
XmlNode kcsTrackElement (const std::string& id, const std::string& name);
std::vector<XmlNode> kcsTransport (const KcsSong& song, RetroFindingCounts& counts);

} // namespace sarnik
