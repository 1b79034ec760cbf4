#pragma once

// The import of Mixcraft projects (".mx8", ".mx9", ".mx10"): the block run
// parsed and converted, the file of every audio clip looked for beside the
// project, in the user's choices, at the stored path and in the sample
// folders (a file counts only when its length agrees with the clip's within
// 2 ms), the audio clips completed and the effects taken over as devices.
// Runs on the scan thread; nothing is shared.

#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Mixcraft/MixcraftConversion.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** The file decided on for one audio reference. */
struct MixcraftResolvedAudio
{
    /** Empty when none or more than one file matched. */
    std::string path;
    std::optional<AudioHeader> header;
    bool ambiguous = false;
};

/** The header gives the length within 2 ms of the reference's. */
bool mixcraftLengthMatches (const AudioHeader& header, double lengthMs);

/** Adds to each audio Clip the Warps that stretch its file over its loop,
    with the Audio and File, and the findings of clips without sound; a
    failure text (the references do not fit the document), else empty. */
std::string convertMixcraftAudio (const std::vector<MixcraftAudioRef>& refs,
                                  const std::vector<MixcraftResolvedAudio>& resolved, XmlNode& document,
                                  std::vector<ImportFinding>& findings);

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Mixcraft-Datei
    nicht lesbar: " with the parser's text, "Mixcraft nicht umwandelbar: " or
    "Umgewandeltes Projekt nicht lesbar: "). The index, the choices and the
    context may be null; the label is the uid the library stored the project
    under, or empty. */
void importMixcraftProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
