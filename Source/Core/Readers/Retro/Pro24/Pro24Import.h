#pragma once

// The import of Steinberg Pro-24 songs (".sng" files that are no GoatTracker
// song) through the retro frame: the header test before the file is loaded,
// the parser, the conversion, the source format "cubase".

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the song into the result; on failure the default project and the error text. Never throws. */
void importPro24Song (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                      const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
