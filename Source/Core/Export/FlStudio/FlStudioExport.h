#pragma once

// The entry of the FL Studio export: one project's export timeline into an
// FL Studio 25 project file, on the export thread. Works on a private copy
// of the timeline (instrument samples whose files are gone are dropped,
// sample paths point at their published place), fills the built-in templates
// and replaces the target through a hidden file beside it.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct FlExportResult
{
    /** Empty on success; else translated for the user. */
    std::string error;
    std::uint32_t notesWritten = 0;
    std::uint32_t audioClipsWritten = 0;
    std::uint32_t pluginsIncluded = 0;
    std::uint32_t pluginsOmitted = 0;
    /** The timeline's tracks the file holds, on the playlist, as a channel or as a mixer track. */
    std::uint32_t tracksWritten = 0;
    /** The timeline's plugin records written and refused, as ProjectWriteResult keeps them. */
    std::vector<const PluginStateRecord*> pluginsHeld;
    std::vector<const PluginStateRecord*> pluginsRefused;
    /** The 3x Osc channels the writer gave tracks of its own, counted in pluginsIncluded. */
    std::vector<AddedDevice> devicesAdded;
    /** The missing instrument samples first, then the writer's omissions. */
    ExportOmissions omissions;
    std::vector<std::string> notices;
};

/** Writes target (a ".flp" directly inside the temporary export folder);
    finalFolder is that folder's name once published. The counts are filled
    even when the export fails. */
FlExportResult writeFlExport (const ExportTimeline& timeline, const juce::File& target, const juce::File& finalFolder);

/** An absolute path inside the temporary folder moved into the final folder,
    any other absolute path in its normal form; a relative path unchanged. */
std::string rebaseExportPath (const std::string& path, const juce::File& temporaryFolder, const juce::File& finalFolder);

} // namespace sarnik
