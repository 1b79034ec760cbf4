#pragma once

// The import of ACID projects (".acd", and ".acd-zip" archives holding one
// ".acd"): the chunk tree parsed and converted, the audio file of every audio
// clip taken from the archive or looked for beside the project (also in
// another letter case), in the user's choices and in the sample folders, the
// audio clips completed and the plugins taken over as devices. Runs on the
// scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "ACID file not
    readable: ", "ACID audio: ", "Zu viele Noten: ", "Zu viele Clips: " or
    "Umgewandeltes Projekt nicht lesbar: "). The index, the choices and the
    context may be null; the label is the uid the library stored the project
    under, or empty. */
void importAcidProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
