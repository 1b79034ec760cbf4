#pragma once

// The import of Reason songs (".reason", ".reasonfree", and the older ".rns"
// and demo songs, which are refused as locked): the song parsed from the
// container, converted, checked and read by the common reader, with the
// song's devices, and the headers of the recordings inside the song answered
// from its own table. Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** On failure the result holds a default project and the error text
    ("Datei nicht lesbar: ", "Reason file not readable: ", "Reason cannot be
    converted: " or "Umgewandeltes Projekt nicht lesbar: "). */
void importReasonSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
