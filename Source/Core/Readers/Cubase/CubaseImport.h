#pragma once

// The import of Cubase and Nuendo projects (".cpr", ".npr") through the import
// pipeline: the container is parsed and converted, the audio files of the
// clips are looked for in the project's "Audio" folder, through the user's
// sample choices, in the folder each clip names and in the sample folders,
// their headers are read once per path, and the document gets the clips'
// content before it is checked. The plugins and the bar offset complete the
// model; a parse failure's detail becomes the result's notice.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Cubase/CubaseConversion.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ListedFolder;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and one error text ("Datei nicht lesbar: ", "Datei zu
    gross: ", "Cubase file not readable: " with the failure detail as notice,
    "Cubase cannot be converted: ", "Cubase audio: " or "Converted project not
    readable: "). The index, the choices and the context may be null. */
void importCubaseProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The listing of the folder "Audio" beside a project, the one the read's
    context shares when there is one; null when there is no such folder. */
std::shared_ptr<ListedFolder> listCubaseAudioFolder (const juce::File& audioFolder, ScanContext* context = nullptr);

/** "nuendo" for an application that begins with "Nuendo", or without one for
    the extension "npr"; "cubase" otherwise. */
std::string cubaseProjectKind (const std::optional<std::string>& application, const juce::File& projectFile);

/** The clip's own folder and file when the folder is an absolute path here and
    the file's header reads; the path in "/" form, else empty. */
std::string findCubaseAudioInFolder (const CubaseAudioClipRef& reference);

/** For a project moved to another place or machine: the clip's file in the
    folder beside the project that ends like the clip's own folder ("Edits",
    "Audio/Drums"), the longest such ending first, when its header reads; the
    path in "/" form, else empty. */
std::string findCubaseAudioBesideProject (const juce::File& projectFile, const CubaseAudioClipRef& reference);

/** The file of that name in the folder "Audio" beside the project. */
juce::File expectedCubaseAudioFile (const juce::File& projectFile, const std::string& file);

} // namespace sarnik
