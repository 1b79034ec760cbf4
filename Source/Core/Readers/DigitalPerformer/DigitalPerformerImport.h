#pragma once

// The import of Digital Performer projects (".perf", ".dpdoc", ".dp"): the
// signature test, the parse of either layout, the conversion into the
// DAWproject-form document, the audio files found beside the project, the
// check and the common reader, and the converter's devices. Runs on the scan
// thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Digital
    Performer file not readable: " and the parser's reason, "Digital Performer
    cannot be converted: the project has no readable notes or audio clips" or
    "Converted project not readable: "). The index, the choices and the context
    may be null; the label is the uid the library stored the project under. */
void importDigitalPerformerProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                                    const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
