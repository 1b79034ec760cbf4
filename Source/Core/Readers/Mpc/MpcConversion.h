#pragma once

// An MPC 2 project into the DAWproject-form document: one track per distinct
// sequence track, one scene per sequence with content, the first song as the
// arrangement, the project tempo and metre, and findings for what is left out.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Mpc/MpcAudioClips.h"
#include "Core/Readers/Mpc/MpcProjectFile.h"

#include <optional>
#include <vector>

namespace sarnik
{

struct MpcConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    /** Samples the lookup did not find; the import resolves them and converts again. */
    std::vector<SampleReference> fileReferences;
    std::vector<InstrumentSample> instrumentSamples;
    std::vector<ProjectDevice> devices;
};

/** Never fails: what cannot be used becomes a finding. Notes and clips are
    counted against the budget while the song is laid out, and a song that
    would pass it is dropped like one that cannot be laid out. */
MpcConversion convertMpcProject (const MpcProjectInput& input, const MpcSampleLookup& lookup,
                                 const ImportBudget& budget = {});

} // namespace sarnik
