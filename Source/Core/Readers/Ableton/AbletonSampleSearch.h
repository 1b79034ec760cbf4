#pragma once

// The search for the samples of a Live set: what the set's own paths name, in
// the listing of the project folder and beside it, then the user's hand
// choices and the sample folders for what they miss. Each found file's header
// is read once; the files that stay missing are recorded with the clip that
// uses them. The Ableton import's refinement of the pipeline's sample step.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ImportPipeline.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct PendingAudioClip;

/** The size the reference recorded (originalGroesse, else suchGroesse): none
    unless all decimal digits and not all zeros; -1 for 19 or more significant
    digits, which no size comparison can use. */
std::optional<std::int64_t> referenceFileSize (const PendingAudioClip& reference);

/** originalPfad when present and not empty, else relativerPfad, else empty. */
std::string sampleReferenceName (const PendingAudioClip& reference);

/** The key under which the user's choices and the sample folders are asked. */
FileReference sampleFileReference (const PendingAudioClip& reference);

/** What the search leaves for the import's later steps. */
struct AbletonSamples
{
    /** The sample checks of the audio clips, then of the instruments. */
    std::vector<SampleRefRow> rows;
    /** The instrument samples whose header was read or failed to read. */
    std::vector<InstrumentSample> instrumentSamples;
    /** The failure text of the clips' audio; empty when it was written. */
    std::string error;
};

/** Finds the samples of the converted set's audio clips and sample
    instruments, keeps their headers, the reasons they could not be read and the
    missing files (below the project root) in `found`, and writes the clips'
    audio into the document. A project folder listing cut short adds the
    finding "ableton_dateiliste_gekuerzt". */
AbletonSamples findAbletonSamples (const AbletonConversion& conversion, XmlNode& document,
                                   std::vector<ImportFinding>& findings, ImportInput& input, FoundSamples& found);

} // namespace sarnik
