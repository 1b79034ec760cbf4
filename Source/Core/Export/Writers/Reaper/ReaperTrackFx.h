#pragma once

// The FX chain of a written REAPER track: the plugins the export carries for
// the track, in the order of their slots, each as the chunk REAPER keeps for
// it between a bypass line and its window and id lines. A plugin whose chunk
// cannot be built is left out with its reason; a track whose plugins are all
// left out gets no FXCHAIN block. The automation of a written plugin's
// parameters follows it as PARMENV blocks; that of a plugin not written is
// named in the omissions.

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The FXCHAIN block of the track (MASTERFXLIST for the master), empty when it
    has none; every plugin whose track key is the track's id is written or left out. */
std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result,
                                std::string_view block = "FXCHAIN", const TempoMap* tempo = nullptr);

/** The block of the records in the given order; empty when none was written.
    The track's device lanes (when given) go after the plugin of their position,
    their points in seconds on the tempo map. */
std::string writeReaperFxChain (const std::vector<const PluginStateRecord*>& records, ProjectWriteResult& result,
                                const std::string& trackName, std::string_view block = "FXCHAIN",
                                const ExportTrack* track = nullptr, const TempoMap* tempo = nullptr);

/** What writing an envelope's points left out or changed. */
struct ReaperEnvelopeWritten
{
    /** Some value was brought into the envelope's range. */
    bool limited = false;
    /** Some point had no finite time or value and was left out. */
    bool invalid = false;
    /** The points written. */
    int points = 0;
};

/** Appends one envelope block: the header after "<", the fixed lines of an
    active lane and a PT line per point, each line after the indent (the block's
    own lines one step further in). value gives REAPER's value of a point's and
    sets its flag where it brought one into range. */
ReaperEnvelopeWritten appendReaperEnvelope (std::string& out, std::string_view indent, const std::string& header,
                                            const ExportAutomation& automation, const TempoMap& tempo,
                                            const std::function<double (double, bool&)>& value);

/** One more omitted plugin: item the plugin's name (else the track's), the
    reason as given, place "track NAME" (empty without a name). */
void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result);

} // namespace sarnik
