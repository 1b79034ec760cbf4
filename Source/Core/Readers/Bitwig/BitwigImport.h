#pragma once

// The import of Bitwig Studio projects (".bwproject") through the import
// pipeline: the object stream is read (a stream that ends before or after the
// header's end offset is refused), converted into the DAWproject-form
// document, the samples the conversion missed are looked for in the folder
// "samples" beside the project and through the file resolver, and when any is
// found the project is converted a second time. The devices, the instrument
// samples (also those inside collection files, whose headers are read from
// the archive) and the sample headers complete the model.
//
// The folders of installed Bitwig packages come from Bitwig's own preferences
// in the user's application-data folder, read once per process; the root of
// that folder can be given instead, as the tests do.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and one error text ("Datei nicht lesbar: ", "Datei zu
    gross: ", "Bitwig-Datei nicht lesbar: ", "Bitwig-Datei nur teilweise
    gelesen: ", "Bitwig nicht umwandelbar: " or "Umgewandeltes Projekt nicht
    lesbar: "). The index, the choices and the context may be null. */
void importBitwigProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The same with the package folders given instead of this computer's. */
void importBitwigProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label,
                          const std::vector<std::string>& packageRoots, ScanContext* context = nullptr);

/** The per-user folder that holds "Bitwig Studio/prefs": LOCALAPPDATA on
    Windows, the user's application-data folder elsewhere. */
juce::File bitwigAppDataFolder();

/** The package folders named by the newest "*.prefs" in appData/"Bitwig
    Studio/prefs": absolute paths of this system whose subfolder "5.0" exists. */
std::vector<std::string> findBitwigSampleFolders (const juce::File& appData);

/** The package folders of this computer, found on the first call of the process. */
const std::vector<std::string>& findBitwigSampleFolders();

/** The path texts in the runs of printable ASCII of a preferences file:
    from a drive letter with ":\", else from the first "/", one trailing ")"
    dropped, each text once in order of appearance. */
std::vector<std::string> extractPrefsPaths (const void* bytes, std::size_t size);

/** The file name with a trailing "-" and digits cut from its base: loop-12.wav gives loop.wav. */
std::string sampleBaseName (const std::string& fileName);

} // namespace sarnik
