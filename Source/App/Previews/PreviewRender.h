#pragma once

// Renders through a plugin in a child process of this program: the preview of a
// track (cached in `preview_cache`) and a whole track into a chosen file, and the
// two WAV operations on their results. The main process never loads a plugin.

#include "App/Previews/PreviewRequest.h"
#include "Core/Plugins/ChildRunner.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace sarnik
{

struct PreviewRenderResult
{
    /** Empty on success and on cancellation. */
    juce::String error;
    /** The preview's key with "-loop" when it loops; empty for a whole track. */
    std::string cacheKey;
    /** The cache file, or the file written for a whole track. */
    juce::File file;
    /** The preview file existed before the call. */
    bool cacheHit = false;
    /** Whole track: the sequence's cut flag. */
    bool cut = false;
    /** What the sound is other than the project's: the plugin's default state for a track that
        kept none. Empty otherwise. */
    juce::String note;
};

inline constexpr int previewTimeLimitMs = 45000;
inline constexpr juce::int64 minimumFreeBytes = 524288000;

/** The program the renders start: the running executable unless set otherwise
    (tests start their job child). An empty file restores the default. */
void setRenderProgram (const juce::File& program);
juce::File renderProgram();

/** The preview child's time limit; 0 or less restores 45 s. */
void setPreviewTimeLimit (int milliseconds);
int previewTimeLimit();

/** Renders the preview unless its cache file exists; `starting` runs once just
    before the child starts. Runs on a worker thread. */
PreviewRenderResult renderPreviewInChild (const PreviewRequest& request, const std::atomic<bool>& cancel,
                                          const std::function<void()>& starting);

/** Renders the request's notes for at most `seconds` into the target; beside a
    target that cannot be replaced, into its next free sibling. */
PreviewRenderResult renderWholeTrackInChild (const PreviewRequest& request, const juce::File& target,
                                             const std::atomic<bool>& cancel,
                                             const std::function<void (std::optional<double>)>& progress,
                                             double seconds);

/** The child's command line, the program first. The length and the progress file
    follow only when a progress file is given. */
juce::StringArray renderModeArguments (const PreviewRequest& request, const juce::File& program,
                                       const juce::File& preset, const juce::File& notes, const juce::File& output,
                                       const juce::File& progress, double seconds);

/** ".plist" for "au", ".clap-preset" for "clap", else ".vstpreset". */
juce::String presetFileExtension (const ExportInstrumentChoice& plugin);

/** The message for a render that ended neither done nor cancelled: what the child's
    outcome and exit code say happened. */
juce::String renderOutcomeMessage (const ChildRunResult& run);

/** What a plugin whose child wrote without end is told by: that it was ended for it, and
    the first words it wrote when they can be read. */
juce::String endlessOutputMessage (const ChildRunResult& run);

/** The peak of the first two channels in dB; -120 for silence; none when unreadable. */
std::optional<double> wavPeakLevel (const juce::File& wav);

/** Rewrites the WAV as a loop of the given length: what sounds past the end is
    added onto the start; the loop is scaled down when that passes full scale. */
bool foldPreviewLoop (const juce::File& wav, double loopSeconds);

} // namespace sarnik
