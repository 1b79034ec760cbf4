#include "Core/Readers/Common/ScanResult.h"

#include "Core/Analysis/Music/ImportAnalysis.h"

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
        // Tempo, key and role labels from the file name; the header facts
        // follow when the wrapper reads the audio headers.
        analyses.push_back (analyseName (sample.path));
    }

    project.instrumentSamples = std::move (samples);
}

} // namespace sarnik
