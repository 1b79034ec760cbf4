#pragma once

// A parsed SONAR project turned into the DAWproject-form document: the first
// tempo and meter, markers, tracks with fader and pan, clips with notes, and a
// record per audio clip that the audio step completes once the import has
// looked for the files. Everything not taken over is counted as a finding.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Sonar/SonarFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SonarAudioClip
{
    /** The track's Clips element among the children of Lanes. */
    std::uint64_t laneIndex = 0;
    std::uint64_t clipIndex = 0;
    /** The clip's index before it was split into pieces. */
    std::uint64_t firstIndex = 0;
    std::string path;
    double lengthSeconds = 0;
    std::optional<double> offset;
    double startBeats = 0;
    double lengthSeconds2 = 0;
    double bpm = 0;
    bool isPiece = false;
    SonarAudioPiece piece;
};

struct SonarConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<SonarAudioClip> audioClips;
    /** The piece splits would make more clips than an import holds. */
    bool tooManyClips = false;
};

/** The located file of one audio clip record. */
struct SonarResolvedAudio
{
    /** Empty when not located or when several files fit. */
    std::string path;
    std::optional<AudioHeader> header;
};

/** Reads the project only. `clipLimit` bounds the clips the piece splits may make. */
SonarConversion convertSonarProject (const SonarProject& project, std::size_t clipLimit);

/** Completes the audio clips in the document; an error text, empty on success. */
std::string convertSonarAudio (const std::vector<SonarAudioClip>& clips, const std::vector<SonarResolvedAudio>& sources,
                               XmlNode& document, std::vector<ImportFinding>& findings);

} // namespace sarnik
