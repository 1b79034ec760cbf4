#pragma once

// A parsed Pro-24 song turned into the DAWproject-form document: every track
// with a readable pattern that holds notes a note track, every such pattern a
// clip at its song position, at 96 ticks per beat; the tempo from the header
// when the master track agrees. The notes of one file are capped.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Pro24/Pro24Song.h"

#include <optional>
#include <vector>

namespace sarnik
{

struct Pro24Conversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

Pro24Conversion convertPro24Song (const Pro24Song& song);

XmlNode pro24PatternClip (const Pro24Pattern& pattern, std::uint8_t channel, bool& channelMismatch,
                          std::int64_t& missingLengths, RetroNoteBudget& budget);

std::vector<XmlNode> pro24Transport (const Pro24Song& song, RetroFindingCounts& counts);

} // namespace sarnik
