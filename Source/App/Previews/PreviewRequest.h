#pragma once

// Everything one preview render works from. Built on the message thread, copied
// into the worker job and not changed by the message thread afterwards.

#include "Audio/NotePreviews.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Database/Queries/PreviewProjects.h"
#include "Core/Plugins/NotesFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** The notes a preview renders, in seconds. */
struct PreviewSequence
{
    std::vector<RenderNote> notes;
    /** Length to play once: the end of the last kept note. */
    double onceLength = 0.0;
    /** The notes rounded up to whole bars, or the clip's own loop, at most the window. */
    double loopLength = 0.0;
    /** Notes were cut at the window. */
    bool cut = false;
};

/** The sequence of an eight-bar preview. */
PreviewSequence previewSequenceOf (const EightBarPreview& preview);

struct PreviewRequest
{
    /** `preview_cache` of the data folder. */
    juce::File cacheFolder;
    /** The data folder, whose plugin tables tell an effect from an instrument; none: not asked. */
    juce::File dataFolder;
    /** The installed plugin: a .vst3 or .clap file or bundle folder. */
    juce::File pluginFile;
    /** Empty in default-state mode. */
    PreviewProject project;
    PreviewItem item;
    ExportInstrumentChoice plugin;
    /** The plugin's own default sound (no preset) with the demo phrase at tempo "120". */
    bool defaultState = false;
    /** Folded into a seamless loop; the cache name gets "-loop". */
    bool loop = false;
    PreviewSequence sequence;
    /** The project's tempo as stored. */
    juce::String tempoText { "120" };
};

} // namespace sarnik
