#pragma once

// An Audition session as the DAWproject-form document: tempo and metre, one
// Track per audio track with its channel and routing, a Channel per bus and
// for the master, the clips in beats (seconds without a tempo), the markers
// of the XMP packet and the cue list, and a scene for every clip whose place
// cannot be read. Beside it one audio reference per source file the clips
// use, which the import resolves and convertAuditionAudio completes.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Audition/AuditionSession.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Where one clip of a source file ended up. */
struct AuditionClipPlacement
{
    std::int64_t trackIndex = 0;
    /** The clip among its track's Clips children; 0 in a scene. */
    std::int64_t clipIndex = 0;
    /** The Scene among the Scenes children; 0 on the arrangement. */
    std::int64_t sceneIndex = 0;
    bool inScene = false;
};

/** One source file that clips use. */
struct AuditionAudioRef
{
    std::string id;
    std::string relativePath;
    std::string absolutePath;
    /** The name part of the relative path, or of the absolute one. */
    std::string fileName;
    /** The largest source end of the clips on the file that are neither stretched nor looped. */
    std::int64_t maxSourceEnd = 0;
    std::int64_t useCount = 0;
    std::int64_t sampleRate = 0;
    std::vector<AuditionClipPlacement> placements;
};

struct AuditionConversion
{
    std::optional<XmlNode> document;
    /** In code order. */
    std::vector<ImportFinding> findings;
    /** In order of first use. */
    std::vector<AuditionAudioRef> audioRefs;
    std::vector<ProjectDevice> devices;
};

AuditionConversion convertAuditionSession (const AuditionSession& session);

/** The number of the first time-format pair of that name. */
std::optional<double> timeFormatNumber (const AuditionSession& session, std::string_view name);

/** A whole power of two from 1 to 32. */
bool isNoteLengthValid (double value);

/** Volume (linear) and Pan ((pan + 100) / 200), each when present and in range. */
std::vector<XmlNode> mixerNodes (std::optional<double> volume, std::optional<double> pan);

/** The output names exactly one track or bus and no chain of buses from it leads back to the source. */
bool resolvesToChannel (const AuditionSession& session, const std::string& sourceId, const std::string& outputId);

/** What the import found for one audio reference. */
struct AuditionResolvedFile
{
    std::string path;
    bool headerRead = false;
    std::int64_t frames = 0;
    std::int32_t channels = 0;
    std::int64_t sampleRate = 0;
    bool ambiguous = false;
};

/** Gives every clip of a found file its Audio element; a file of another rate
    than the session's loses the exact source mapping. Counts the references
    without a source, the ambiguous ones and those of another rate. A text that
    is not empty means the lists differ. */
std::string convertAuditionAudio (const std::vector<AuditionAudioRef>& refs,
                                  const std::vector<AuditionResolvedFile>& resolved, XmlNode& document,
                                  std::vector<ImportFinding>& findings);

/** The Clip of a placement, or null. */
XmlNode* findPlacedClip (XmlNode& document, const AuditionClipPlacement& placement);

/** Removes every attribute of that name. */
void removeAttribute (XmlNode& element, std::string_view name);

} // namespace sarnik
