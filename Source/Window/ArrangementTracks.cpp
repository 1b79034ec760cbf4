/*
 * Keeps the mute, solo, volume and instrument of each lane in step between the player, the
 * timeline and the database. projectOpened fills the lists and hands them out; after that each
 * setter changes its list by lane index, and mute, solo and volume go straight to the player.
 * Saving is queued on the library with copies of the values, so the caller does not wait for the
 * write. An instrument change reaches the rest of the program through the callback, which must be
 * callable because it is called without a test.
 */
#include "Window/ArrangementTracks.h"

#include "App/Playback/Players.h"

#include "Core/Database/UserProjectData.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <algorithm>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

ArrangementTracks::ArrangementTracks (LibraryPort& port, sarnik::ArrangementPlayback& player, ArrangementView& view,
                                      std::function<void (int kind)> onInstrumentChanged)
    : library (port), playback (player), timeline (view), instrumentChanged (std::move (onInstrumentChanged))
{
}

void ArrangementTracks::projectOpened (SarnikDatabase* reader, const juce::String& projectUid,
                                       std::shared_ptr<const ProjectDetails> shown)
{
    uid = projectUid;
    details = std::move (shown);
    // Cleared before reading, so without a reader or a project the lists below come out empty
    // instead of keeping the lanes of the previous project.
    laneSettings.clear();
    savedTracks.clear();
    if (reader != nullptr && details != nullptr)
    {
        juce::String error;
        laneSettings = trackPlaybackInstruments (*reader, uid, details->arrangement.lanes, details->laneTrackDawIds, error);
        // A failed read is only logged; the method goes on with whatever rows it has and still
        // sets up the player.
        if (error.isNotEmpty())
            log ("Arrangement | track settings not loaded | " + error);
        if (const auto failed = loadTrackSettings (*reader, uid, savedTracks); failed.isNotEmpty())
            log ("Scene | track settings not loaded | " + failed);
    }
    // All these lists are filled in one pass and share the lane index. Later edits go into lanes
    // and instruments, while laneSettings stays as it was read.
    std::vector<bool> muted;
    std::vector<std::int32_t> parents;
    lanes.clear();
    instruments.clear();
    for (const auto& lane : laneSettings)
    {
        muted.push_back (lane.muted);
        parents.push_back (lane.parentLane);
        lanes.push_back ({lane.muted, lane.solo, lane.volume});
        instruments.push_back (lane.instrument);
    }
    // Playing stops before the new lanes are handed over. Mutes and parents go in as whole lists;
    // solo and volume follow lane by lane.
    playback.stop();
    playback.setTrackStates (muted, parents);
    for (size_t i = 0; i < laneSettings.size(); ++i)
    {
        const auto& lane = laneSettings[i];
        timeline.setLaneState ((int) i, lane.muted, lane.solo, lane.volume);
        playback.setTrackSolo ((std::int32_t) i, lane.solo);
        playback.setTrackVolume ((std::int32_t) i, lane.volume);
        // Only an instrument the user chose, drums or a program, is marked on the timeline. A
        // guessed one is kept in the list but not shown as a choice.
        if (lane.userInstrument && (lane.instrument.kind == 1 || lane.instrument.kind == 2))
            timeline.setLaneInstrument ((int) i, (InstrumentPicker::Kind) lane.instrument.kind, lane.instrument.program);
    }
}

// A lane outside the list is ignored. Otherwise the list is changed first, since the save at the
// end reads the value from there.
void ArrangementTracks::setLaneMuted (int lane, bool muted)
{
    if (lane < 0 || lane >= (int) lanes.size())
        return;
    lanes[(size_t) lane].muted = muted;
    playback.setTrackMuted (lane, muted);
    saveArrangementTrackSetting (lane);
}

void ArrangementTracks::setLaneSolo (int lane, bool solo)
{
    if (lane < 0 || lane >= (int) lanes.size())
        return;
    lanes[(size_t) lane].solo = solo;
    playback.setTrackSolo (lane, solo);
    saveArrangementTrackSetting (lane);
}

