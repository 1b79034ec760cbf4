#pragma once

// The import of Maschine projects (".mxprj"): the project read and converted,
// the samples its sounds and audio events name looked for beside the project,
// under its root folder and through the sample folders, then the check and the
// common reader. Runs on the scan thread; nothing is shared.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** On failure the result holds a default project and the error text
    ("Datei nicht lesbar: ", "Maschine-Datei nicht lesbar: ", "Maschine project
    without notes and audio" or "Umgewandeltes Projekt nicht lesbar: "). */
void importMaschineProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

namespace maschine
{
/** The path below the project's root folder that a sample path names, or empty. */
std::string relativeSamplePath (const std::string& path);
/** The text after the last "/" or "\". */
std::string pathFileName (const std::string& path);
/** The existing files a sample path may name, each file once. */
std::vector<juce::File> maschineSampleCandidates (const juce::File& projectFile, const std::string& path,
                                                  ScanContext* context);
} // namespace maschine

} // namespace sarnik
