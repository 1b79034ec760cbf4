#pragma once

// The import of old Cubase song (".all") and arrangement (".arr") files
// through the import pipeline.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the song into the scan result. On failure the result holds a
    default project and one error text ("Datei nicht lesbar: ", "Datei zu
    gross: ", "Cubase-Songdatei nicht lesbar: " or "Umgewandeltes Projekt
    nicht lesbar: "). The index and the choices are not used: these files name
    no samples. */
void importCubaseSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
