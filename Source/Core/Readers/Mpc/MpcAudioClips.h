#pragma once

// The audio regions of an MPC 2 sequence as audio clips: the sample found by
// its stem among the project's listed sample files, its header asked once per
// path, the clip length trusted only when the region agrees with the sample.

#include "Core/Formats/XmlNode.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Mpc/MpcSequenceFile.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The project's sample lookup: whether a file is there for the path and its
    header. It may put where the file really lies into the path (the same path
    in another letter case, say). */
using MpcSampleLookup = std::function<AudioHeaderLookup (std::string& path)>;

/** A lookup's answer and the path it found the file under. */
struct MpcSampleAnswer
{
    std::string path;
    AudioHeaderLookup lookup;
};

struct MpcAudioClipContext
{
    MpcAudioClipContext (const std::vector<std::string>& sampleFiles, std::string folder, MpcSampleLookup resolver);

    /** Samples the lookup did not find, for the import's resolver. */
    std::vector<SampleReference> references;
    const std::vector<std::string>& sampleFiles;
    std::string folder;
    MpcSampleLookup resolver;
    std::map<std::string, MpcSampleAnswer> cache;
    std::int64_t noSourceCount = 0;
    std::int64_t unknownLengthCount = 0;
};

/** The region as a "Clip" at offsetBeats plus its own time; slotId is empty for the arrangement. */
XmlNode makeMpcAudioClip (MpcAudioClipContext& context, const MpcAudioEvent& event, double offsetBeats,
                          std::int32_t division, std::optional<double> tempo, const std::string& trackId,
                          const std::string& slotId);

void reportMpcAudioFindings (const MpcAudioClipContext& context, std::vector<ImportFinding>& findings);

/** The name after the last separator, cut before its last '.'. */
std::string mpcFileStem (const std::string& path);

/** The relative path with "/" separators and without a leading "./", below the folder. */
std::string joinSamplePath (const std::string& relative, const std::string& folder);

} // namespace sarnik
