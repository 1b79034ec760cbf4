#pragma once

// The voices of a Sidplayer song (voices 1 to 3 from the .mus file, 4 to 6
// from its .str file when they joined) turned into the DAWproject-form
// document: one track with one clip per voice that has notes, the tempo of
// voices 1 to 3, their measure numbers as markers, and the findings of what
// could not be read.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerPlayback.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SidplayerConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

SidplayerConversion convertSidplayerFile (const std::vector<SidplayerVoice>& voices);

std::string sidplayerNumberText (double value);

} // namespace sarnik
