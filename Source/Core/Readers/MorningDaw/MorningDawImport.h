#pragma once

// The import of MorningDAW projects (".mdproject") through the import
// pipeline: the JSON file is read and one song converted, the audio files
// the clips play are looked for at the places a moved project may hold them,
// and the files whose headers read go into the document before it is
// checked. The devices and the song's texts complete the model.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/MorningDaw/MorningDawConversion.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and one error text ("Datei nicht lesbar: ", "Datei zu
    gross: ", "MorningDAW file not readable: ", "MorningDAW cannot be
    converted: " or "Converted project not readable: "). The index and the
    choices are not used: MorningDAW files are found beside their project. */
void importMorningDawProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                              const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The first candidate whose file's header reads, or an empty path. */
MorningDawAudioFile resolveMorningDawAudio (const MorningDawAudioRef& reference, const std::string& projectFolder);

/** The reference itself (slashes for backslashes) when absolute, else beside
    the project; then its last folder and file name beside the project. */
std::vector<std::string> morningDawAudioCandidates (const MorningDawAudioRef& reference, const std::string& projectFolder);

/** The last folder's name and the file name of a "/" path. */
std::optional<std::pair<std::string, std::string>> lastFolderAndName (const std::string& path);

std::string toForwardSlashes (std::string text);

} // namespace sarnik
