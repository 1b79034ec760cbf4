#pragma once

// Notator songs and pattern files turned into the DAWproject-form document.
// A song's 16 track slots become up to 16 note tracks; its arrangement is
// taken over only as one pattern from the start, cut at the first entry
// without a pattern; every other pattern with notes becomes a scene. A
// pattern file's blocks become tracks with one clip each. 192 ticks a beat;
// the notes of one file are capped.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Notator/NotatorSong.h"

#include <optional>
#include <vector>

namespace sarnik
{

struct NotatorConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

NotatorConversion convertNotatorSong (const NotatorSong& song);
NotatorConversion convertNotatorPattern (const NotatorPatternFile& file);

/** No stop. */
inline constexpr std::uint32_t notatorNoStop = 0xFFFFFFFF;

XmlNode notatorTrackClip (const NotatorTrack& track, std::uint32_t stop, RetroFindingCounts& counts,
                          RetroNoteBudget& budget);

} // namespace sarnik
