#pragma once

// The FL project reader: one walk over the event stream that fills the parsed
// project with its channels, patterns and their notes and curve points, the
// playlist, markers, tempo, time signature and the step events of old
// versions; then the step sequencer, the checks that need the whole file, and
// the second walk for levels and the mixer. What it cannot take over it counts
// and reports as findings, one per reason; only a file without a usable
// version (or with events outside its bytes) fails.

#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Fills the project (empty on entry) from the events read from these bytes
    and appends the findings. Returns the failure text, empty on success;
    once the channels, patterns, markers, playlist items and step events
    together pass the element budget, the read stops with its refusal. */
std::string FlpProjectReader (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                              FlpProject& project, std::vector<ImportFinding>& findings,
                              std::size_t elementBudget = ImportBudget{}.elements);

/** The refusal of a project beyond the element budget, worded as the import's own. */
std::string flTooManyElements (std::size_t elementBudget);

/** The number (0x63) of the arrangement whose playlist and markers are read:
    the one open when the file was saved (0x64) when it exists, else the
    first; none in files without arrangements and before FL 12. */
std::optional<std::uint32_t> chosenFlpArrangement (const FlpEvents& events);

/** Removes, keeping the order of the rest, every note whose channel is
    negative or not below the channel count; returns how many went. */
std::size_t removeNotesWithoutChannel (std::vector<FlpNote>& notes, std::size_t channelCount);

} // namespace sarnik
