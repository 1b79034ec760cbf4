#pragma once

// The import of Cakewalk .wrk files through the retro frame: the header test
// before the file is loaded, the chunk parser, the conversion, the source
// format "sonar" (as Cakewalk Sonar projects).

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the file into the result; on failure the default project and the error text. Never throws. */
void importWrkFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
