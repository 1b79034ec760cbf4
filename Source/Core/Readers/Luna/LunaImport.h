#pragma once

// The import of LUNA sessions (".luna" package folders): the package's session
// database, read with its "-wal" file for the checksum, its tables converted
// into the DAWproject-form document, the audio files looked up inside the
// package, and the devices and sampler samples taken into the project. Runs
// on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the package into the scan result. On failure the result holds a
    default project and the error: the package probe's problem, "Datei nicht
    lesbar: ", "LUNA database is cut off", "LUNA database not readable: ",
    "LUNA table not readable: ", "LUNA table too large: ", "LUNA cannot be
    converted: " or "Umgewandeltes Projekt nicht lesbar: ". */
void importLunaSession (ScanResult& result, const juce::File& package, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
