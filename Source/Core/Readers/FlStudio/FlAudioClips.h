#pragma once

// The audio clips of an FL playlist: items that place a channel instead of a
// pattern become clips with the channel's sample file and its audio header,
// their start offsets checked against the clip length at the project tempo.
// The sample search is shared with the sampler channels: the FL Studio data
// folders for the placeholders FL writes, the path itself, then the tails of
// the path under the project folder. A sample not found is a silent clip and
// a reference for the wider search of the import.

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The answer for one sample path: whether a file is there, and its header
    when it could be read. */
using FlSampleResolver = std::function<AudioHeaderLookup (const std::string& path)>;

/** Path prefixes as FL writes them ("%FLStudioData%") and the folders they
    stand for, with "/" separators. */
using FlSampleRoots = std::map<std::string, std::string>;

/** A converted audio clip and the channel whose track it goes on. */
using FlAudioClip = std::pair<std::int32_t, XmlNode>;

/** One clip per usable clip item, in playlist order. Without a resolver no
    file is looked up. Appends the samples not found and the findings. */
std::vector<FlAudioClip> convertFlAudioClips (const FlpProject& project, std::int32_t ppq,
                                              const std::string& projectFolder, const FlSampleRoots& roots,
                                              const FlSampleResolver& resolver,
                                              std::vector<SampleReference>& sampleReferences,
                                              std::vector<ImportFinding>& findings);

/** The candidate paths of a sample path, in the order they are tried. */
std::vector<std::string> flSampleCandidates (const std::string& samplePath, const std::string& projectFolder,
                                             const FlSampleRoots& roots);

/** The non-empty components of a path, split at "/" and, unless the path
    begins with "/", also at "\". */
std::vector<std::string> splitPathComponents (const std::string& path);

/** The reference of a sample not found: looked up by the path itself when it
    begins with "/", else by its last component in the project folder. */
SampleReference flMissingSample (const std::string& samplePath, const std::string& projectFolder, std::string trackId,
                                 std::string time);

} // namespace sarnik
