/*
 * Turns the open project into what the arrangement players need, in two independent steps. The
 * first reads the stored track settings from the database and lays them over each lane's own mute
 * state and name-based guess. The second copies tempo, lanes and clips into a request that the
 * caller owns. Both work by lane index, so the lists passed beside the lanes must keep the lanes'
 * order, though they may be shorter.
 */
#include "App/ProjectDetail/ArrangementPlayerInput.h"

#include "Core/Analysis/Music/InstrumentGuess.h"
#include "Core/Database/UserProjectData.h"

#include <map>

namespace sarnik
{

std::vector<LanePlaybackSetting> trackPlaybackInstruments (SarnikDatabase& db, const juce::String& projectUid,
                                                           const std::vector<ArrangementLane>& lanes,
                                                           const std::vector<std::string>& laneTrackDawIds,
                                                           juce::String& error)
{
    std::vector<TrackSettings> stored;
    error = loadTrackSettings (db, projectUid, stored);

    // The map points into stored, which must therefore stay unchanged until the loop below is
    // done. If a track has two rows, emplace keeps the first.
    std::map<std::string, const TrackSettings*> byTrack;
    for (const auto& row : stored)
        byTrack.emplace (row.trackDawId.toStdString(), &row);

    std::vector<LanePlaybackSetting> settings;
    for (std::size_t i = 0; i < lanes.size(); ++i)
    {
        const auto& lane = lanes[i];
        LanePlaybackSetting setting;
        setting.muted = lane.muted;
        setting.parentLane = lane.parentLane;
        const auto guess = guessTrackRoleFromNames ({}, lane.name.toStdString());
        setting.instrument.guessedKind = guess.kind;
        setting.instrument.guessedProgram = guess.program;

        // A lane beyond the end of the id list counts as having no stored row and keeps its
        // defaults.
        const auto found = i < laneTrackDawIds.size() ? byTrack.find (laneTrackDawIds[i]) : byTrack.end();
        if (found != byTrack.end())
        {
            const auto& row = *found->second;
            setting.muted = row.muted.value_or (setting.muted);
            setting.solo = row.solo.value_or (false);
            setting.volume = row.volume.has_value() ? (float) *row.volume : 1.0f;
            const auto kind = row.instrumentKind.value_or (juce::String());
            // A "program" row without a program number fails this test, so the lane stays
            // automatic and keeps its guess.
            if (kind == "drums" || (kind == "program" && row.instrumentProgram.has_value()))
            {
                // Drums give kind 1 with program 0, while a stored program 33 gives kind 2 with
                // program 33. The guess is cleared in both cases.
                setting.instrument.kind = kind == "drums" ? 1 : 2;
                setting.instrument.program = kind == "drums" ? 0 : *row.instrumentProgram;
                setting.instrument.guessedKind = 0;
                setting.instrument.guessedProgram = 0;
                setting.userInstrument = true;
            }
        }
        settings.push_back (setting);
    }
    return settings;
}

ArrangementPlayerInput& arrangementPlayerInput (ArrangementPlayerInput& request, const ProjectDetails& details,
                                              const std::vector<LaneInstrument>& instruments, const std::string& tempo,
                                              bool tempoAutomated, const std::vector<TempoChangeRow>& changes,
                                              bool tempoMap)
{
    // Resetting first drops the lanes and clips of an earlier fill. The other arguments must not
    // refer into the request, since they would be emptied before they are copied.
    request = ArrangementPlayerInput();
    request.tempo = tempo;
    request.tempoAutomated = tempoAutomated;
    request.tempoChanges = changes;
    request.tempoMap = tempoMap;

    const auto& lanes = details.arrangement.lanes;
    request.lanes.resize (lanes.size());
    for (std::size_t i = 0; i < lanes.size(); ++i)
    {
        request.lanes[i].name = lanes[i].name.toStdString();
        if (i < instruments.size())
            request.lanes[i].instrument = instruments[i];
    }

    for (const auto& ref : details.laneClipRefs)
    {
        // With three lanes only the indexes 0 to 2 pass.
        if (ref.lane < 0 || (std::size_t) ref.lane >= request.lanes.size())
            continue;
        ArrangementRequestClip clip;
        clip.clipId = ref.clipId;
        clip.name = ref.name;
        clip.time = ref.time;
        clip.timeUnit = ref.timeUnit;
        if (ref.disabled)
            clip.enable = std::string ("false");

        std::int64_t length = 0;
        const bool found = details.findClipNotes (ref.clipId, clip.notes, length);
        // These notes replace the ones found above, because the curves belong to this set.
        if (const auto expressions = details.soundingNotesOf (ref.clipId))
        {
            clip.notes = expressions->items();
            clip.curves = expressions->curves;
        }
        // A clip whose notes were not found is kept even when empty, since only a successful
        // lookup proves there is nothing to play.
        if (found && clip.notes.empty() && clip.curves.empty())
            continue;
        request.lanes[(std::size_t) ref.lane].clips.push_back (std::move (clip));
    }
    return request;
}

} // namespace sarnik
