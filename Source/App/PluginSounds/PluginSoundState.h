#pragma once

// The sounds of the plugin sheet: every track that plays the shown plugin can
// be rendered through it in a child process into a WAV file of the `sounds`
// folder and dragged out. At most one render is current; a cancelled one runs
// on until its thread sees the flag, and a request for its track waits for
// that end. Rendered files are kept per track and plugin until the program
// ends. Everything here runs on the message thread except the job bodies,
// which reach the state only through posted messages.

#include "App/PluginSounds/PluginSoundList.h"
#include "App/Previews/PreviewRender.h"
#include "App/Previews/PreviewWarmup.h"
#include "Core/Database/Queries/PreviewProjects.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The finishing step of a drag (file, error text, source, failure title): shows the error or starts
    dragging the file from the source; returns the file. */
using DragFinisher =
    std::function<juce::File (const juce::File&, const juce::String&, DragSourceHandle, const juce::String&)>;

/** The child render of a whole track; tests put a stub. */
using WholeTrackRenderer =
    std::function<PreviewRenderResult (const PreviewRequest&, const juce::File& target, const std::atomic<bool>& cancel,
                                       const std::function<void (std::optional<double>)>& progress, double seconds)>;

/** The longest whole-track render handed to the child, in seconds. */
inline constexpr double wholeTrackLengthLimit = 600.0;

/** The render file of a track in the folder: "INSTRUMENT - TRACK (PROJECT) - TRACKID.wav", made safe and
    cut to 255 bytes. The track id keeps tracks of equal names apart, so a drag never hands over another
    track's sound. */
juce::File wholeTrackTargetFile (const juce::File& soundsFolder, const std::string& instrumentName,
                                 const std::string& trackName, const std::string& projectName, std::int64_t trackId);

class PluginWholeTrackJob;

class PluginSoundState
{
public:
    struct Services
    {
        /** The data folder; renders go into its `sounds` folder. */
        juce::File dataFolder;
        juce::File databaseFile;
        /** The installed plugins when the scan has run; asked at each render. */
        std::function<const std::optional<InstalledPluginList>*()> installedPlugins;
        DragFinisher finishDrag;
    };

    PluginSoundState (PluginSoundList& list, Services services);
    /** Cancels the current render; running jobs end by themselves and post to nobody. */
    ~PluginSoundState();

    PluginSoundState (const PluginSoundState&) = delete;
    PluginSoundState& operator= (const PluginSoundState&) = delete;

    /** The row's render-or-drag request; every outcome shows on the row, in a dialog or as a drag. */
    void renderWholeTrackThroughPlugin (std::int64_t projectId, std::int64_t trackId, DragSourceHandle source);
    /** Sets the current render's flag and puts its row back to idle; its thread is not waited for. */
    void cancelWholeTrackRender();

    /** Stops the sheet's preview when there is one. */
    void stopPreview();
    /** Stops a warm-up render and starts the wait for idleness again. */
    void noteActivity();

    /** The sheet's preview player and its warm-up; made when the sheet's events are wired. The
        warm-up goes first, since it may stop the player. */
    std::unique_ptr<PreviewPlayback> sheetPreview;
    std::unique_ptr<PreviewWarmup> warmup;

    /** The projects and tracks that play the shown plugin. */
    std::vector<PreviewProject> projects;
    /** Raised whenever the projects are filled anew. */
    std::int32_t generation = 0;

    std::int64_t renderingTrackId() const { return renderingTrack; }
    std::int64_t pendingTrackId() const { return pendingTrack; }
    void clearPendingTrack() { pendingTrack = 0; }
    bool isTrackInRender (std::int64_t trackId) const { return tracksInRender.count (trackId) != 0; }
    /** The rendered file of the track and plugin; empty when none or it is gone. */
    juce::File renderedFile (std::int64_t trackId, const std::string& pluginId) const;
    juce::File soundsFolder() const { return services.dataFolder.getChildFile ("sounds"); }

    /** Replaces the child render (tests); an empty function restores it. */
    void setRenderer (WholeTrackRenderer renderer);
    /** Job threads of every state that have not been let go yet. */
    static int liveJobs();

    struct Reach;

private:
    friend struct Reach;
    void renderFailed (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId,
                       const juce::String& text);
    void renderProgressed (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId, double progress);
    void renderDone (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId,
                     const std::string& pluginId, const PreviewRenderResult& result);
    void jobEnded (std::int64_t projectId, std::int64_t trackId);
    bool isCurrent (const std::shared_ptr<std::atomic<bool>>& cancel) const;
    void showStatus (std::int64_t trackId, const juce::String& text);

    PluginSoundList& list;
    Services services;
    WholeTrackRenderer renderer;
    std::shared_ptr<std::atomic<bool>> renderCancel;
    std::shared_ptr<PluginWholeTrackJob> renderJob;
    std::int64_t renderingTrack = 0;
    std::int64_t pendingTrack = 0;
    std::set<std::int64_t> tracksInRender;
    std::map<std::pair<std::int64_t, std::string>, juce::File> renderedFiles;
    /** Posted messages reach the state through this; it goes with the state. */
    std::shared_ptr<PluginSoundState*> self;
};

} // namespace sarnik
