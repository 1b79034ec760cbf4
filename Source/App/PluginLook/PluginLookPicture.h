#pragma once

// One picture of a plugin's editor as the track's project saved it: the
// request, where the cached PNG lies, and the run of the picture program that
// makes it on a cache miss. Blocking; runs on a job thread.

#include "App/Previews/PreviewCache.h"
#include "Core/Database/Queries/PreviewProjects.h"
#include "Core/Export/PluginStates/TrackInstrumentState.h"
#include "Core/Plugins/ChildRunner.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace sarnik
{

/** Copied into the job; never shared. */
struct LookRequest
{
    juce::File cacheFolder;
    /** The installed .vst3 or .clap file or bundle; empty when not installed. */
    juce::File pluginFile;
    PreviewProject project;
    PreviewItem item;
};

/** Both empty: the run was cancelled. */
struct LookResult
{
    juce::File pictureFile;
    juce::String error;
    /** What the picture shows other than the project's sound; empty when it shows that. */
    juce::String note;
};

using LookStateReader = std::function<TrackInstrumentState (const PluginSourceFacts&, const PluginTrackReference&,
                                                            const ExportInstrumentChoice&, const std::atomic<bool>&)>;

/** What a picture run starts and how long it waits; the program wires the real ones. */
struct LookRunSettings
{
    juce::File program;
    int timeLimitMs = 15000;
    LookStateReader readState;
};

/** The data folder's "look_cache". */
juce::File lookCacheFolder (const juce::File& dataFolder);

/** "SarnikLook" beside the running executable. */
juce::File lookProgramFile();

/** The cache key of a picture: checksum, workstation id, slot, plugin and its binary. */
CacheKeyParts lookPictureKeyParts (const LookRequest& request);

/** The cache file: hashCacheKey of the parts + ".png" in the cache folder. */
juce::File lookPictureKey (const LookRequest& request);

/** Empty for an Audio Unit, which this system cannot load; else the plugin file. */
juce::String lookPluginArgument (const LookRequest& request);

/** The translated text of a run that gave no picture. */
juce::String lookOutcomeText (const ChildRunResult& run);

/** The cached picture, or a new one made by the picture program; an error text, or
    neither when cancelled. Logs one "Look | " line per child run. */
LookResult makePluginLookPicture (const LookRequest& request, const std::atomic<bool>& cancel,
                                  const LookRunSettings& settings);

} // namespace sarnik
