/*
 * Plays the open project's arrangement, scenes, clips, samples and master, and stops the other
 * players before the arrangement, a scene or a clip starts. The constructor joins both directions:
 * player callbacks go to the views, partly through hooks that are tested when they run, and view
 * actions go to the players. projectOpened has to deliver the project's data before the
 * arrangement or a scene can start, because their requests are built from the details, tempo and
 * track settings kept here. Starting the arrangement from idle by hand first passes the preview
 * notice. The destructor stops the sound and then detaches the callbacks, which all point back to
 * this object.
 */
#include "Window/ProjectPlayback.h"

#include "App/ProjectDetail/SampleTexts.h"
#include "App/ProjectView/SampleWaveforms.h"
#include "Core/Database/UserProjectData.h"
#include "UI/Views/ProjectDetail/PreviewNotice.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Both functions keep a reference to the library, so it has to outlive whatever holds the returned
// settings.
sarnik::SettingsAccess settingsOf (LibraryPort& library)
{
    return {[&library] (const juce::String& key) { return library.read (key); },
            [&library] (const juce::String& key, const juce::String& value) { library.write (key, value); }};
}
} // namespace

// clips, samples, table and the other short names refer to members of play, so play must be
// constructed before them. That order comes from the declarations in the class and not from this
// list. The hooks and lambdas passed along here only store this and must not be called until
// construction is done.
ProjectPlayback::ProjectPlayback (LibraryPort& port, NativeChoosers& chooserAccess, ProjectDetailView& detailView,
                                  juce::Component& noticeAnchor, std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : library (port), choosers (chooserAccess), view (detailView), anchor (noticeAnchor),
      play (settingsOf (port), std::move (deviceType)), clips (play.clips), samples (play.samples),
      arrangementPlayback (play.arrangement), scenePlayback (play.scenes), table (play.table), commands (play.commands),
      controls (detailView.arrangementView()), failures (noticeAnchor),
      arrangementShown (play.arrangement, controls, detailView.arrangementView(), detailView.masterStrip(), failures,
                        [this] (const juce::String& position, const juce::String& total)
                        {
                            // Tested at each call and not when connecting, so the hook may be set
                            // later or left empty.
                            if (showTimeTexts)
                                showTimeTexts (position, total);
                        }),
      masterPreview (port, chooserAccess, detailView, play, masterHooks()),
      samplePreview (play.commands, play.samples, detailView, masterPreview, failures, sampleHooks()),
      tracks (port, play.arrangement, detailView.arrangementView(), [this] (int kind) { restartForNewInstrument (kind); })
{
    connectClipCommands();
    connectClipPlayer();
    connectArrangementPlayer();
    connectScenePlayer();
    connectTimeline();
    connectClipList();
    connectSessionView();
    connectSampleViews();
}

void ProjectPlayback::connectClipCommands()
{
    commands.stopPreviews = [this] { stopPreviews(); };
    commands.reportPlayFailure = [this] (const juce::String& reason) { failures.report (reason); };
    commands.setPlaybackNotice = [this] (std::int64_t clipId, const sarnik::ClipProgramme& programme, std::int32_t parts)
    {
        // The notice is worded here from the programme and the number of parts, and the hook only
        // gets finished text.
        if (showClipNotice)
            showClipNotice (clipId, clipPlaybackNotes (programme, parts));
    };
}

void ProjectPlayback::connectClipPlayer()
{
    // A clip never plays together with a sample, a master, a scene or the arrangement.
    clips.onWillPlay = [this]
    {
        // stopPreviews covers scenes, the arrangement and the table but not samples, so they are
        // stopped separately.
        samples.stop();
        stopPreviews();
    };
    // Shared by the two callbacks below. It captures only this, so each can hold its own copy.
    // Ticks refresh the display, while a state change also tells onClipPlayerChanged.
    const auto clipShown = [this]
    {
        if (showClipPlayback)
            showClipPlayback (clips.playingItem(), clips.progress(), clips.duration());
    };
    clips.onStateChanged = [this, clipShown]
    {
        clipShown();
        if (onClipPlayerChanged)
            onClipPlayerChanged();
    };
    clips.onTick = clipShown;
}

void ProjectPlayback::connectArrangementPlayer()
{
    arrangementPlayback.onTick = [this] { arrangementShown.positionChanged(); };
    arrangementPlayback.onStateChanged = [this] { arrangementShown.stateChanged(); };
    arrangementPlayback.onAutoInstruments = [this] (const std::vector<sarnik::ArrangementAutoInstrument>& chosen)
    {
        // The index is the lane number, and kind 0 means the automatic choice. With kinds 0, 2, 0
        // the lanes 0 and 2 get new texts and lane 1 is skipped. A lane beyond the end of
        // trackInstruments counts as automatic.
        for (size_t i = 0; i < chosen.size(); ++i)
        {
            // A lane with the user's own choice keeps its label.
            if (i < tracks.trackInstruments().size() && tracks.trackInstruments()[i].kind != 0)
                continue;
            const auto [label, tooltip] = autoInstrumentTexts (chosen[i]);
            if (showLaneTexts)
                showLaneTexts ((int) i, label, tooltip);
        }
    };
    controls.onPlayClicked = [this] { toggleArrangementPlayback(); };
    auto& timeline = view.arrangementView();
    // The view's earlier scroll handler is kept and called second, so following the playhead is
    // already on hold when it runs.
    timeline.onUserScroll = [this, earlier = std::move (timeline.onUserScroll)]
    {
        controls.holdFollow();
        if (earlier)
            earlier();
    };
}

void ProjectPlayback::connectScenePlayer()
{
    // These functions forward to hooks that connectSessionView fills later, so each tests its hook
    // when called.
    scenePlayback.view.playScene = [this] (std::int32_t scene)
    {
        if (showPlayingScene)
            showPlayingScene (scene);
    };
    scenePlayback.view.setScenePlayback = [this] (const std::map<std::int64_t, double>& progress)
    {
        if (showSceneProgress)
            showSceneProgress (progress);
    };
    scenePlayback.view.setStatus = [this] (const juce::String& text)
    {
        if (showSceneStatus)
            showSceneStatus (text);
    };
    scenePlayback.view.reportFailure = [this] (const juce::String& reason) { failures.report (reason); };
}

void ProjectPlayback::connectTimeline()
{
    auto& timeline = view.arrangementView();
    timeline.onPlayClicked = [this] { toggleArrangementPlayback(); };
    timeline.onPlayFrom = [this] (std::int64_t ticks) { playArrangementFromTicks (ticks); };
    // The reporter is made when the press arrives, not when connecting, and travels with the
    // request, so a failure that comes later can still be shown at the place that was pressed.
    timeline.onPlayClip = [this] (std::int64_t clip, std::int64_t sample)
    { toggleItemPlayback (clip, sample, failures.reporterAtPress (view.arrangementView())); };
    timeline.onPlayClipFrom = [this] (std::int64_t clip, std::int64_t sample, double at)
    { playItemFrom (clip, sample, at, failures.reporterAtPress (view.arrangementView())); };
    timeline.onTrackMuteChanged = [this] (int lane, bool muted) { setLaneMuted (lane, muted); };
    timeline.onTrackSoloChanged = [this] (int lane, bool solo) { setLaneSolo (lane, solo); };
    timeline.onTrackVolumeChanged = [this] (int lane, float volume) { setLaneVolumeChanging (lane, volume); };
    timeline.onTrackVolumeCommitted = [this] (int lane) { commitLaneVolume (lane); };
    timeline.onTrackInstrumentChanged = [this] (int lane, InstrumentPicker::Kind kind, int program)
    { chooseArrangementInstrument (lane, (int) kind, program); };
    timeline.onAllTracksAuto = [this] { resetArrangementInstruments(); };
    // Used by the arrangement player's onAutoInstruments callback to label lanes that have no
    // instrument chosen by the user.
    showLaneTexts = [this] (int lane, const juce::String& label, const juce::String& tooltip)
    { view.arrangementView().setLaneTexts (lane, label, tooltip); };
}

void ProjectPlayback::connectClipList()
{
    auto& clipList = view.clipsPage();
    // The button's area is asked for at the press, because it depends on the clip and on where the
    // row is at that moment.
    clipList.onPlayClip = [this] (std::int64_t clip)
    { toggleClipPlayback (clip, failures.reporterBeside (view.clipsPage(), view.clipsPage().playButtonArea (clip))); };
    clipList.onSeek = [this] (std::int64_t clip, double at) { playClip (clip, at, failures.reporterAtPress (view.clipsPage())); };
    showClipNotice = [this] (std::int64_t clip, const juce::String& text) { view.clipsPage().setClipNotice (clip, text); };
}

void ProjectPlayback::connectSessionView()
{
    auto& sessions = view.sessionPage();
    sessions.onPlayClip = [this] (std::int64_t clip, std::int64_t sample)
    { toggleItemPlayback (clip, sample, failures.reporterBeside (view.sessionPage(), view.sessionPage().clipPlayArea (clip))); };
    sessions.onPlayScene = [this] (int scene)
    { toggleScenePlayback (scene, failures.reporterBeside (view.sessionPage(), view.sessionPage().scenePlayButtonArea (scene))); };
    showPlayingScene = [this] (std::int32_t scene) { view.sessionPage().setPlayingScene (scene); };
    showSceneProgress = [this] (const std::map<std::int64_t, double>& at) { view.sessionPage().setScenePlayback (at); };
    showSceneStatus = [this] (const juce::String& text)
    {
        view.sessionPage().sceneNote = text;
        // sceneNote is a plain field, so changing it draws nothing by itself.
        view.sessionPage().repaint();
    };
    // One clip state goes to three pages, so they agree on what plays. Two of them take a value
    // with a flag: no progress becomes {0.0, false}, and half way becomes {0.5, true}. The
    // arrangement view takes the optional as it is.
    showClipPlayback = [this] (std::int64_t clip, std::optional<double> progress, std::optional<double> duration)
    {
        view.clipsPage().setPlayingClip (clip);
        view.clipsPage().setPreviewPosition ({progress.value_or (0.0), progress.has_value()},
                                             {duration.value_or (0.0), duration.has_value()});
        view.arrangementView().setSecondaryPlayback (clip, progress);
        view.sessionPage().setSecondaryPlayback (clip, {progress.value_or (0.0), progress.has_value()});
    };
}

void ProjectPlayback::connectSampleViews()
{
    // sampleHooks sends the preview's state to this hook, and it goes back to samplePreview, which
    // draws it on the views.
    showSamplePreview = [this] (const SamplePreviewState& state) { samplePreview.showOnViews (state); };
}

ProjectPlayback::~ProjectPlayback()
{
    // Comes first, while the callbacks are still attached, so state changes reported during the
    // stop can reach the views.
    stopAll();
    // The players outlive this object's views by a moment: they report to nothing any more.
    arrangementPlayback.onTick = arrangementPlayback.onStateChanged = nullptr;
    arrangementPlayback.onAutoInstruments = nullptr;
    samples.onStateChanged = samples.onTick = nullptr;
    clips.onWillPlay = clips.onStateChanged = clips.onTick = nullptr;
    table.playback.onStateChanged = table.playback.onTick = nullptr;
    table.onPreparationFailed = nullptr;
    // Assigning an empty value clears all of the scene view's functions at once.
    scenePlayback.view = {};
    play.master.stopPreviews = nullptr;
    commands.stopPreviews = nullptr;
}

void ProjectPlayback::projectOpened (const ProjectViewResult& result, const juce::String& file)
{
    if (onProjectChanging)
        onProjectChanging();
    // Opening the project that the table previews carries the preview over to the arrangement tab.
    const bool handedOver = table.heldProject() == result.uid;
    // The position is taken before stopAll below, which would end the table's preview and lose it.
    // An empty result means that there is no position to go on from.
    const auto handedAt = handedOver ? table.handOver (result.uid) : std::nullopt;
    // Reading the same project again does not stop what is playing.
    if (result.uid != uid)
        stopAll();
    uid = result.uid;
    projectFile = file;
    projectId = result.projectId;
    details = result.details;
    tempoText = result.data != nullptr ? result.data->tempo.value_or (std::string()) : std::string();
    tempoVaries = result.data != nullptr && result.data->tempoAutomated;
    tempoChanges = result.tempoChanges;
    tempoRecorded = result.tempoRecorded;
    tempoMap = result.tempoMap;
    // Everything that starts the arrangement or a scene tests this, so a result without details
    // leaves both silent.
    loaded = details != nullptr;
    arrangementShown.projectShown (details, tempoText, tempoVaries, tempoMap);
    samplePreview.projectShown (details);

    auto* reader = library.reader();
    // Without a reader the commands keep the database they had.
    if (reader != nullptr && details != nullptr)
        commands.database = reader;
    masterPreview.projectShown (uid, projectFile, projectId, details, tempoText, tempoVaries);
    tracks.projectOpened (reader, uid, details);

    // A plain pointer, so the details member has to keep the object alive until the next project
    // replaces both.
    commands.details = details.get();
    commands.tempoText = tempoText;
    // Emptied even when the result has no data, so sources of the previous project can't be found
    // under their ids.
    commands.sampleSources.clear();
    if (result.data != nullptr)
    {
        const auto request = SampleWaveforms::requestOf (*result.data);
        for (const auto& entry : request.samples)
        {
            if (entry.leaveOut)
                continue;
            const auto source = SampleWaveforms::sourceOf (request.projectFile, entry);
            // Stored under the source's id, so of two entries with the same id the later one
            // stays.
            commands.sampleSources[source.id] = SampleSource{source.projectFile, source.entryPath, source.plainFile};
        }
    }

    arrangementShown.reset();
    // The strip is emptied before refreshMaster runs, so it does not keep the previous project's
    // master meanwhile.
    masterStrip().setMaster ({});
    masterStrip().setWaveform (result.miniArrangement);
    masterPreview.refreshMaster();
    arrangementShown.refresh();
    // Lets the lanes show their automatic instruments before anything is played.
    prepareArrangementAutoInstruments();
    // Comes last, because the request needs the fields set above. A table preview at 12.5 seconds
    // goes on from 12.5, and one without a position starts at the first sound. The notice is
    // skipped, as this carries on a preview that was already started.
    if (handedOver)
        playArrangementFrom (handedAt.value_or (0.0), !handedAt.has_value());
}

// The counterpart to the end of projectOpened for a project that is shown again without a read,
// where projectOpened does not run.
void ProjectPlayback::takeOverTablePreview (const juce::String& projectUid)
{
    if (!loaded || projectUid != uid || table.heldProject() != projectUid)
        return;
    const auto at = table.handOver (projectUid);
    playArrangementFrom (at.value_or (0.0), !at.has_value());
}

void ProjectPlayback::projectClosed()
{
    if (onProjectChanging)
        onProjectChanging();
    // uid and details stay as they are. This flag alone makes later starts of the arrangement and
    // scenes return early.
    loaded = false;
    failures.dismiss();
}

// The arrangement preview.

void ProjectPlayback::toggleArrangementPlayback()
{
    // Only Idle starts playback. A press in another state stops it, together with scenes and the
    // table's preview.
    if (arrangementPlayback.state() == sarnik::ArrangementPlayback::Idle)
    {
        playArrangementWithNotice (arrangementPlayback.storedPosition(), false);
        return;
    }
    stopScenePlayback();
    arrangementPlayback.stop();
    table.stop();
}

void ProjectPlayback::playArrangementWithNotice (double seconds, bool startAtFirstSound)
{
    // The uid is copied because the notice may be answered after another project has opened. The
    // start asked for the old project is then dropped.
    afterPreviewNotice ([this, seconds, startAtFirstSound, asked = uid]
                        {
                            if (uid == asked)
                                playArrangementFrom (seconds, startAtFirstSound);
                        });
}

void ProjectPlayback::afterPreviewNotice (std::function<void()> action)
{
    if (noticeWasSeen())
    {
        action();
        return;
    }
    // With another modal box open, the action is dropped and not queued, so the user has to press
    // again.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return;
    // The notice can outlive this object. The weak pointer expires with it, and the callback tests
    // that before it touches any member.
    std::weak_ptr<int> living = alive;
    showPreviewNotice (&anchor, [this, living, action = std::move (action)]
                       {
                           if (living.expired())
                               return;
                           markNoticeSeen();
                           action();
                       });
}

MasterPreview::Hooks ProjectPlayback::masterHooks()
{
    // Called while the constructor is still initialising members, so it may only store lambdas and
    // must not use the players itself.
    MasterPreview::Hooks hooks;
    hooks.stopPreviews = [this] { stopPreviews(); };
    // Unlike stopPreviews, this also stops clips and samples but leaves the table's preview alone.
    hooks.stopProjectPlayers = [this]
    {
        stopScenePlayback();
        arrangementPlayback.stop();
        clips.stop();
        samples.stop();
    };
    hooks.afterPreviewNotice = [this] (std::function<void()> action) { afterPreviewNotice (std::move (action)); };
    hooks.toggleArrangement = [this] { toggleArrangementPlayback(); };
    hooks.playArrangementFromTicks = [this] (std::int64_t ticks) { playArrangementFromTicks (ticks); };
    hooks.reportPlayFailure = [this] (const juce::String& reason, juce::Component* pressed) { failures.report (reason, pressed); };
    return hooks;
}

SamplePreview::Hooks ProjectPlayback::sampleHooks()
{
    SamplePreview::Hooks hooks;
    hooks.stopScenes = [this] { stopScenePlayback(); };
    hooks.showState = [this] (const SamplePreviewState& state)
    {
        if (showSamplePreview)
            showSamplePreview (state);
    };
    // ProjectHost sets showPlayingKey only after this object is constructed, so it is tested at
    // each call.
    hooks.showPlayingKey = [this] (const juce::String& key)
    {
        if (showPlayingKey)
            showPlayingKey (key);
    };
    return hooks;
}

std::optional<sarnik::ArrangementRequest> ProjectPlayback::arrangementRequest() const
{
    if (details == nullptr)
        return std::nullopt;
    ArrangementPlayerInput input;
    // Filled from the current fields at each call, so a changed track instrument is included the
    // next time a request is made.
    arrangementPlayerInput (input, *details, tracks.trackInstruments(), tempoText, tempoVaries, tempoChanges, tempoMap.isValid());
    return completeArrangementRequest (std::move (input), library.databaseFile().getFullPathName().toStdString(),
                                       projectId, details->laneTrackIds);
}

void ProjectPlayback::playArrangementFrom (double seconds, bool startAtFirstSound)
{
    if (!loaded)
        return;
    // The other players are stopped before the request is built, so they stay silent even when no
    // request comes out of it.
    table.stop();
    stopScenePlayback();
    clips.stop();
    samples.stop();
    auto request = arrangementRequest();
    if (!request)
        return;
    // When set, the player looks for the first sound itself. Callers that know a position pass
    // false together with their seconds.
    request->startAtFirstSound = startAtFirstSound;
    arrangementPlayback.play (std::move (*request), seconds);
}

// While the arrangement is active this only moves the position, with no new request and no notice.
// From idle it is a normal start and passes the notice.
void ProjectPlayback::playArrangementFromTicks (std::int64_t ticks)
{
    const double seconds = arrangementSecondsAt (ticks);
    if (arrangementPlayback.state() != sarnik::ArrangementPlayback::Idle)
        arrangementPlayback.seek (seconds);
    else
        playArrangementWithNotice (seconds, false);
}

double ProjectPlayback::arrangementSecondsAt (std::int64_t ticks) const
{
    // The qualified name is needed, because this member hides the free function of the same name.
    return sarnik::arrangementSecondsAt (ticks, tempoText, tempoMap);
}

// Clips and samples are left out on purpose of use: clips.onWillPlay calls this for the clip that
// is about to start.
void ProjectPlayback::stopPreviews()
{
    stopScenePlayback();
    arrangementPlayback.stop();
    table.stop();
}

bool ProjectPlayback::isPreviewPlaying() const
{
    // Tests the same three sources that stopPreviews stops. Scene indices start at 0, so a
    // negative one means that no scene plays. For the table, holding a project is enough.
    return scenePlayback.playingScene() >= 0 || arrangementPlayback.state() != sarnik::ArrangementPlayback::Idle
           || table.heldProject().isNotEmpty();
}

// Scenes.

void ProjectPlayback::toggleScenePlayback (std::int32_t sceneIndex, PlayFailureReporter pressed)
{
    if (!loaded || details == nullptr)
        return;
    // With scene 2 playing, pressing 2 stops it, while pressing 3 goes on below and starts 3 in
    // its place.
    if (scenePlayback.playingScene() == sceneIndex)
    {
        stopScenePlayback();
        return;
    }
    arrangementPlayback.stop();
    table.stop();
    clips.stop();
    samples.stop();
    auto start = buildScenePlayStart (*details, sceneIndex, tempoText, library.databaseFile().getFullPathName().toStdString(),
                                      projectId, tracks.sceneTracks(), uid);
    // Without a start nothing plays, though the other players have been stopped by then. The
    // reporter moves along, so a later failure appears beside the pressed button.
    if (start)
        scenePlayback.start (std::move (*start), uid, std::move (pressed));
}

void ProjectPlayback::stopScenePlayback()
{
    // Either sign is enough, a chosen scene or a player that is not idle. With neither, stop is
    // not called, so other methods can call this at any time.
    if (scenePlayback.playingScene() >= 0 || scenePlayback.playback().state() != sarnik::ArrangementPlayback::Idle)
        scenePlayback.stop();
}

bool ProjectPlayback::noticeWasSeen()
{
    // The setting is written by the writer a moment later: remember it here meanwhile.
    noticeSeen = noticeSeen || library.read (noticeSeenKey) == "1";
    // Once true it stays true, and the library is not read again.
    return noticeSeen;
}

void ProjectPlayback::markNoticeSeen()
{
    // Set before the write, so a second start right after the answer does not show the notice
    // again.
    noticeSeen = true;
    library.write (noticeSeenKey, "1");
}

void ProjectPlayback::tabChanged()
{
    if (onProjectChanging)
        onProjectChanging();
    // The note points at a control of the page that went.
    failures.dismiss();
    // The samples player can also hold the project's master, under this key. Such a master plays
    // on, or goes on loading, across tabs, while other samples stop.
    const auto own = MasterPlayback::keyOf (uid);
    if (samples.loadedKey() != own && samples.loadingKey() != own)
        samples.stop();
    clips.stop();
    // An arrangement preview survives the tab change only while the master strip shows it and no
    // scene player is active. In the other cases scenes, the arrangement and the table's preview
    // all stop.
    if (scenePlayback.playback().state() != sarnik::ArrangementPlayback::Idle
        || masterStrip().state() != MasterState::arrangementPreview)
        stopPreviews();
}

void ProjectPlayback::setClipVoicing (int mode, int program)
{
    // Mode 1 is drums, 2 the chosen program, and other values fall back to automatic, matching the
    // numbers sent by the sound picker in ProjectHost.
    commands.pickerMode = mode == 1 ? ClipPickerMode::drums : mode == 2 ? ClipPickerMode::chosen : ClipPickerMode::automatic;
    // Kept within the 128 General MIDI programs: 130 becomes 127 and -1 becomes 0.
    commands.pickerProgram = std::clamp (program, 0, 127);
    // Follows both assignments, so the restart uses the new mode and program together.
    commands.restartClipPlayback();
}

void ProjectPlayback::stopAll()
{
    play.stopAll();
}

// The per-track settings.

void ProjectPlayback::restartForNewInstrument (int kind)
{
    // A playing preview is heard with the new instrument at once.
    if (arrangementPlayback.state() != sarnik::ArrangementPlayback::Idle)
        playArrangementFrom (arrangementPlayback.position(), false);
    else if (kind == 0)
        prepareArrangementAutoInstruments();
}

// Only prepares and does not play. The outcome comes back through onAutoInstruments, which labels
// the lanes. It runs after a project opens and when a track returns to the automatic choice while
// the arrangement is idle.
void ProjectPlayback::prepareArrangementAutoInstruments()
{
    if (!loaded)
        return;
    if (auto request = arrangementRequest())
        arrangementPlayback.prepareAutoInstruments (std::move (*request));
}

} // namespace sarnik
