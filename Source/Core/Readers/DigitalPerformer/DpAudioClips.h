#pragma once

// The audio files of a Digital Performer project: each soundbite's file is
// looked for in the "Audio Files" folder beside the project (or beside the
// "Autosaves" folder that holds an autosaved project), and every clip that
// plays a found file gets its Audio and File elements. A clip whose file is
// missing stays without sound and counts once towards "md_audio_ohne_datei".

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class ScanContext;

struct FoundSoundbite
{
    /** Full path of the found file; empty when none was found. */
    std::string path;
    std::optional<AudioHeader> header;
};

/** The file of one soundbite: "Audio Files"/name beside the project, then,
    for a project in an "Autosaves" folder, beside that folder. Names that
    Windows and macOS match without regard to case are matched so here too,
    after the exact name; a file name that is not one plain name is never
    looked up. */
FoundSoundbite findSoundbiteFile (const DigitalPerformerAudioReference& reference, const juce::File& projectFile,
                                     ScanContext* context);

/** Fills the result when the candidate is a regular file whose audio header reads. */
bool tryAudioFile (const juce::File& candidate, FoundSoundbite& result);

/** Adds the Audio elements of the found files to the clips; the one error is
    "Digital Performer audio references and resolutions differ". */
std::string convertDigitalPerformerAudio (const std::vector<DigitalPerformerAudioReference>& references,
                                          const std::vector<FoundSoundbite>& resolved, XmlNode& document,
                                          std::vector<ImportFinding>& findings);

} // namespace sarnik
