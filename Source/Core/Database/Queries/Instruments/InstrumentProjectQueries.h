#pragma once

// Where an instrument plugin is used in the library: how many projects play
// each entry of the export instrument list, and which projects and tracks hold
// one instrument, with what a preview through the plugin needs to take the
// plugin's state from such a track. Only VST3 and CLAP instruments on a track
// of an available, present project whose format has usable plugin states
// count. Both run on a read connection that the caller owns.

#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Database/Queries/PreviewProjects.h"
#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** One count per entry, in entry order: the distinct projects that play the
    entry's plugin, by plugin id and by format, name and vendor (exact texts).
    Entries of a format other than "vst3" and "clap" stay -1, and so do all of
    them after a failure, whose text is returned. */
juce::String countInstrumentProjects (SarnikDatabase& db, const std::vector<ExportInstrumentChoice>& entries,
                                      std::vector<std::int32_t>& counts);

/** The projects (ascending id) that hold the instrument, each with one item per
    matching device in track and device order; projectId 0 means every project.
    A format other than "vst3" and "clap" gives no rows and no error. After a
    failed step the rows read so far stay and the error text is returned. Notes
    of inner clips count for the top clip that holds them. */
juce::String projectsUsingInstrument (std::vector<PreviewProject>& projects, SarnikDatabase& db,
                                      const ExportInstrumentChoice& instrument, std::int64_t projectId = 0);

} // namespace sarnik
