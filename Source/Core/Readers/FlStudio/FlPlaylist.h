#pragma once

// The FL playlist on the arrangement: one clip lane per FL channel, holding a
// clip for every placement of a pattern that has notes for that channel (the
// notes counted from the pattern's start), then the channel's audio clips.
// Placements that point to nothing usable are counted per reason.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlAudioClips.h"
#include "Core/Readers/FlStudio/FlScenes.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <string>
#include <vector>

namespace sarnik
{

/** The "Clips" elements by channel index; on failure none and the error text
    set. Takes the audio clips over. With a budget, a placement whose notes no
    longer fit is left out and counted in it. */
std::vector<XmlNode> convertFlPlaylist (const FlpProject& project, std::int32_t ppq,
                                        std::vector<FlAudioClip> audioClips, std::vector<ImportFinding>& findings,
                                        std::string& error, FlNoteBudget* budget = nullptr,
                                        FlBeatsTexts* beats = nullptr);

} // namespace sarnik
