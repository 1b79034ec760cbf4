#pragma once

// Plays what a track sounds like through a plugin: a few bars of its notes are
// rendered in a child process, cached and handed to the program's sample
// player. Each owner (plugin sheet, clip plugin preview, export sound picker)
// holds one, with its own key prefix and loop flag. Every call is made on the
// message thread; a render runs on a job thread of its own and reports back
// only through posted messages, which are dropped once a newer play or stop
// has raised the generation or the owner has gone.

#include "App/Previews/PreviewDisplay.h"
#include "App/Previews/PreviewRender.h"
#include "App/Previews/PreviewRequest.h"
#include "Audio/SamplePlayer.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{

inline const juce::String pluginSheetPreviewPrefix { "plugin-sheet-preview:" };
inline const juce::String clipPluginPreviewPrefix { "clip-plugin-preview:" };
inline const juce::String exportSoundPreviewPrefix { "export-sound-preview:" };

/** The fixed phrase of 44 notes over 8 bars of 4/4 (times in beats) that a
    preview without notes of its own plays. */
std::vector<TextNote> demoPreviewPhrase();

class PreviewPlayback
{
public:
    using Renderer = std::function<PreviewRenderResult (const PreviewRequest&, const std::atomic<bool>& cancel,
                                                        const std::function<void()>& starting)>;

    PreviewPlayback (SamplePlayer& player, const juce::File& dataFolder, const juce::String& keyPrefix, bool loops);
    /** Cancels a running job without waiting for it; its messages are then ignored. */
    ~PreviewPlayback();

    PreviewPlayback (const PreviewPlayback&) = delete;
    PreviewPlayback& operator= (const PreviewPlayback&) = delete;

    /** Audible: shown and played; otherwise prepared silently into the cache. */
    void play (const juce::File& databaseFile, const PreviewProject& project, const PreviewItem& item,
               const ExportInstrumentChoice& plugin, const juce::File& pluginFile, PreviewDisplay* display,
               bool defaultState, bool audible);
    /** The plugin's own sound with the demo phrase (item -1, no project). */
    void playDemo (const ExportInstrumentChoice& plugin, const juce::File& pluginFile, PreviewDisplay* display,
                   bool audible);
    /** Stops this owner's preview; other sounds of the player keep playing. */
    void stop();
    /** Fraction of the preview's length; true when applied at once, else kept for the tick. */
    bool seek (std::int64_t itemKey, double fraction);
    /** The view's periodic tick: progress, end, failure and a pending seek. */
    void onPlayerFinished (PreviewDisplay* display);

    bool isBusy() const;
    /** The file last played or prepared for the item, when it still exists. */
    juce::File cachedPreviewFile (std::int64_t itemKey) const;
    void forgetCachedFiles();

    /** Set by the warm-up around its prepare call: that job stays silent for good. */
    void setWarmup (bool flag) { warmup = flag; }
    const juce::File& cacheFolder() const;
    int jobsStarted() const { return started; }
    /** Job threads of every owner that have not been let go yet. */
    static int liveJobs();

    /** Replaces the child render (tests); an empty function restores it. */
    void setRenderer (Renderer renderer);

    struct Shared;
    class Job;

private:
    SamplePlayer& player;
    std::shared_ptr<Shared> shared;
    std::weak_ptr<Job> lastJob;
    int started = 0;
    std::int64_t currentItem = 0;
    std::int64_t generation = 0;
    bool pendingSeek = false;
    std::int64_t pendingSeekItem = 0;
    double pendingSeekFraction = 0.0;
    bool warmup = false;
};

} // namespace sarnik
