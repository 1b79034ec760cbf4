#pragma once

// The import of Adobe Audition sessions (".sesx") and Cool Edit and Audition
// binary sessions (".ses"): parses the session by its extension, converts it,
// finds the file of every source (the relative and absolute paths, the
// session's folder, the user's choices, the sample folders; a candidate must
// be long enough for the clips that use it), completes the audio clips and
// takes the effects over as devices. The session's folder is listed once per
// import. Runs on the scan thread; nothing is shared.

#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** A candidate file is long enough for the clips that play from it: its
    length in seconds reaches neededFrames at the session's rate. Without
    frames needed, or without a session rate above 0 to count them in, any
    file is long enough. */
bool auditionLengthSuffices (const AudioHeader& header, std::int64_t neededFrames, std::int64_t sessionRate);

/** Reads the session into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Audition-Sitzung
    nicht lesbar: " with the parser's text, "Audition-Audio: " or
    "Umgewandeltes Projekt nicht lesbar: "). The index and the choice table may
    be null; the label is the uid the library stored the project under, or empty; the
    context is what the library read shares between its imports, or null. */
void importAuditionSession (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
