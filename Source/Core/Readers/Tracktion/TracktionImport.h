#pragma once

// The import of Tracktion and Waveform edits (".tracktionedit", ".trkedit",
// XML text or binary value tree): parses and converts the edit, finds the
// file of every audio clip (the project catalog beside the edit, the file
// and its .wav or .ogg twin, the "Imported" folder, the edit's folder, then
// the user's choices and the sample folders), completes the audio clips and
// takes the plugins over. The edit's folder is listed once per import. Runs on
// the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the edit into the scan result. On failure the result holds a default
    project and the error text ("Datei nicht lesbar: ", "Tracktion file not
    readable: ", "Tracktion audio: " or "Converted project not readable: "). The
    index and the choice table may be null; the label is the uid the library
    stored the project under, or empty; the context is what the library read
    shares between its imports (the edit folder's listing), or null. */
void importTracktionEdit (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
