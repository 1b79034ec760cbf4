#pragma once

// A LUNA session's tempo map and time signatures, the notes of its note clips
// and the volume and pan of its tracks, as elements of the DAWproject-form
// document; also the check of the tempo map and the seconds of a timeline
// position through it, which the audio clips need.

#include "Core/Readers/Luna/LunaRecords.h"
#include "Core/Readers/Luna/LunaSession.h"

#include <optional>
#include <vector>

namespace sarnik
{

/** Not empty, first point at tick 0, ticks rising, every tempo a number above 0. */
bool lunaTempoMapUsable (const LunaSession& session);

/** Seconds at the tick through the tempo map; none when the map is not usable or the tick is below 0. */
std::optional<double> lunaTicksToSeconds (const LunaSession& session, std::int64_t tick);

/** Appends Tempo and TimeSignature to the transport, their automation to the
    arrangement, each only when valid; returns whether the tempo map is usable. */
bool convertLunaTempoAndSignatures (const LunaSession& session, LunaFindingCounter& counter,
                                    std::vector<XmlNode>& transport, std::vector<XmlNode>& arrangement);

/** The Notes element of a note clip, from its MIDI rows paired per channel and key. */
XmlNode convertLunaMidiNotes (const LunaSession& session, const LunaClip& clip, LunaFindingCounter& counter);

/** Volume (when made), then Pan (when made), from the track's main output. */
std::vector<XmlNode> convertLunaChannel (const LunaSession& session, const LunaTrack& track,
                                         LunaFindingCounter& counter);

} // namespace sarnik
