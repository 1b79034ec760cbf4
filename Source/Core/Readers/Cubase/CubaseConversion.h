#pragma once

// A parsed Cubase or Nuendo project as the DAWproject-form document: tempo and
// metre, folders and tracks in the project's order, MIDI parts as clips with
// notes and expression lanes (parts on linear tracks moved to musical time),
// audio events as clips whose content the import completes once their files
// are found, bus channels and markers. What cannot be carried over is left out
// and counted; the notes and events written count against one budget, since a
// shared part is written once per event that names it.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Cubase/CubaseArchive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{
class OwnFileNames;

/** An audio clip of the document that still needs its file. */
struct CubaseAudioClipRef
{
    std::string file;
    /** Index of the track's Clips element in the arrangement's Lanes, and of the Clip in it. */
    std::uint64_t laneIndex = 0;
    std::uint64_t clipIndex = 0;
    double length = 0.0;
    double offset = 0.0;
    std::int32_t timeBase = 0;
    CubaseWarpPoints warpPoints = std::make_shared<const std::vector<CubaseWarpPoint>>();
    /** The seconds of one sample as the clip stores them: its length without its file. */
    std::optional<double> sampleSeconds;
    std::string folder;
    /** The clip's start in seconds on a track of linear time, in ticks on a musical one. */
    std::optional<double> startSeconds;
    std::optional<double> startTicks;
};

/** The file found for one audio clip. */
struct CubaseAudioFile
{
    std::string path;
    std::optional<AudioHeader> header;
    std::string problem;
};

struct CubaseConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<CubaseAudioClipRef> audioClips;
    /** The project tempo when it is known, positive and the same throughout. */
    std::optional<double> constantTempo;
    std::string error;
};

/** Converts with the given budget of notes and MIDI events. */
CubaseConversion convertCubaseProject (const CubaseArchive& archive, std::int64_t noteBudget);
CubaseConversion convertCubaseProject (const CubaseArchive& archive);

/** A copy of a part of a linear track with its times in ticks; none when they cannot be converted. */
std::optional<CubaseMidiPart> convertLinearMidiPart (const CubaseArchive& archive, const CubaseMidiPart& part);

/** appendCountFinding: the count as detail, only when it is above 0. */
void appendCountFinding (std::vector<ImportFinding>& findings, const std::string& code, std::int64_t count);

std::vector<XmlNode> convertCubaseMarkers (const CubaseArchive& archive, std::vector<ImportFinding>& findings);

/** One file per reference: the path of the folder's first file whose name
    equals the reference's file, else of the first whose name differs from it
    only in case or in the form of composed letters. */
std::vector<CubaseAudioFile> matchCubaseAudioFiles (OwnFileNames& folderFiles,
                                                    const std::vector<CubaseAudioClipRef>& references);

/** Writes the clips' content into the document; an error text, empty on success.
    With the archive, linear clips get their length in beats through its tempo
    also when the tempo changes. */
std::string convertCubaseAudio (const std::vector<CubaseAudioClipRef>& references,
                                const std::vector<CubaseAudioFile>& files, std::optional<double> constantTempo,
                                XmlNode& project, std::vector<ImportFinding>& findings,
                                const CubaseArchive* tempoSource = nullptr);

} // namespace sarnik
