#include "Core/Readers/Tracker/TrackerOpen.h"

#include "Core/Analysis/AudioFiles/PcmWavFile.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include <exception>
#include <limits>
#include <map>
#include <string>

namespace sarnik
{

OpenedTrackerModule openTrackerModule (const void* bytes, std::size_t size)
{
    OpenedTrackerModule opened;
    opened.buffer = std::make_unique<SilentLog>();
    opened.log = std::make_unique<std::ostream> (opened.buffer.get());
    static const char none = 0;
    const auto* data = bytes != nullptr ? static_cast<const std::uint8_t*> (bytes) : (const std::uint8_t*) &none;
    opened.module = std::make_unique<openmpt::module_ext> (data, bytes != nullptr ? size : 0, *opened.log,
                                                            std::map<std::string, std::string>());
    return opened;
}

std::set<std::int32_t> trackerSynthSamples (const TrackerFileHeaders& headers, std::int32_t instrumentCount)
{
    std::set<std::int32_t> samples;
    for (const auto& instrument : headers.instruments)
        if (instrument.present && instrument.synth)
            for (const auto sample : instrument.noteMap)
                if (sample != 0)
                    samples.insert (sample);
    return samples;
}

bool hasTrackerPcm (const TrackerFileHeaders& headers, std::int32_t sample, const std::set<std::int32_t>& synth)
{
    if (sample < 1 || (std::size_t) sample > headers.samples.size())
        return false;
    const auto& header = headers.samples[(std::size_t) sample - 1];
    return ! header.adlib && synth.count (sample) == 0 && header.present && header.frames > 0;
}

std::optional<TrackerSamplePcm> readTrackerSamplePcm (const void* bytes, std::size_t size, std::int32_t number)
{
    try
    {
        auto opened = openTrackerModule (bytes, size);
        auto& library = *opened.module;
        if (number < 1 || number > library.get_num_samples())
            return std::nullopt;
        const auto type = library.get_metadata ("type");
        const auto headers = readTrackerFileHeaders (bytes, size, type, library.get_num_channels());
        const auto synth = trackerSynthSamples (headers, library.get_num_instruments());
        if (! hasTrackerPcm (headers, number, synth))
            return std::nullopt;
        const auto& header = headers.samples[(std::size_t) number - 1];
        auto pcm = decodeTrackerSample (bytes, size, header);
        if (! pcm)
            return std::nullopt;
        pcm->sampleRate = type == "s3m" || type == "it" ? header.storedRate : header.typeRate;
        return pcm;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const void* bytes, std::size_t size,
                                                                std::int32_t number)
{
    auto pcm = readTrackerSamplePcm (bytes, size, number);
    if (! pcm || pcm->sampleRate <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> data;
    if (pcm->bits == 8)
    {
        data.reserve (pcm->pcm.size());
        // WAV keeps 8-bit samples unsigned.
        for (const auto byte : pcm->pcm)
            data.push_back ((std::uint8_t) (byte ^ 0x80));
    }
    else
    {
        data = std::move (pcm->pcm);
        data.resize (data.size() - data.size() % 2);
    }
    std::optional<PcmWavLoop> loop;
    if (pcm->hasLoop)
        loop = PcmWavLoop { pcm->loopStart, pcm->loopEnd - 1 };
    return makePcmWavFile (data, (std::uint16_t) pcm->channels, (std::uint16_t) pcm->bits, (std::uint32_t) pcm->sampleRate,
                           loop);
}

std::optional<std::int32_t> parseEmbeddedSamplePath (const std::string& path)
{
    if (path.compare (0, 7, "sample/") != 0)
        return std::nullopt;
    std::size_t i = 7;
    const bool negative = i < path.size() && path[i] == '-';
    if (negative)
        ++i;
    const auto digits = i;
    std::int64_t value = 0;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9')
    {
        value = value * 10 + (path[i] - '0');
        if (value > (std::int64_t) std::numeric_limits<std::int32_t>::max() + 1)
            return std::nullopt;
        ++i;
    }
    if (i == digits || i >= path.size() || path[i] != ' ')
        return std::nullopt;
    value = negative ? -value : value;
    if (value <= 0 || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return (std::int32_t) value;
}

} // namespace sarnik
