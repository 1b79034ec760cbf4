#pragma once

// The mixer of version-12 Digital Performer files: a settings record per track
// (volume and pan), the routing entries that name where a track's output goes
// and which bus it receives, the chunks (songs) that each begin with their own
// conductor track, and the plugins of every track of a chunk.

#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"
#include "Core/Readers/DigitalPerformer/DpVersion12.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct DpChannelSettings
{
    bool found = false;
    double volume = 0.0;
    std::optional<double> pan;
    /** The record of length 31, which has no pan. */
    bool noPanForm = false;
};

struct DpRoutingEntry
{
    /** 4 output to the master, 5 output to a bus, 6 and 7 bus entries (7: a bus this track receives). */
    std::uint8_t kind = 0;
    std::string busId;
};

/** The first settings record of the range. */
DpChannelSettings readDpChannelSettings (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                                         DpWorkBudget& budget);

/** The routing entries of the range, in file order. */
std::vector<DpRoutingEntry> findDpRoutingEntries (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                                                  DpWorkBudget& budget);

/** Fills the project's channels, plugins and unreadablePlugins; sequences
    gives the sequence index of each track, or none. */
void readDpMixer (const DpBytes& bytes, const std::vector<DpTrackSpan>& tracks,
                  const std::vector<std::optional<std::size_t>>& sequences, DigitalPerformerProject& project,
                  DpWorkBudget& budget);

} // namespace sarnik
