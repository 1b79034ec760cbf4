#pragma once

// The plugin lists of version-12 Digital Performer tracks: a header with the
// number of plugins, then per plugin an eight-letter plugin code, identity
// data of its format, its stored state, an enabled flag and its name record.

#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

struct DpPluginList
{
    /** The entries read, with their channel and sequence still unset. */
    std::vector<DpPlugin> entries;
    std::uint64_t unread = 0;
};

/** The one plugin list of a track range; none, and every count unread, when
    the range holds two list headers or more. */
DpPluginList readDpPluginList (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                               DpWorkBudget& budget);

/** The entry from its signature at p to the next one (or the range end) at e. */
std::optional<DpPlugin> readDpPluginEntry (const DpBytes& bytes, std::size_t p, std::size_t e);

/** Appends the plugins of one track to the project; without a channel and a
    sequence the entries count as unread. */
void readDpTrackPlugins (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                         std::optional<std::size_t> channel, std::optional<std::size_t> sequence,
                         DigitalPerformerProject& project, DpWorkBudget& budget);

} // namespace sarnik
