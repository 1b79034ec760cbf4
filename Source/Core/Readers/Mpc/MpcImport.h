#pragma once

// The import of MPC projects: an ".xpj" beside its "_[ProjectData]" folder, the
// same packed as an ".xpa", each converted, the samples the conversion names
// looked for in the user's sample folders, then the check and the common
// reader. Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "MPC file not
    readable: " or "Umgewandeltes Projekt nicht lesbar: "). The index, the
    choices and the context may be null; the label is the uid the library
    stored the project under. */
void importMpcProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
