#pragma once

// The import of GoatTracker songs (".sng" files that begin with "GTS!" to
// "GTS5") through the retro frame: parse, convert, the parser's finding
// before the converter's, the source format "c64", and the song's name, author
// and copyright as the title, artist and comment.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the song into the result; on failure the default project and a text
    beginning "GoatTracker file could not be read: ". Never throws. */
void importGoatTrackerSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
