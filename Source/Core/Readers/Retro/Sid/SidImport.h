#pragma once

// The import of PSID and RSID tunes (".sid") through the retro frame: the
// header, every tune played and transcribed on the simplified C64, the
// conversion, the source format "c64", and the title, artist and release
// text of the header on the project.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Retro/Sid/SidPlayback.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the tune file into the result; on failure the default project and a
    text beginning "SID file could not be read: ". Never throws. */
void importSidFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                    const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The same within a smaller cycle budget for the whole file. */
void importSidFile (ScanResult& result, const juce::File& file, std::uint64_t cycleBudget,
                    ScanContext* context = nullptr);

} // namespace sarnik
