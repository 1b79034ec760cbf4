#pragma once

// The import of C64 Sidplayer songs (".mus") through the retro frame: Finale
// notation files refused, the voices played strictly (leniently when that
// gives no note), the .str sidecar of the same name found and its voices
// joined as voices 4 to 6 when they fit, and the source facts over both
// files: the checksum of the .mus bytes, a byte 0xFF and the .str bytes, the
// later time and the summed size.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the song into the result; on failure the default project and the
    error text. Never throws. */
void importSidplayerFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
