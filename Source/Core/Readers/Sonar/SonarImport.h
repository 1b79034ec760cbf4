#pragma once

// The import of Cakewalk SONAR projects (".cwp"): the block tree parsed and
// converted, the audio file of every audio clip looked for (the project's
// "Audio" folder, the project folder's listing, the user's choices, the sample
// folders; a candidate must fit the clip), the audio clips completed and the
// plugins taken over as devices. Runs on the scan thread; nothing is shared.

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
struct SonarAudioClip;

/** A candidate file fits an audio clip: a usable rate and length, the
    project's rate when it states one, and enough frames for a piece or within
    one frame of the clip's length for a whole clip. */
bool sonarAudioFits (const AudioHeader& header, const SonarAudioClip& clip, std::uint32_t projectRate);

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Sonar file not
    readable: " with the parser's text, "Sonar cannot be converted: ", "Sonar
    audio: " or "Umgewandeltes Projekt nicht lesbar: "). The index, the choices
    and the context may be null; the label is the uid the library stored the
    project under, or empty. */
void importSonarProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                         const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
