#pragma once

// The import of Renoise songs (".xrns"): the song parsed from its zip, the
// conversion into the DAWproject-form document, the check and the common
// reader, the devices and the samples, whose audio headers are read from the
// song's own bytes in memory. Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the song into the scan result. On failure the result holds a default
    project and the error text ("Datei nicht lesbar: ", "Renoise file not
    readable: not a Renoise song file" or "Umgewandeltes Projekt nicht lesbar: ").
    The index, the choices and the context may be null; the label is the uid
    the library stored the project under. */
void importRenoiseSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
