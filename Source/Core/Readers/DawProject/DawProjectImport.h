#pragma once

// The import of .dawproject files: a zip archive with the project document
// "project.xml", optionally the song metadata "metadata.xml", and the audio
// files the project embeds. The document already has the common DAWproject
// form, so the import needs no converter: it unpacks the documents, points the
// external audio references at files found on this computer, has the document
// checked and read, and adds what only the archive tells: its own findings,
// the audio headers of the samples and the external audio files that are
// missing. Runs on the scan thread; nothing is shared.

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the file into the scan result. On failure the result holds a default
    project and the error text ("Datei nicht lesbar: ", the archive's text,
    "Archiv enthaelt project.xml nicht", "project.xml nicht lesbar: ", "...
    ist kein lesbares XML: ", "metadata.xml nicht lesbar: " or "DAWproject
    file not readable: "). The index, the choice table and the context may be
    null; the scope is the uid the library stored the project under, or empty. */
void importDawprojectFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                           const SampleChoiceTable* choices, std::string scope, ScanContext* context = nullptr);

/** How the audio contents of a project name one file. */
enum class AudioFileKind
{
    embedded,
    external,
    /** Once as external and once as embedded. */
    both
};

/** The kind of every file path of the audio contents, outer clips in order
    and their inner clips depth first. */
std::map<std::string, AudioFileKind> audioKindTable (const Project& project);

/** The header of one sample of an imported archive: read from the file for
    an external absolute path, from the archive entry for an embedded one;
    otherwise the reason why there is none. */
std::string readDawprojectSampleHeader (const std::map<std::string, AudioFileKind>& kinds, const std::string& path,
                                        ArchiveAudioHeaders& embedded, AudioHeader& header);

/** The same for one sample alone, over the archive bytes. */
std::string readDawprojectSampleHeader (const std::map<std::string, AudioFileKind>& kinds, const std::string& path,
                                        const void* archive, std::size_t archiveSize, AudioHeader& header);

} // namespace sarnik
