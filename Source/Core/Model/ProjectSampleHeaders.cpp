// The header facts of a project's samples (duration, channels, rate), filled
// after the import through a reader that the import wrapper supplies.

#include "Core/Model/Project.h"

#include <algorithm>

namespace sarnik
{

void Project::readSampleHeaders (const std::function<std::string (const std::string&, AudioHeader&)>& reader)
{
    for (auto& sample : sampleAnalyses)
    {
        AudioHeader header;
        auto error = reader (sample.path, header);
        if (error.empty() && header.sampleRate > 2147483647)
            error = "Abtastrate zu gross: " + std::to_string (header.sampleRate);
        // A rate of 0 or below would make the duration infinite or meaningless.
        if (error.empty() && header.sampleRate <= 0)
            error = "Abtastrate ungueltig: " + std::to_string (header.sampleRate);

        if (! error.empty())
        {
            sample.headerDuration = KnownNumber::unknown (error);
            sample.headerChannels = KnownInt32::unknown (error);
            sample.headerSampleRate = KnownInt32::unknown (error);
            continue;
        }

        sample.headerDuration = KnownNumber::of ((double) header.frames / (double) header.sampleRate, ValueOrigin::file);
        sample.headerChannels = KnownInt32::of (header.channels, ValueOrigin::file);
        sample.headerSampleRate = KnownInt32::of ((std::int32_t) header.sampleRate, ValueOrigin::file);
    }

    recordCurrentCalc (calcs, audioHeaderCalc);
}

} // namespace sarnik
