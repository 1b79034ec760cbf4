/*
 * Turns one scene of a project into a play request and follows its playback for the session view.
 * buildScenePlayStart gathers tracks, note clips and saved settings; start hands them to the
 * arrangement player. That player calls back into stateChanged and progressed, which pass the
 * playing scene, progress and failures to the view's hooks. The count of clips left out while
 * building is carried into start and added to the problems found during playback.
 */
#include "App/Playback/ScenePlayback.h"

#include "App/Playback/ArrangementCommands.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Analysis/Music/InstrumentGuess.h"

#include <map>

namespace sarnik
{

std::optional<ScenePlayStart> buildScenePlayStart (const ProjectDetails& details, std::int32_t sceneIndex,
                                                   const std::string& tempoText, const std::string& databasePath,
                                                   std::int64_t projectId, const std::vector<TrackSettings>& saved,
                                                   const juce::String& projectUid)
{
    if (sceneIndex < 0 || (std::size_t) sceneIndex >= details.scenes.size())
        return std::nullopt;
    const auto sceneId = details.scenes[(std::size_t) sceneIndex].id;
    ScenePlayStart start;
    start.sceneIndex = sceneIndex;
    start.projectUid = projectUid;
    auto& request = start.request;
    request.tempoText = tempoText;
    request.audioClips = libraryAudioClips (databasePath, projectId, sceneId);
    request.sceneId = sceneId;
    std::map<std::string, const TrackSettings*> byDawId;
    // The first saved row of a DAW id wins, since emplace ignores a later duplicate. The map
    // points into saved, which outlives it.
    for (const auto& row : saved)
        byDawId.emplace (row.trackDawId.toStdString(), &row);
    // Holds positions rather than pointers, because adding a track can move the vector's contents.
    std::map<std::int64_t, std::size_t> trackOf;
    for (const auto& row : details.sceneTrackClips)
    {
        if (row.sceneId != sceneId)
            continue;
        auto found = trackOf.find (row.trackId);
        // The track is added before its clip is judged, so a track whose rows are all samples or
        // missing still has its place, mute state and volume.
        if (found == trackOf.end())
        {
            sarnik::ArrangementTrack track;
            track.name = row.trackName.toStdString();
            // A scene takes the guess from the track's name as if it had been chosen.
            const auto guess = guessTrackRoleFromNames ({}, track.name);
            track.instrument.kind = guess.kind;
            track.instrument.program = guess.program;
            bool muted = row.muted, solo = false;
            float volume = 1.0f;
            if (const auto s = byDawId.find (row.trackDawId); s != byDawId.end())
            {
                const auto& settings = *s->second;
                // A saved value goes over the project's own; one left unset falls back to the
                // project's mute, no solo and full volume.
                muted = settings.muted.value_or (muted);
                solo = settings.solo.value_or (false);
                volume = settings.volume ? (float) *settings.volume : 1.0f;
                const auto kind = settings.instrumentKind.value_or (juce::String());
                // Any other kind, or "program" without a number, keeps the guess made from the
                // track's name.
                if (kind == "drums")
                    track.instrument = { 1, 0, 0, 0 };
                else if (kind == "program" && settings.instrumentProgram)
                    track.instrument = { 2, *settings.instrumentProgram, 0, 0 };
            }
            request.tracks.push_back (std::move (track));
            // These lists grow together: position i means the same track in tracks, trackIds,
            // muted, solo, parents and volumes, and start() relies on that.
            request.trackIds.push_back (row.trackId);
            start.muted.push_back (muted);
            start.solo.push_back (solo);
            start.parents.push_back (-1);
            start.volumes.push_back (volume);
            found = trackOf.emplace (row.trackId, request.tracks.size() - 1).first;
        }
        // Sample clips are not note clips and come in through audioClips, so they are passed over
        // without being counted as unplayable.
        if (row.sampleId != 0 || row.missing)
            continue;
        // Tested before the one-clip rule below, so an unusable row is counted even when its track
        // already has a clip.
        if (row.usedTicks <= 0 || ! row.usedNotes.ok)
        {
            ++start.unplayableClips;
            continue;
        }
        auto& track = request.tracks[found->second];
        // The first usable clip of a track wins; later rows of that track are dropped without
        // being counted.
        if (! track.clips.empty())
            continue;
        sarnik::ArrangementClip clip;
        clip.clipId = row.clipId;
        clip.loopTicks = row.usedTicks;
        clip.name = row.clipName.value_or (std::string());
        clip.time = std::string ("0");
        clip.timeUnit = std::string ("beats");
        clip.enable = row.enableText;
        // Notes and curves are taken from the same source when the expressions were read well;
        // otherwise the plain notes play without curves.
        if (row.usedExpressions && row.usedExpressions->ok)
        {
            clip.notes = row.usedExpressions->items();
            clip.curves = row.usedExpressions->curves;
        }
        else
            clip.notes = row.usedNotes.items();
        track.clips.push_back (std::move (clip));
    }
    return start;
}

ScenePlayback::ScenePlayback (sarnik::AudioSetup& setup, sarnik::PlaybackTarget& target,
                              sarnik::ArrangementPlayback::Post post)
    : arrangement (setup, target, std::move (post))
{
    arrangement.onStateChanged = [this] { stateChanged(); };
    arrangement.onTick = [this] { progressed(); };
}

void ScenePlayback::start (ScenePlayStart s, const juce::String& openProjectUid, PlayFailureReporter pressed)
{
    // A scene prepared for a project that is no longer open is dropped before anything changes, so
    // what is playing now goes on.
    if (openProjectUid != s.projectUid)
        return;
    // The player fails a moment later, on its own thread's answer: keep where it was pressed.
    pressedReporter = std::move (pressed);
    reported = 0;
    unplayable = s.unplayableClips;
    // Set before play(), because stateChanged passes this number to the view.
    playing = s.sceneIndex;
    arrangement.setTrackStates (s.muted, s.parents);
    for (std::size_t i = 0; i < s.solo.size(); ++i)
        arrangement.setTrackSolo ((std::int32_t) i, s.solo[i]);
    arrangement.play (std::move (s.request), 0.0);
    for (std::size_t i = 0; i < s.volumes.size(); ++i)
        arrangement.setTrackVolume ((std::int32_t) i, s.volumes[i]);
}

void ScenePlayback::stop()
{
    arrangement.stop();
    playing = -1;
    if (view.playScene)
        view.playScene (-1);
}

void ScenePlayback::stateChanged()
{
    const auto state = arrangement.state();
    // Idle stands for an ordinary end as well as a failure; only a reason that is not empty tells
    // the failure apart.
    if (state == sarnik::ArrangementPlayback::Idle)
        playing = -1;
    if (view.playScene)
        view.playScene (playing);
    if (state == sarnik::ArrangementPlayback::Idle && arrangement.reason().isNotEmpty())
    {
        if (view.setStatus)
            view.setStatus (juce::translate ("Scene cannot play"));
        juce::Logger::writeToLog ("Scene | not playable | " + arrangement.reason());
        // The pressed control's reporter takes the place of the view's, so one failure is not told
        // in both places.
        if (const auto& report = pressedReporter ? pressedReporter : view.reportFailure)
            report (arrangement.reason());
    }
    else if (state != sarnik::ArrangementPlayback::Idle && view.setStatus)
        view.setStatus ({});
}

void ScenePlayback::progressed()
{
    if (view.setScenePlayback)
        view.setScenePlayback (arrangement.sceneClipProgress());
    const auto counts = arrangement.programmeCounts();
    // The player's counts are running totals, and the clips left out while building are added each
    // time. With 2 unreadable audio clips and 1 unplayable note clip, the status says 3.
    const auto problems = arrangement.unreadableAudioCount() + arrangement.stretchLimitCount() + unplayable
                          + counts.audioSegmentsUnknown + counts.audioTimingUnknown;
    if (problems <= 0)
        return;
    if (view.setStatus)
        view.setStatus (
            problems == 1 ? juce::translate ("1 scene clip could not be played")
                          : interfaceCountedText (juce::translate ("COUNT scene clips could not be played"), problems));
    // Only the increase is logged: a total going from 1 to 3 logs 2, and the same total at the
    // next tick logs nothing.
    if (problems > reported)
    {
        juce::Logger::writeToLog ("Scene | audio clips could not be played | " + juce::String (problems - reported));
        reported = problems;
    }
}

} // namespace sarnik
