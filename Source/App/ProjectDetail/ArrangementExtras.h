#pragma once

// What completes a project's detail data after it was loaded and modelled:
// samples whose files are not on disk flagged as the project view opens, the
// small arrangement strip of the project, and the pieces of each sample that
// the arrangement's audio clips play.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Analysis/Music/AudioPlacement.h"
#include "Core/Database/SarnikDatabase.h"

#include <memory>
#include <vector>

namespace sarnik
{

/** The file that holds the sample on disk: its archive, else its own path
    when it is a file of its own; an empty file when none can be named or the
    path is not absolute. */
juce::File sampleFileOnDisk (const DetailSample& sample);

/** Flags every sample not yet missing whose file is gone, and the clips that play it. */
void flagMissingSampleFiles (ProjectDetailData& data);

std::shared_ptr<const MiniArrangementView> buildMiniArrangement (const ProjectArrangement& arrangement);

/** The slices of one placed clip; none when the sample's length is not above 0. */
std::vector<WaveSlice> waveSlicesOf (const AudioPlacement& placement, double sampleSeconds);

/** Sets the wave slices of the placements; a failed read is logged and leaves them without. */
void readArrangementWaveSlices (SarnikDatabase& db, std::int64_t projectId, const std::string& tempo,
                                bool tempoAutomated, ProjectDetails& details);

} // namespace sarnik
