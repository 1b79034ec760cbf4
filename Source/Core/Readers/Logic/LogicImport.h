#pragma once

// The import of Logic Pro and GarageBand packages (".logicx", ".band"): the
// package's project data chosen by its probe, read as a song, converted,
// checked and read by the common reader, with the song's plugin devices; the
// audio of its regions looked for in the package's "Media/Audio Files", then
// by the resolver. Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** On failure the result holds a default project and the error text
    ("Logic-Datei nicht lesbar: " or "GarageBand-Datei nicht lesbar: " and the
    reason, or the pipeline's own texts). */
void importLogicProject (ScanResult& result, const juce::File& package, SampleFolderIndex* index,
                         const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
