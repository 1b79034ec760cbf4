#pragma once

// The tracker converter: a loaded module as the DAWproject-form document. Every
// row lasts a quarter of a beat whatever its speed and tempo; the song as the
// order list plays it becomes the arrangement, every pattern with notes a
// scene, and the instruments' samples the instrument sample records under
// their "sample/NN name.wav" paths. The note walk decides where each note
// starts and ends; only the scene walks count the note findings.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

using TrackerFindingTally = std::map<std::string, std::int64_t>;

struct TrackerRow
{
    std::int32_t pattern = 0;
    std::int32_t row = 0;
    std::int32_t ticksPerRow = 0;
    bool ticksKnown = false;
};

struct TrackerConversion
{
    /** The refusal of a module beyond the import's budget; empty otherwise. */
    std::string error;
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<InstrumentSample> instrumentSamples;
    /** The song name as "Title"; none when the module stores none. */
    std::optional<XmlNode> metadata;
};

/** A module whose document would hold more notes or clips than the budget is refused
    with the budget's own words ("Zu viele Noten: mehr als ", "Zu viele Clips: mehr als ")
    before any note is built, and gives no document. */
TrackerConversion convertTrackerModule (const TrackerModule& module, const ImportBudget& budget = {});

/** The channels in which some cell of some pattern holds a note, ascending. */
std::vector<std::int32_t> trackerUsedChannels (const TrackerModule& module);

/** The name of the instrument (or, without instruments, the sample) that the
    channel's notes play most; empty when none of them has a name. It names a
    track whose channel has no name of its own. */
std::string trackerChannelSoundName (const TrackerModule& module, std::int32_t channel);

/** "tracker_track_" and the channel index. */
std::string trackerTrackId (std::int32_t channel);

/** The notes of one channel along the rows, in the order they ended. Findings
    are counted only when a tally is given. */
std::vector<XmlNode> trackerChannelNotes (const TrackerModule& module, const std::vector<TrackerRow>& rows,
                                          std::int32_t channel, TrackerFindingTally* tally);

/** One Scene per pattern with notes in a used channel. */
std::vector<XmlNode> trackerScenes (const TrackerModule& module, const std::vector<std::int32_t>& usedChannels,
                                    TrackerFindingTally& tally);

/** The samples the instruments play, with key ranges and the tracks that name them. */
std::vector<InstrumentSample> trackerInstrumentSamples (const TrackerModule& module,
                                                        const std::vector<std::int32_t>& usedChannels);

/** "sample/07 Bass.wav"; an unnamed sample 12 is "sample/12 Sample 12.wav". */
std::string trackerSamplePath (const TrackerSample& sample);

} // namespace sarnik
