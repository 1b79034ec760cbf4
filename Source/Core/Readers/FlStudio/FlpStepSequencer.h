#pragma once

// The step-sequencer grids of FL Studio 1 to 11: single step events (0x5B
// marks a step, 0x48 gives its velocity, 0x4D its key) become one note per
// step in the pattern, lasting until the next taken step of the same channel
// (the last one a sixteenth), so that the converters see them like any notes.
// Steps that cannot be taken are counted per reason, one finding each.

#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** Appends the notes of the project's step events to their patterns. Called
    after the reader's walk, before notes without a channel are removed. */
void readFlStepSequencer (FlpProject& project, std::int32_t ppq, std::vector<ImportFinding>& findings);

} // namespace sarnik
