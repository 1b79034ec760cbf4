#pragma once

// The import of Dr. T's KCS songs through the retro frame: ".all" files that
// pass the content test, and every ".cub" file, whose content test sees its
// 8-byte prefix; the source format "kcs".

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** The content test of an ".all" file from its first 1,544 bytes, its size and its last 8 bytes;
    a file that cannot be opened is no KCS song. */
bool isKcsFile (const juce::File& file);

/** Reads the song into the result; on failure the default project and the error text. Never throws. */
void importKcsFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
