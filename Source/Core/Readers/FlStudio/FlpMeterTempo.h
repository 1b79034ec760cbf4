#pragma once

// The tempo events (0x42 whole beats per minute, 0x9C thousandths) and the
// time-signature denominator (0x12) of an FL Studio file, checked as the
// project reader meets them: the first plausible tempo (10 to 522 BPM) wins,
// and the stored 0x12 value becomes a denominator where the version says how
// to read it. What cannot be taken is a finding with count 1; nothing fails.

#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** For every 0x42 and 0x9C event. */
void checkFlTempo (std::uint8_t id, std::uint32_t value, FlpProject& project, std::vector<ImportFinding>& findings);

/** For an 0x12 event while the project has no denominator yet. */
void checkFlMeter (std::uint32_t value, const FlpVersion& version, FlpProject& project,
                   std::vector<ImportFinding>& findings);

} // namespace sarnik
