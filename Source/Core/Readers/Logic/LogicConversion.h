#pragma once

// The Logic and GarageBand song converted into the DAWproject-form document:
// tracks that hold regions, their MIDI and audio regions, notes, channel
// values and destinations, folders and stacks, tempo, metre, markers and the
// plugin devices with their tracks.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Logic/LogicSong.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** What an audio region's file record tells. */
struct LogicAudioFileRecord
{
    /** The file's name with its extension. */
    std::string fileName;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t frames = 0;
};

/** The file record of an audio file block, when its fields can be read. */
std::optional<LogicAudioFileRecord> readLogicAudioFileRecord (const LogicBytes& payload);

/** The path of an audio file by its name, empty when it was not found. */
using LogicAudioLookup = std::function<std::string (const std::string& fileName)>;

struct LogicConversion
{
    /** Why there is no document. */
    std::string error;
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<ProjectDevice> devices;
};

/** `application` names the workstation ("Logic Pro", "GarageBand"). Many
    region events may play one sequence, so the notes and clips taken are
    counted against the limits as they are made. */
LogicConversion convertLogicProject (const LogicSong& song, const std::string& application,
                                     const LogicAudioLookup& findAudio, std::size_t noteLimit = 1000000,
                                     std::size_t clipLimit = 100000);

} // namespace sarnik
