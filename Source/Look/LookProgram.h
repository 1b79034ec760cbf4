#pragma once

// The picture program's entry: the command line (plugin, preset or "-", output
// PNG), the crash filter, loading a VST3 or CLAP plugin with its preset, making
// its editor, and the exit codes the main program reads.

#include "Core/Plugins/LookExitCodes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace sarnik
{
/** How long the plugin has to open its editor: well inside the main program's
    limit on the whole run, so that a hung editor is told apart from a hung plugin. */
inline constexpr int lookEditorOpenLimitMs = 8000;

/** The arguments as texts, the program first. */
juce::StringArray commandLineArguments (int argc, const char* const* argv);

/** The jobs' crash filter: a fault or an uncaught exception ends the process with 71. */
void installCrashHandling();

/** The plugin with the preset's state, or none: the preset must be a ".vstpreset"
    of the plugin's class id. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3ForLook (const juce::File& plugin,
                                                            const std::optional<juce::File>& preset);

/** The plugin of the preset's id when given, else the module's first instrument or,
    without one, its first plugin, with the preset's state, or none. */
std::unique_ptr<juce::AudioPluginInstance> loadClapForLook (const juce::File& plugin,
                                                            const std::optional<juce::File>& preset);

/** Runs one picture. Returns 1, 2, 4 or 5 before the picture loop, and ends with 6
    when the editor does not open in time; once the loop has decided, the process
    ends at once with 0, 3, 5 or 7. A run past the program's own limit ends with 8;
    one whose parent ended ends at once, the picture and its temporary deleted. */
int runLookProgram (const juce::StringArray& arguments);
} // namespace sarnik
