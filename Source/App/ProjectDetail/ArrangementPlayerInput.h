#pragma once

// What the arrangement players take from the open project: how each lane is
// to sound (the user's stored mute, solo, volume and instrument, or a guess
// from the lane's name), the clips of each lane with their notes, and the
// project's tempo changes with whether the calculation that wrote them is the
// current one.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Database/Queries/TempoChangeReads.h"
#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct LaneInstrument
{
    /** 0 automatic (use the guess), 1 drums, 2 a program. */
    std::int32_t kind = 0;
    std::int32_t program = 0;
    /** The guess from the lane's name while kind is 0. */
    std::int32_t guessedKind = 0;
    std::int32_t guessedProgram = 0;
};

struct LanePlaybackSetting
{
    bool muted = false;
    bool solo = false;
    bool userInstrument = false;
    float volume = 1.0f;
    std::int32_t parentLane = -1;
    LaneInstrument instrument;
};

/** One clip of a lane as the arrangement engine plays it. */
struct ArrangementRequestClip
{
    std::int64_t clipId = 0;
    OptionalText name;
    OptionalText time;
    OptionalText timeUnit;
    /** "false" for a clip switched off in the project. */
    OptionalText enable;
    std::vector<SoundingNote> notes;
    std::vector<SoundingCurve> curves;
};

struct ArrangementRequestLane
{
    std::string name;
    LaneInstrument instrument;
    std::vector<ArrangementRequestClip> clips;
    bool active = true;
};

/** The arrangement as the engine plays it; what this side does not fill the engine completes. */
struct ArrangementPlayerInput
{
    std::vector<ArrangementRequestLane> lanes;
    std::string tempo;
    bool tempoAutomated = false;
    std::vector<TempoChangeRow> tempoChanges;
    bool tempoMap = false;
};

/** One setting per lane; a failed read of the stored settings sets the error
    and still gives every lane its defaults and guesses. */
std::vector<LanePlaybackSetting> trackPlaybackInstruments (SarnikDatabase& db, const juce::String& projectUid,
                                                           const std::vector<ArrangementLane>& lanes,
                                                           const std::vector<std::string>& laneTrackDawIds,
                                                           juce::String& error);

/** Fills the request from the details, one entry per lane; clips that are
    known to have no notes and no curves are left out. */
ArrangementPlayerInput& arrangementPlayerInput (ArrangementPlayerInput& request, const ProjectDetails& details,
                                              const std::vector<LaneInstrument>& instruments, const std::string& tempo,
                                              bool tempoAutomated, const std::vector<TempoChangeRow>& changes,
                                              bool tempoMap);

} // namespace sarnik
