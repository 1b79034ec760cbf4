#pragma once

// The tempo course of an FL Studio project: the automation clips linked to
// the project tempo, as the playlist places them, become the points of the
// arrangement's "TempoAutomation" in beats and BPM. A placed clip plays its
// points from its start (and its start offset) until it ends or the next
// tempo clip begins, where the tempo jumps; after its last point, and between
// clips, the tempo holds, and before the first clip it is the one that clip
// starts with. Muted clips move nothing.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

struct FlTempoCourse
{
    /** None when no tempo clip plays; an empty element when the clips could
        not be read, which tells that the tempo changes and is not known. */
    std::optional<XmlNode> automation;
    /** False when a placed tempo clip could not be read. */
    bool complete = true;
};

/** The course, with one finding per reason for what could not be read or
    was read as a straight line. */
FlTempoCourse convertFlTempoCourse (const FlpProject& project, std::int32_t ppq,
                                    std::vector<ImportFinding>& findings);

} // namespace sarnik
