#pragma once

// The program files (".xpm") of an MPC 2 project: every sample layer of a drum
// pad or keygroup as an instrument sample of the tracks that play the program,
// and each program's volume, pan and submix route as the channel of those
// tracks.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Mpc/MpcAudioClips.h"
#include "Core/Readers/Mpc/MpcProjectFile.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** A program name to the ids of the tracks that play it. */
using MpcProgramTracks = std::map<std::string, std::vector<std::string>>;

struct MpcProgramFile
{
    std::string fileName;
    std::string programName;
    std::string type;
    /** The "Program" element, held by the pass's documents. */
    const XmlNode* program = nullptr;
};

struct MpcProgramPass
{
    std::vector<MpcProgramFile> files;
    std::map<std::string, int> nameCounts;
    std::int64_t unreadable = 0;
    std::vector<XmlNode> documents;
};

/** Every program file in name order. The pass must outlive its files' elements. */
MpcProgramPass readMpcProgramFiles (const MpcProjectInput& project);

/** The program's own tracks, or one entry without a track. */
std::vector<std::optional<std::string>> programTrackIds (const MpcProgramFile& file, const MpcProgramPass& pass,
                                                        const MpcProgramTracks& programTracks);

/** One to three digits below 128. */
std::optional<std::int32_t> parseMpcNoteText (const XmlNode* element);

std::optional<std::int32_t> findMpcPadNote (const XmlNode& program, const std::string& instrumentNumber);

/** Instrument samples, references of samples not found and the two findings. */
void convertMpcProgramSamples (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, const MpcSampleLookup& lookup,
                               std::vector<InstrumentSample>& samples, std::vector<SampleReference>& references,
                               std::vector<ImportFinding>& findings);

std::string mpcSubmixId (std::int64_t number);

/** Submix 1 for route 1 with sub-index 0; none otherwise. */
std::optional<std::int64_t> readMpcAudioRoute (const XmlNode& program);

/** The programs' channels into their tracks' elements, the submix channels after them. */
void convertMpcProgramRouting (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, std::vector<XmlNode>& trackNodes);

/** Inserts of all child elements of the program's first "Instruments". */
std::int64_t countMpcPadEffects (const XmlNode& program);

/** The devices of plugin programs, program inserts and mixer inserts; the pad effects counted. */
void convertMpcProgramEffects (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, std::vector<ProjectDevice>& devices,
                               std::vector<ImportFinding>& findings);

} // namespace sarnik
