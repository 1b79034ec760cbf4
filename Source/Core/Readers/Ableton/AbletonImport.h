#pragma once

// The import of Ableton Live sets (".als"): reads the file, has it loaded and
// converted into the DAWproject-form document, finds the samples the set names
// (its own paths first, then the user's choices and the sample folders), adds
// the audio of the found ones to the document, has that checked and read into
// the project model, and completes the model with what only the set tells (the
// key, the devices, the sample checks, the instrument and missing samples, the
// converter's findings). Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;

/** Reads the set into the scan result. On failure the result holds a default
    project and the error text ("Datei nicht lesbar: ", the loader's text,
    "Ableton nicht umwandelbar: " or "Umgewandeltes Projekt nicht lesbar: ").
    The index, the choice table and the context may be null; the label is the
    uid the library stored the project under, or empty. The sets of one folder
    share its listing through the context. */
void importAbletonSet (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
