#pragma once

// A read Maschine project as the DAWproject-form document: sounds as tracks
// inside their group tracks, scenes and the patterns no scene uses as scenes,
// the song as the arrangement, the plugins as devices and the sounds' samples.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Maschine/MaschineAudioClips.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

#include <optional>
#include <vector>

namespace sarnik::maschine
{

struct MaschineConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<SampleReference> sampleReferences;
    std::vector<InstrumentSample> instrumentSamples;
    /** One per plugin of the project, in the same order. */
    std::vector<ProjectDevice> devices;
};

/** The lookup may be empty. The song's clips and notes count against the
    budget together with the scenes'; a song past it is left out. */
MaschineConversion convertMaschineProject (const MaschineProject& project, const MaschineSampleLookup& lookup,
                                           const ImportBudget& budget = {});

std::string maschineTrackId (std::size_t trackIndex);

} // namespace sarnik::maschine
