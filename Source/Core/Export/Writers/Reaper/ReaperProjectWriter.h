#pragma once

// Writes the export timeline of one project as a REAPER project (".rpp"): the
// tempo and time signature, the tempo envelope, the markers, the master (the
// source's main output with its mixer, effects and automation), and one TRACK
// block per other track and per mixer channel that is not the master, with
// folders, routing and the sends into returns as receives. The text is built whole in memory with CR LF line ends, written
// beside the target under a temporary name and moved onto it, replacing an
// existing file. Synchronous, on the caller's thread; keeps nothing.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The error text is set only for an invalid plan or target and for a failed
    write or move; every item left out is an omission of the result. */
ProjectWriteResult writeReaperExport (const ExportTimeline& timeline, const juce::File& target);

} // namespace sarnik
