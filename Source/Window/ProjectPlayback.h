#pragma once

// Everything the window plays, wired to the views: the audio setup and the
// players, the arrangement preview of the open project with its play button,
// the scene preview and the clip commands. Its parts: the arrangement's state on
// the views in ArrangementStatus, the samples in SamplePreview, the notes of a
// failed play in PlayFailurePlacement, the per-track settings in
// ArrangementTracks, the master files and the table preview in MasterPreview.
// Owned by the main content; message thread only. Only one thing plays at a time.

#include "App/Content/Library/LibraryPort.h"
#include "App/Content/Library/ProjectRows.h"
#include "App/Playback/ArrangementCommands.h"
#include "App/Playback/Players.h"
#include "App/Playback/TrackPreviewSettings.h"
#include "App/ProjectView/ProjectViewLoad.h"
#include "App/Shell/PlatformShell.h"
#include "UI/Views/ProjectDetail/ArrangementPreviewControls.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"
#include "Window/ArrangementStatus.h"
#include "Window/ArrangementTracks.h"
#include "Window/MasterPreview.h"
#include "Window/PlayFailurePlacement.h"
#include "Window/SamplePreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sarnik
{
class ProjectDetailView;

class ProjectPlayback
{
public:
    /** With a device type, only that type plays (an offline device); without one the system's. */
    ProjectPlayback (LibraryPort& library, NativeChoosers& choosers, ProjectDetailView& view, juce::Component& anchor,
                     std::unique_ptr<juce::AudioIODeviceType> deviceType = nullptr);
    ~ProjectPlayback();

    /** A project's detail data arrived in the view: stops what plays of another
        project, reads its track settings and looks for its master. */
    void projectOpened (const ProjectViewResult& result, const juce::String& projectFile);
    /** The view shows no loaded project any more. */
    void projectClosed();
    /** The shown project is opened again from the table: its table preview carries on here. */
    void takeOverTablePreview (const juce::String& projectUid);

    // The arrangement preview.
    void toggleArrangementPlayback();
    void playArrangementWithNotice (double seconds, bool startAtFirstSound);
    void playArrangementFrom (double seconds, bool startAtFirstSound);
    /** A press on the timeline: seeks a running preview, else starts one there. */
    void playArrangementFromTicks (std::int64_t ticks);
    void stopPreviews();
    bool isPreviewPlaying() const;
    double arrangementSecondsAt (std::int64_t ticks) const;

    // Scenes, clips, samples and the master.
    // Each takes where it was pressed: a failure to play is told there.
    void toggleScenePlayback (std::int32_t sceneIndex, PlayFailureReporter pressed = {});
    void stopScenePlayback();
    void toggleClipPlayback (std::int64_t clipId, const PlayFailureReporter& pressed = {})
    {
        commands.toggleClipPlayback (clipId, pressed);
    }
    void playClip (std::int64_t clipId, double startFraction, const PlayFailureReporter& pressed = {})
    {
        commands.playClip (clipId, startFraction, pressed);
    }
    void toggleSamplePlayback (const juce::String& key, const PlayFailureReporter& pressed = {})
    {
        commands.toggleSamplePlayback (key, {}, pressed);
    }
    void playSampleRange (const juce::String& key, double position, const PlayFailureReporter& pressed = {})
    {
        commands.playSampleRange (key, position, {}, pressed);
    }
    /** Plays or stops a file on disk under its own key (a candidate of the missing-sample box). */
    void toggleFilePlayback (const juce::String& key, const juce::String& path)
    {
        samplePreview.toggleFilePlayback (key, path);
    }
    /** The sample player's current key after each change: the locate box marks its candidate. */
    std::function<void (const juce::String&)> showPlayingKey;
    /** A tile of the arrangement or a scene slot: its clip, or for an audio clip its sample over
        the clip's part of it (sample id 0 for a clip without a sample). */
    void toggleItemPlayback (std::int64_t clipId, std::int64_t sampleId, const PlayFailureReporter& pressed = {})
    {
        samplePreview.toggleItemPlayback (clipId, sampleId, pressed);
    }
    void playItemFrom (std::int64_t clipId, std::int64_t sampleId, double position, const PlayFailureReporter& pressed = {})
    {
        samplePreview.playItemFrom (clipId, sampleId, position, pressed);
    }
    /** The project view switched tabs: clips and other samples stop; the master keeps playing,
        and so does the arrangement standing in for a missing master unless a scene plays. A note
        of a failed play goes with the page it pointed into. */
    void tabChanged();
    /** The sound picker of the header: 0 automatic, 1 drums, 2 the program. */
    void setClipVoicing (int mode, int program);
    /** Stops every player: before the window goes. */
    void stopAll();

    // The per-track settings of the arrangement preview, stored per project and track.
    void setLaneMuted (int lane, bool muted) { tracks.setLaneMuted (lane, muted); }
    void setLaneSolo (int lane, bool solo) { tracks.setLaneSolo (lane, solo); }
    void setLaneVolumeChanging (int lane, float volume) { tracks.setLaneVolumeChanging (lane, volume); }
    void commitLaneVolume (int lane) { tracks.commitLaneVolume (lane); }
    void chooseArrangementInstrument (int lane, int kind, int program) { tracks.chooseArrangementInstrument (lane, kind, program); }
    void resetArrangementInstruments() { tracks.resetArrangementInstruments(); }
    void prepareArrangementAutoInstruments();
    const std::vector<LaneValues>& laneValues() const { return tracks.laneValues(); }
    const std::vector<LaneInstrument>& trackInstruments() const { return tracks.trackInstruments(); }
    /** The label and tooltip of a lane's automatic instrument, as the preparation chose it. */
    std::function<void (int lane, const juce::String& label, const juce::String& tooltip)> showLaneTexts;

    /** The time texts of the arrangement header: the position and the total. */
    std::function<void (const juce::String& position, const juce::String& total)> showTimeTexts;
    /** The play state of the samples; the views that show samples listen here. */
    std::function<void (const SamplePreviewState&)> showSamplePreview;
    /** The clip that plays (0 none) with its position and length in seconds, after every change and tick. */
    /** The clip player started or stopped (the test chord included). */
    std::function<void()> onClipPlayerChanged;
    std::function<void (std::int64_t clipId, std::optional<double> progress, std::optional<double> duration)>
        showClipPlayback;
    /** The notice of a clip that plays: the notes that cannot sound as stored; empty removes it. */
    std::function<void (std::int64_t clipId, const juce::String& text)> showClipNotice;
    /** The scene that plays (-1 none); the play fractions of its clips by clip id; its status line. */
    std::function<void (std::int32_t)> showPlayingScene;
    std::function<void (const std::map<std::int64_t, double>&)> showSceneProgress;
    std::function<void (const juce::String&)> showSceneStatus;

    /** The note of a failed play, where the tests look for it. */
    PlayFailureNote& playFailureNote() { return failures.note(); }

    Players& players() { return play; }
    /** The open project's model and library id; none and 0 while no project is shown. */
    const ProjectDetails* shownDetails() const { return details.get(); }
    std::int64_t shownProjectId() const { return loaded ? projectId : 0; }
    /** A project is opened or closed, or the view's tab changes: the clip heard through its plugin stops. */
    std::function<void()> onProjectChanging;
    ArrangementPreviewControls& arrangementControls() { return controls; }
    /** The master files and the table's preview. */
    MasterPreview& masters() { return masterPreview; }
    MasterStrip& masterStrip() { return masterPreview.masterStrip(); }
    juce::String arrangementStatus() const { return arrangementShown.text(); }

    static constexpr const char* noticeSeenKey = "arrangementNoticeSeen";

private:
    MasterPreview::Hooks masterHooks();
    SamplePreview::Hooks sampleHooks();
    /** Runs the action at once when the preview notice was seen, else after the user has seen it. */
    void afterPreviewNotice (std::function<void()> action);
    void connectClipCommands();
    void connectClipPlayer();
    void connectArrangementPlayer();
    void connectScenePlayer();
    void connectTimeline();
    void connectClipList();
    void connectSessionView();
    void connectSampleViews();
    bool noticeWasSeen();
    void markNoticeSeen();
    std::optional<sarnik::ArrangementRequest> arrangementRequest() const;
    void restartForNewInstrument (int kind);

    LibraryPort& library;
    NativeChoosers& choosers;
    ProjectDetailView& view;
    juce::Component& anchor;
    Players play;
    sarnik::ClipPlayer& clips;
    sarnik::SamplePlayer& samples;
    sarnik::ArrangementPlayback& arrangementPlayback;
    ScenePlayback& scenePlayback;
    TablePreview& table;
    ClipSampleCommands& commands;
    ArrangementPreviewControls controls;
    PlayFailurePlacement failures;
    ArrangementStatus arrangementShown;
    MasterPreview masterPreview;
    SamplePreview samplePreview;
    ArrangementTracks tracks;

    // The open project.
    bool loaded = false;
    juce::String uid;
    juce::String projectFile;
    std::int64_t projectId = 0;
    std::shared_ptr<const ProjectDetails> details;
    std::string tempoText;
    bool tempoVaries = false;
    std::vector<TempoChangeRow> tempoChanges;
    bool tempoRecorded = false;
    TempoMap tempoMap;
    bool noticeSeen = false;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};

} // namespace sarnik
