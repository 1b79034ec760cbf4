#pragma once

// The samples the sampler channels of an FL project play: each one found
// becomes an instrument sample of its channel's track (device "fl_sampler"),
// each one not found a reference for the import's wider search. Samplers
// inside plugins (FPC, Slicex, DirectWave) and the DrumSynth sounds of old
// FruityLoops files are counted, not read.

#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/FlStudio/FlAudioClips.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <string>
#include <vector>

namespace sarnik
{

/** Appends the instrument samples, the samples not found and the two counts.
    Without a resolver nothing is looked up, but the counts are made. */
void convertFlChannels (const FlpProject& project, const std::string& projectFolder, const FlSampleRoots& roots,
                        const FlSampleResolver& resolver, std::vector<InstrumentSample>& instrumentSamples,
                        std::vector<SampleReference>& sampleReferences, std::vector<ImportFinding>& findings);

} // namespace sarnik
