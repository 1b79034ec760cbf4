#pragma once

// One song of a MorningDAW project as the DAWproject-form document: its tracks
// with note clips and audio clips, mixer values, markers and tempo, the md_*
// findings, the devices with their saved states, and the audio references the
// import resolves before the files go into the document.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/MorningDaw/MorningDawFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct MorningDawAudioRef
{
    std::string path;
    std::string factory;
    /** (index of the Clips element in the Lanes, index of the Clip in it) of each clip that plays the file. */
    std::vector<std::pair<std::uint64_t, std::uint64_t>> uses;
};

/** The file found for one audio reference. */
struct MorningDawAudioFile
{
    std::string path;
    std::optional<AudioHeader> header;
};

struct MorningDawConversion
{
    std::optional<XmlNode> document;
    std::string title;
    std::string author;
    std::string description;
    std::vector<ImportFinding> findings;
    std::vector<MorningDawAudioRef> audioRefs;
    std::vector<ProjectDevice> devices;
    std::vector<std::string> deviceStates;
};

MorningDawConversion convertMorningDawProject (const MorningDawProject& project);

/** The song to convert: the active one when it has tracks, else the first with tracks. */
const MorningDawSong* chooseMorningDawSong (const MorningDawProject& project);

/** Puts each usable file into the clips that play it; an error text, empty on success. */
std::string convertMorningDawAudio (const std::vector<MorningDawAudioRef>& references,
                                    const std::vector<MorningDawAudioFile>& files, XmlNode& document,
                                    std::vector<ImportFinding>& findings);

} // namespace sarnik
