#include "Core/Update/ScanResult.h"

#include <unordered_set>

namespace sarnik
{

void ScanResult::addSampleFiles (std::vector<InstrumentSample> samples)
{
    auto& analyses = project.sampleAnalyses;
    std::unordered_set<std::string> known;
    known.reserve (analyses.size() + samples.size());
    for (const auto& analysis : analyses)
        known.insert (analysis.path);

    for (const auto& sample : samples)
    {
        if (! known.insert (sample.path).second)
            continue;
        // The facts read from the file name (tempo, key, role labels) are not
        // computed yet; the new entry starts with every fact "nicht gerechnet".
        SampleAnalysis analysis;
        analysis.path = sample.path;
        analyses.push_back (std::move (analysis));
    }

    project.instrumentSamples = std::move (samples);
}

} // namespace sarnik
