#pragma once

// The audio files of an ACID project's clips: the places a stored path may
// point to, and the Audio elements of the clips once the import found their
// files and read their headers.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Acid/AcidTracks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct AcidResolvedAudio
{
    /** The file found, "/" separators; the entry name of an archive member; empty when none. */
    std::string path;
    std::optional<AudioHeader> header;
    bool inArchive = false;
    /** Several files fitted the reference, so none was taken. */
    bool ambiguous = false;
};

/** The extension (lower case) is one the references may name. */
bool isAcidAudioExtension (const std::string& path);

/** The stored path itself when absolute, then the file name in the project
    folder; none for an empty path or one without an audio extension. */
std::vector<std::string> acidAudioCandidates (const std::string& reference, const std::string& projectFolder,
                                              bool allowDriveLetters);

/** Adds an Audio element with its File to every clip whose file was found;
    an error text, empty on success. */
std::string convertAcidAudio (const std::vector<AcidAudioReference>& references,
                              const std::vector<AcidResolvedAudio>& resolved, XmlNode& document,
                              std::vector<ImportFinding>& findings);

} // namespace sarnik
