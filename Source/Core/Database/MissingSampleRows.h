#pragma once

// The missing samples of one stored project and the clips that use each,
// written after its clips so that every use can name its clip's row.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik
{

/** One missing_samples row per sample and one missing_sample_uses row per clip
    index, each table through one statement prepared for the call. A scoped
    lookup is stored under projectUid; clipIds are the ids of the project's
    clips by index. The first error text, empty on success. */
juce::String writeMissingSampleRows (SarnikDatabase& connection, juce::int64 projectId, const std::string& projectUid,
                                     const std::vector<MissingSample>& missing,
                                     const std::vector<juce::int64>& clipIds);

} // namespace sarnik
