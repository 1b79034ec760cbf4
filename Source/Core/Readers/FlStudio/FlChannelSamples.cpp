/*
 * Looks up a sample file for the sampler channels of a project and sorts each outcome into one of
 * the caller's lists. A channel passes through a chain of filters (sampler or not, sample path
 * present, DrumSynth sound, resolver present) before its candidate paths are tried in order.
 * Counts are collected on the way and become findings after the loop, so the loop itself never
 * writes a finding.
 */
#include "Core/Readers/FlStudio/FlChannelSamples.h"

#include "Core/Readers/FlStudio/FlConversionIds.h"

#include <cctype>

namespace sarnik
{
namespace
{
bool isPluginSampler (const std::string& plugin)
{
    return plugin == "FPC" || plugin == "Slicex" || plugin == "Fruity Slicer" || plugin == "DirectWave";
}

bool isDrumSynthSound (const std::string& path)
{
    if (path.size() < 3)
        return false;
    // The size check above keeps this pointer inside the string. The test ignores case, so
    // "Kick.DS" and "kick.ds" both match; the casts matter because std::tolower is undefined for
    // negative char values.
    const auto* end = path.data() + path.size() - 3;
    return end[0] == '.' && std::tolower ((unsigned char)end[1]) == 'd' && std::tolower ((unsigned char)end[2]) == 's';
}

void addChannelCount (std::vector<ImportFinding>& findings, const char* code, std::int64_t count)
{
    if (count > 0)
        findings.push_back ({code, std::to_string (count) + " Kanaele", count});
}
} // namespace

void convertFlChannels (const FlpProject& project, const std::string& projectFolder, const FlSampleRoots& roots,
                        const FlSampleResolver& resolver, std::vector<InstrumentSample>& instrumentSamples,
                        std::vector<SampleReference>& sampleReferences, std::vector<ImportFinding>& findings)
{
    std::int64_t drumSynth = 0;
    std::int64_t pluginSamples = 0;
    for (const auto& channel : project.channels)
    {
        // Counted before the sampler test, so a plugin channel is reported whatever its type and
        // whether or not it has a sample path.
        if (isPluginSampler (channel.pluginName))
            ++pluginSamples;
        // The stored type decides when there is one; a channel without a type falls back to the
        // project-wide setting.
        const bool sampler = channel.type.has_value() ? *channel.type == 0 : project.earlySamplers;
        if (!sampler || channel.sampleFile.empty())
            continue;
        if (isDrumSynthSound (channel.sampleFile))
        {
            ++drumSynth;
            continue;
        }
        if (!resolver)
            continue;

        const auto candidates = flSampleCandidates (channel.sampleFile, projectFolder, roots);
        bool found = false;
        // The first candidate that exists wins, so the order of the candidates is their priority.
        for (const auto& candidate : candidates)
            if (resolver (candidate).fileExists)
            {
                InstrumentSample sample;
                sample.path = candidate;
                sample.external = "true";
                sample.track = flTrackId (channel.index);
                sample.device = "fl_sampler";
                sample.part = channel.name;
                instrumentSamples.push_back (std::move (sample));
                found = true;
                break;
            }
        // A path that yields no candidates or splits into no components gives no reference, since
        // it would leave nothing to search for.
        if (!found && !candidates.empty() && !splitPathComponents (channel.sampleFile).empty())
            sampleReferences.push_back (flMissingSample (channel.sampleFile, projectFolder, {}, {}));
    }
    addChannelCount (findings, "fl_drumsynth_nicht_gelesen", drumSynth);
    addChannelCount (findings, "fl_plugin_samples_nicht_gelesen", pluginSamples);
}

} // namespace sarnik
