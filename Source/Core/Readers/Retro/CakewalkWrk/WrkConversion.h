#pragma once

// A parsed Cakewalk file turned into the DAWproject-form document: every
// note list (streams, segments and copies of segments) one clip on the track
// it names, tracks only where a clip holds a note, the first tempo and meter
// in the transport and everything not taken over counted as findings. It
// always gives a document; the notes of one file are capped.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/CakewalkWrk/WrkFile.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <map>
#include <optional>
#include <vector>

namespace sarnik
{

struct WrkConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

WrkConversion convertWrkFile (const WrkFile& file);

/** Track number to offset in ticks; tracks with disagreeing offsets get none and are counted. */
std::map<std::uint16_t, std::int32_t> wrkTrackOffsets (const WrkFile& file, RetroFindingCounts& counts);

XmlNode makeWrkClip (std::uint32_t start, const std::vector<WrkNote>& notes, const WrkTrack* track,
                     std::int32_t offset, std::uint16_t resolution, RetroFindingCounts& counts, RetroNoteBudget& budget);

} // namespace sarnik
