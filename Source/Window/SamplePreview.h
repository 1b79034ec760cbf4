#pragma once

// The sample player wired to the views: the samples list and the instruments
// page play their samples, a tile or slot of an audio clip plays its sample over
// the clip's part of it, a file of the missing-sample box plays under its own
// key, and the player's state goes to every view that shows samples and to the
// master. Owned by ProjectPlayback, which disconnects the player; message thread only.

#include "App/Playback/ClipSampleCommands.h"
#include "App/ProjectDetail/ProjectDetails.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{
class MasterPreview;
class PlayFailurePlacement;
class ProjectDetailView;

class SamplePreview
{
public:
    /** What the sample player's changes ask of the rest of the playback. */
    struct Hooks
    {
        /** A sample loads or plays: the scene preview stops. */
        std::function<void()> stopScenes;
        /** The player's state after each change and tick. */
        std::function<void (const SamplePreviewState&)> showState;
        /** The player's current key after each change. */
        std::function<void (const juce::String&)> showPlayingKey;
    };

    SamplePreview (ClipSampleCommands& commands, sarnik::SamplePlayer& samples, ProjectDetailView& view,
                   MasterPreview& masters, PlayFailurePlacement& failures, Hooks hooks);

    /** The open project, whose clips' parts of their samples are played. */
    void projectShown (std::shared_ptr<const ProjectDetails> details);

    /** A tile of the arrangement or a scene slot: its clip, or for an audio clip its sample over
        the clip's part of it (sample id 0 for a clip without a sample). */
    void toggleItemPlayback (std::int64_t clipId, std::int64_t sampleId, const PlayFailureReporter& pressed);
    void playItemFrom (std::int64_t clipId, std::int64_t sampleId, double position, const PlayFailureReporter& pressed);
    /** Plays or stops a file on disk under its own key. */
    void toggleFilePlayback (const juce::String& key, const juce::String& path);

    /** The state on the samples list, the timeline, the session and the instruments page. */
    void showOnViews (const SamplePreviewState& state);

private:
    void connectPlayer();
    void connectViews();
    void stateChanged();
    void progressChanged();
    std::optional<SampleRange> samplePartOf (std::int64_t clipId) const;

    ClipSampleCommands& commands;
    sarnik::SamplePlayer& samples;
    ProjectDetailView& view;
    MasterPreview& masters;
    PlayFailurePlacement& failures;
    const Hooks hooks;
    std::shared_ptr<const ProjectDetails> details;
};
} // namespace sarnik
