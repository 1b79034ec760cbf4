#pragma once

// A MIDI clip of the open project heard through its track's instrument plugin
// instead of the note output. The clip's row shows the status and a moving play
// position. A background check finds the track among the library's users of the
// plugin and the plugin's installed file; then the clip's preview is rendered
// in a child process and played looped. Message thread, except the check.

#include "App/Previews/PreviewPlayback.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

/** Where the clip list shows the preview. */
class ClipPreviewRows
{
public:
    virtual ~ClipPreviewRows() = default;
    /** The row's play position 0..1 and the seconds one pass across the picture takes; none clears it. */
    virtual void setPlayback (std::int64_t clipId, std::optional<double> position, std::optional<double> passLength) = 0;
    virtual void setClipStatus (std::int64_t clipId, const juce::String& text, bool busy) = 0;
    /** What the clip's sound is other than the project's (the plugin's defaults), to stand beside
        the row while it plays and after; empty: nothing. */
    virtual void setClipNote (std::int64_t clipId, const juce::String& text) = 0;
};

class ClipPluginPreview
{
public:
    struct Services
    {
        juce::File dataFolder;
        juce::File databaseFile;
        /** The open project's model; none while no project is shown. */
        std::function<const ProjectDetails*()> details;
        /** The library id of the shown project; none when it is not in the loaded project list. */
        std::function<std::optional<std::int64_t>()> shownProjectId;
        /** A copy of the installed plugins when the scan has run. */
        std::function<std::optional<InstalledPluginList>()> installedPlugins;
        /** Stops the scene playback before a clip plays. */
        std::function<void()> stopScenePlayback;
        /** Stops the sample player and the clip player. */
        std::function<void()> stopPlayers;
        /** Runs the check on the background pool. */
        std::function<void (std::function<void()>)> runInBackground;
    };

    ClipPluginPreview (SamplePlayer& player, ClipPreviewRows& rows, Services services);
    ~ClipPluginPreview();

    /** The clip list's request to hear a clip: toggles off the busy clip, else starts anew. */
    void prepareClipPluginPreview (std::int64_t clipId);
    /** Stops and clears the preview; every other sound that starts calls it. */
    void stopClipPluginPreview();
    /** The clip list's report that the player finished. */
    void previewEnded();

    /** The shown preview, as the Display fields hold it. */
    std::int64_t activeClipId() const { return activeClip; }
    bool isBusy() const { return display.busy; }
    PreviewPlayback& playback() { return *player; }
    /** What the playback reports to; tests drive it directly. */
    PreviewDisplay& previewDisplay() { return display; }

private:
    struct Display : PreviewDisplay
    {
        explicit Display (ClipPreviewRows& clipRows) : rows (clipRows) {}
        void previewStatus (std::int64_t itemKey, const juce::String& text, bool busy) override;
        void previewProgress (std::int64_t itemKey, double fraction) override;
        void previewLength (std::int64_t itemKey, double seconds) override;
        void previewNote (std::int64_t itemKey, const juce::String& text) override;
        void clearRow (const juce::String& text);

        bool busy = false;
        ClipPreviewRows& rows;
        std::int64_t key = 0;
        double firstNoteFraction = 1.0;
        double fractionPerBeat = 0.0;
        double tempo = 120.0;
        double lengthSeconds = 0.0;
    };

    struct Check;
    void checkFailed (std::uint64_t generation, const juce::String& text);
    void checkPassed (std::uint64_t generation, const PreviewProject& project, const PreviewItem& track,
                      const ExportInstrumentChoice& instrument, const juce::File& pluginFile);

    SamplePlayer& samplePlayer;
    Services services;
    Display display;
    std::unique_ptr<PreviewPlayback> player;
    std::uint64_t generation = 0;
    std::int64_t activeClip = 0;
    std::shared_ptr<ClipPluginPreview*> self;
};

} // namespace sarnik
