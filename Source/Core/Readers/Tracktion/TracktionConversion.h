#pragma once

// A parsed Tracktion or Waveform edit as the DAWproject-form document: tempo
// and time signature, the track tree, MIDI and audio clips on the arrangement
// (or in scenes of their own when their position is in doubt), markers, and
// the findings of what could not be taken over. Audio clips leave one source
// each, which the import resolves and convertTracktionAudio completes. The
// conversion never fails on content.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Tracktion/TracktionBeatMap.h"
#include "Core/Readers/Tracktion/TracktionFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** Finding code to count; a code enters only with a count above 0. */
using FindingTally = std::map<std::string, std::int64_t>;

void countFinding (FindingTally& tally, const std::string& code, std::int64_t count = 1);

/** The tally as findings in code order, the count as detail. */
std::vector<ImportFinding> tallyFindings (const FindingTally& tally);

/** Some denominator is not 4. */
bool hasDenominatorOtherThanFour (const std::set<std::int32_t>& denominators);

/** The application version holds a digit and the number from its first digit
    on (its longest leading number, "10.5.2" reads 10.5) is below 11. */
bool tracktionEditIsOld (const std::string& appVersion);

/** Where one audio clip lies in the document and what its source names. */
struct TracktionAudioSource
{
    /** The track index, or the index of the clip's own scene. */
    std::int64_t ownerIndex = 0;
    /** The clip among its track's clips; 0 in a scene. */
    std::int64_t clipIndex = 0;
    bool inScene = false;
    std::string sourceText;
    /** The source after its last "/" or "\". */
    std::string fileName;
    /** Both present for a project item reference (project number, "/", item number). */
    std::optional<std::uint32_t> projectId;
    std::optional<std::uint32_t> itemId;
    /** The source itself when it is taken as a path. */
    std::optional<std::string> absolutePath;
    /** The source itself when it is a path from the edit's folder ("kick.wav", "..\\Audio\\kick.wav"). */
    std::optional<std::string> relativePath;
    /** Neither an item reference nor a path (empty, or a drive without a path). */
    bool sourceUnknown = false;
};

struct TracktionConversion
{
    /** Always present after a conversion. */
    std::optional<XmlNode> document;
    /** In code order. */
    std::vector<ImportFinding> findings;
    /** One per audio clip that got an element, in the edit's clip order. */
    std::vector<TracktionAudioSource> audioSources;
};

TracktionConversion convertTracktionEdit (const TracktionEdit& edit);

/** Makes one empty Clips element per track, then places the MIDI clips of the
    edit on them, or in scenes of their own when their position is in doubt. */
void convertTracktionMidiClips (const TracktionEdit& edit, const BeatMap& map, bool mayPlace,
                                std::vector<XmlNode>& trackClipLists, std::vector<XmlNode>& scenes,
                                FindingTally& tally);

/** The Clip of a MIDI clip with the usable notes scaled by f (quarter notes per edit beat). */
XmlNode buildTracktionClipNode (const TracktionClip& clip, const std::vector<const TracktionNote*>& notes, double time,
                                double duration, double f, double playStart, double loopStart, double loopEnd,
                                bool asScene);

/** What the import found for one audio source. */
struct TracktionResolvedAudio
{
    std::string path;
    std::optional<AudioHeader> header;
    bool ambiguous = false;
    /** The source names a project item that no single catalog answered. */
    bool projectFileMissing = false;
};

/** Gives every clip of a usable file its Audio element and counts the sources
    left without ("tracktion_audio_ohne_tonquelle") or with several candidates
    ("tracktion_audio_mehrdeutig"). A text that is not empty means the lists do
    not match. */
std::string convertTracktionAudio (const std::vector<TracktionAudioSource>& sources,
                                   const std::vector<TracktionResolvedAudio>& resolved, TracktionConversion& conversion,
                                   std::vector<ImportFinding>& findings);

} // namespace sarnik
