#pragma once

// The facts of one sample file of a project, keyed by the path the project
// names it by: tempo and key read from its file name, and the three header
// facts that are filled from the audio file after the import analysis. A new
// record has every fact missing with the reason "nicht gerechnet".

#include "Core/Model/Known.h"
#include "Core/Model/RoleLabel.h"

#include <string>
#include <vector>

namespace sarnik
{

struct SampleAnalysis
{
    std::string path;
    /** Beats per minute named in the file name. */
    KnownNumber nameTempo = KnownNumber::unknown (notComputedReason);
    /** Key named in the file name. */
    KnownText nameKey = KnownText::unknown (notComputedReason);
    /** Seconds, from the audio header. */
    KnownNumber headerDuration = KnownNumber::unknown (notComputedReason);
    KnownInt32 headerChannels = KnownInt32::unknown (notComputedReason);
    KnownInt32 headerSampleRate = KnownInt32::unknown (notComputedReason);
    std::vector<RoleLabel> labels;
};

} // namespace sarnik
