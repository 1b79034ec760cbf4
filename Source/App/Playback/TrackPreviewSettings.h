#pragma once

// The per-track preview settings of the arrangement tab, headless: the row
// saved for a lane (only what differs from the project's own state), the
// automatic instrument guessed from a track's name, and the label and tooltip
// of the instrument the preparation chose for an automatic track.

#include "App/ProjectDetail/ArrangementPlayerInput.h"
#include "Audio/ArrangementPreparation.h"
#include "Core/Database/UserProjectData.h"

namespace sarnik
{

/** What a lane shows now. */
struct LaneValues
{
    bool muted = false;
    bool solo = false;
    float volume = 1.0f;
};

/** The row that stores the lane: volume below full, a mute that differs from
    the project's own, a solo that is on, the instrument when chosen. */
TrackSettings trackSettingsRow (const std::string& trackDawId, const LaneValues& lane, bool projectMuted,
                                const LaneInstrument& instrument);

/** Automatic, with the guess from the track's name. */
LaneInstrument guessedInstrumentChoice (const ArrangementLane& lane);

/** Label and tooltip of an automatic lane for what the preparation chose. */
std::pair<juce::String, juce::String> autoInstrumentTexts (const sarnik::ArrangementAutoInstrument& chosen);

} // namespace sarnik
