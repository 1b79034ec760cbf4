#pragma once

// Bitwig audio clips as "Clip" elements with their loop and audio events, each
// event with its stretch mode, offsets and sound source ("Audio", inside
// "Warps" when stretched). Sample files are found through a list of candidate
// paths (beside the project, as stored, in installed Bitwig packages); what
// cannot be carried over is counted per reason in the conversion's context
// and reported once, and samples that were not found are listed for the
// import to look for.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Common/FileReferences.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct BitwigAudioContext
{
    /** The project file's folder in "/" form; empty when not known. */
    std::string projectFolder;
    /** Whether a file exists at the path; when empty no file is searched for. */
    std::function<bool (const std::string& path)> lookupFile;
    /** Folders under which installed Bitwig packages are looked for, in order. */
    std::vector<std::string> packageRoots;
    std::map<std::string, bool> existsCache;
    /** Clips and events written without a source, or left out, by reason. */
    std::map<std::string, std::int32_t> missingReasons;
    std::int32_t invalidLoops = 0;
    std::vector<SampleReference> missingSamples;
    /** Notes the conversion may still write, and the clips left out once they were spent. */
    std::int64_t noteBudget = 0;
    std::int64_t clipsOverBudget = 0;
};

/** The outcome of finding one sample file. */
struct BwFileRef
{
    /** The existing file; empty when none was found. */
    std::string path;
    /** The first candidate when nothing was found and the reference named a plain file. */
    std::string candidate;
    /** Empty when found. */
    std::string reason;
    /** The first path stored in the project, for "Datei nicht gefunden". */
    std::string recordedPath;
    /** For a sample inside a collection file: the collection file when found, and the entry. */
    std::string container;
    std::string entry;
};

std::optional<XmlNode> convertBitwigAudioClip (const BwObjectTable& table, const BwObject* clip,
                                               const std::string& trackId, const std::string& slotId,
                                               BitwigAudioContext& context);

BwFileRef readBitwigSampleFile (const BwObjectTable& table, const BwObject* sample, BitwigAudioContext& context);

BwFileRef resolveBitwigFileRef (const BwObjectTable& table, const BwObject* reference, BitwigAudioContext& context);

bool bitwigSampleExists (BitwigAudioContext& context, const std::string& path);

/** root/5.0/seg0/seg1-up-to-":"/seg3/...; empty unless there are four
    segments or more and none used is empty, ".", "..", holds a separator
    other than "/" or is a drive. */
std::string bitwigPackagePath (const std::string& reference, const std::string& root);

void reportBitwigAudioFindings (const BitwigAudioContext& context, std::vector<ImportFinding>& findings);

} // namespace sarnik