void ArrangementTracks::setLaneVolumeChanging (int lane, float volume)
{
    if (lane < 0 || lane >= (int) lanes.size())
        return;
    // The player gets the clamped value, so 1.3 is both kept and heard as 1.0. Nothing is saved
    // here, which keeps a drag from queuing a write for each step; commitLaneVolume stores the
    // last value.
    lanes[(size_t) lane].volume = std::clamp (volume, 0.0f, 1.0f);
    playback.setTrackVolume (lane, lanes[(size_t) lane].volume);
}

void ArrangementTracks::commitLaneVolume (int lane)
{
    saveArrangementTrackSetting (lane);
}

void ArrangementTracks::saveArrangementTrackSetting (int lane)
{
    // The row is put together from four lists, so the lane has to exist in all of them; otherwise
    // nothing is saved.
    if (details == nullptr || lane < 0 || lane >= (int) details->laneTrackDawIds.size() || lane >= (int) lanes.size()
        || lane >= (int) details->arrangement.lanes.size() || lane >= (int) instruments.size())
        return;
    // The project's own mute goes in beside the user's values, so the row can be measured against
    // what the project says.
    const auto row = trackSettingsRow (details->laneTrackDawIds[(size_t) lane], lanes[(size_t) lane],
                                       details->arrangement.lanes[(size_t) lane].muted, instruments[(size_t) lane]);
    const auto now = juce::Time::currentTimeMillis();
    // The job holds its own copies of the project, row and time. Opening another project before it
    // runs does not change where the row is written.
    const bool queued = library.enqueueUserData ([project = uid, row, now] (SarnikDatabase& db)
                                                 { return saveTrackSettings (db, project, row, now); },
                                                 [] (bool ok, const juce::String& error)
                                                 {
                                                     if (!ok)
                                                         log ("Arrangement | track settings not saved | " + error);
                                                 });
    if (!queued)
        log ("Arrangement | track settings not saved | no writer");
}

void ArrangementTracks::chooseArrangementInstrument (int lane, int kind, int program)
{
    if (details == nullptr || lane < 0 || lane >= (int) instruments.size())
        return;
    LaneInstrument choice;
    // Drums keep the default program. A chosen program is held to 0..127, so 200 becomes 127. Any
    // other kind takes the guess for the lane, or a default LaneInstrument when the arrangement
    // lacks that lane.
    if (kind == 1)
        choice.kind = 1;
    else if (kind == 2)
    {
        choice.kind = 2;
        choice.program = std::clamp (program, 0, 127);
    }
    else if (lane < (int) details->arrangement.lanes.size())
        choice = guessedInstrumentChoice (details->arrangement.lanes[(size_t) lane]);
    instruments[(size_t) lane] = choice;
    saveArrangementTrackSetting (lane);
    // The listener gets the kind that was asked for, not the kind the guess came to, so it can
    // tell an automatic choice from a picked one.
    instrumentChanged (kind);
}

void ArrangementTracks::resetArrangementInstruments()
{
    if (details == nullptr)
        return;
    // Only instruments go back to the guess; mute, solo and volume stay as they are.
    for (size_t i = 0; i < instruments.size() && i < details->arrangement.lanes.size(); ++i)
        instruments[i] = guessedInstrumentChoice (details->arrangement.lanes[i]);
    const auto now = juce::Time::currentTimeMillis();
    // One job clears the choices of the whole project, instead of one save for each lane.
    library.enqueueUserData ([project = uid, now] (SarnikDatabase& db) { return clearTrackInstrumentChoices (db, project, now); },
                             [] (bool ok, const juce::String& error)
                             {
                                 if (!ok)
                                     log ("Arrangement | track settings not saved | " + error);
                             });
    instrumentChanged (0);
}

} // namespace sarnik
