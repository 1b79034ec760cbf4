#pragma once

// The project markers of a REAPER project placed in beats, and a track's
// VOLPAN line as Volume and Pan; neither ever stops the conversion: what
// cannot be taken over is counted (markers) or left out (volume and pan).

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The Marker elements of the root's MARKER lines, regions left out; appends
    "reaper_marker_ohne_tempo", "reaper_region_nicht_uebernommen" and
    "reaper_marker_nicht_lesbar" when they count. */
std::vector<XmlNode> readReaperMarkers (const ReaperProject& project, std::vector<ImportFinding>& findings);

/** Volume (unit "linear") and Pan (unit "normalized") of the track's VOLPAN
    line, each unless it is missing, out of range or covered by an envelope;
    a pan mode of 6 (the track's PANMODE, else the project's) leaves Pan out. */
std::vector<XmlNode> readReaperVolumePan (const ReaperNode& track, const ReaperNode& project);

/** Appends the code with the count as detail and count, when the count is above 0. */
void addCountFinding (std::vector<ImportFinding>& findings, const std::string& code, std::int64_t count);

/** An active child block of one of the names holds a PT line: a bypassed
    envelope leaves the fader playing. */
bool hasEnvelopePoints (const ReaperNode& node, std::initializer_list<std::string_view> names);

} // namespace sarnik
