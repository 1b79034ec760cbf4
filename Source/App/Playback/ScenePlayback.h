#pragma once

// The scene preview of the sessions tab, headless: the request of one scene
// from the project details (one note clip per track at 0, looping over its
// used length; the scene's audio clips come through the scene id), the
// user's saved track settings over the project's own, and the state and
// progress texts the session view shows. A view reaches it through hooks.

#include "App/Playback/PlayFailure.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Audio/ArrangementPlayback.h"
#include "Core/Database/UserProjectData.h"

#include <functional>
#include <optional>

namespace sarnik
{

struct ScenePlayStart
{
    sarnik::ArrangementRequest request;
    std::vector<bool> muted, solo;
    std::vector<std::int32_t> parents;
    std::vector<float> volumes;
    std::int32_t sceneIndex = -1;
    std::int32_t unplayableClips = 0;
    juce::String projectUid;
};

/** None for a scene index out of range. */
std::optional<ScenePlayStart> buildScenePlayStart (const ProjectDetails& details, std::int32_t sceneIndex,
                                                   const std::string& tempoText, const std::string& databasePath,
                                                   std::int64_t projectId, const std::vector<TrackSettings>& saved,
                                                   const juce::String& projectUid);

/** What the session view is told. */
struct SceneViewHooks
{
    std::function<void (std::int32_t)> playScene;
    std::function<void (const std::map<std::int64_t, double>&)> setScenePlayback;
    std::function<void (const juce::String&)> setStatus;
    /** A scene that could not start: the reason, at every press, when the start names no
        pressed control. */
    PlayFailureReporter reportFailure;
};

class ScenePlayback
{
public:
    ScenePlayback (sarnik::AudioSetup& setup, sarnik::PlaybackTarget& target,
                   sarnik::ArrangementPlayback::Post post = {});

    SceneViewHooks view;
    sarnik::ArrangementPlayback& playback() { return arrangement; }
    std::int32_t playingScene() const noexcept { return playing; }

    /** Starts the prepared scene when its project is still the open one; a failure of this
        start is told to the pressed control's reporter when one is given. */
    void start (ScenePlayStart start, const juce::String& openProjectUid, PlayFailureReporter pressed = {});
    void stop();
    void stateChanged();
    void progressed();

private:
    sarnik::ArrangementPlayback arrangement;
    std::int32_t playing = -1;
    std::int32_t reported = 0;
    std::int32_t unplayable = 0;
    PlayFailureReporter pressedReporter;
};

} // namespace sarnik
