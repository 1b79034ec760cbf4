#pragma once

// The FL Studio conversion: one FL project file into the DAWproject-form
// document from which the common reader builds the project model, with the
// lists the import hands the model (samples not found, instrument samples,
// channel devices) and the findings. It runs the project reader, then builds
// the document from the top: application, transport, the structure of
// channel tracks and mixer inserts, the arrangement of playlist clips and
// markers, and the scenes of the patterns. Each call builds everything afresh
// and keeps nothing; it runs on the caller's thread.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/FlStudio/FlAudioClips.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct FlConversionResult
{
    /** The "Project" element; present only on success. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::string versionText;
    /** The samples the project names but the conversion did not find. */
    std::vector<SampleReference> sampleReferences;
    std::vector<InstrumentSample> instrumentSamples;
    std::vector<ProjectDevice> channelDevices;
    /** The song's texts as "MetaData", when it has any. */
    std::optional<XmlNode> metadata;
    /** False when the tempo may change in ways the document does not hold:
        a placed tempo clip could not be read, or not every automation clip
        names its target. */
    bool tempoCourseComplete = true;
    /** Empty on success; a failed conversion carries nothing else. */
    std::string error;
    /** The error is the refusal of a project beyond the element budget. */
    bool overBudget = false;
    /** Where the findings of the sample answers lie: those of the audio clips,
        then those of the sampler samples, from the first to before the end. */
    std::size_t sampleFindingsBegin = 0;
    std::size_t sampleFindingsEnd = 0;
};

/** Converts the file whose bytes [start, end) the events were read from. */
FlConversionResult convertFlStudioProject (const FlpEvents& events, const std::uint8_t* start, const std::uint8_t* end,
                                           const std::string& projectFolder, const FlSampleResolver& resolver,
                                           const FlSampleRoots& roots);

/** The conversion once more with other sample answers (after the wider sample
    search): only the audio clips and the sampler samples, the one part of the
    document and of the lists that the answers decide, are converted anew and
    put in place of the earlier ones, so that a large project's notes are not
    written twice. The result equals a whole new conversion with this resolver.
    The conversion must have succeeded on these events. */
void reconvertFlSamples (FlConversionResult& conversion, const FlpEvents& events, const std::uint8_t* start,
                         const std::uint8_t* end, const std::string& projectFolder, const FlSampleResolver& resolver,
                         const FlSampleRoots& roots);

/** "Transport" with "Tempo" and "TimeSignature" where the project has them. */
XmlNode convertFlTransport (const FlpProject& project);

/** The channel tracks, then the mixer inserts. */
std::vector<XmlNode> convertFlTracks (const FlpProject& project, const std::vector<FlAudioClip>& audioClips);

/** One "Marker" per plain marker and per marker of an action, whose name then
    names the action (time-signature markers give metre changes, not markers);
    none and the error text set when a time has no text. */
std::vector<XmlNode> convertFlMarkers (const FlpProject& project, std::int32_t ppq, std::string& error);

/** The metre changes of the time-signature markers, in time order, or none
    when there is no such marker. A marker whose metre cannot be read (a
    numerator outside 1 to 99, a denominator that is no power of two up to
    16), or two at one time, leave the element empty: then no change is taken
    over. */
std::optional<XmlNode> convertFlSignatureMarkers (const FlpProject& project, std::int32_t ppq);

/** "MetaData" with the song's title, artist, genre and comments that are not empty; none when all are. */
std::optional<XmlNode> convertFlSongTexts (const FlpProject& project);

/** A result that carries only the error text. */
FlConversionResult conversionError (std::string text);

/** The order of the "Project" element's children. */
const std::vector<std::string>& projectChildOrder();

} // namespace sarnik
