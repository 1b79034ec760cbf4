/*
 * Opens modules with libopenmpt and takes single samples out of them, as PCM or as a WAV file. The
 * library only supplies the type and the counts; the headers read from the same bytes decide
 * whether a sample has PCM, and the decoder then works from those headers. The bytes must
 * therefore stay valid through the whole call. Opening may throw, but the functions that extract a
 * sample turn every standard exception into an empty result.
 */
#include "Core/Readers/Tracker/TrackerFile.h"

#include "Core/Readers/Tracker/TrackerModule.h"

#include <exception>
#include <map>
#include <string>

namespace sarnik
{

OpenedTrackerModule openTrackerModule (const void* bytes, std::size_t size)
{
    // The stream writes into the buffer, and the library needs the stream for as long as the
    // module lives, so all three travel together in the result.
    OpenedTrackerModule opened;
    opened.buffer = std::make_unique<SilentLog>();
    opened.log = std::make_unique<std::ostream> (opened.buffer.get());
    static const char none = 0;
    // A null pointer is replaced by the address of a static byte with size 0, so the library meets
    // empty input, which it refuses by throwing.
    const auto* data = bytes != nullptr ? static_cast<const std::uint8_t*> (bytes) : (const std::uint8_t*) &none;
    // The reader decodes the sample data from the bytes and walks the rows
    // itself: the library's own copy of the samples, its plugins and its pass
    // over the song for the length of each subsong are never used.
    static const std::map<std::string, std::string> controls { { "load.skip_samples", "1" },
                                                               { "load.skip_plugins", "1" },
                                                               { "load.skip_subsongs_init", "1" } };
    opened.module = std::make_unique<openmpt::module_ext> (data, bytes != nullptr ? size : 0, *opened.log, controls);
    return opened;
}

std::set<std::int32_t> trackerSynthSamples (const TrackerFileHeaders& headers, std::int32_t instrumentCount)
{
    // A set, because a note map repeats itself: 128 notes on sample 3 add one entry.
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
    // Tested before the list is indexed: with 31 headers, 0 and 32 are refused and 31 reads index
    // 30.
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
        const auto headers = readTrackerFileHeaders (bytes, size, type, library.get_num_channels(), library.get_num_patterns());
        const auto synth = trackerSynthSamples (headers, library.get_num_instruments());
        if (! hasTrackerPcm (headers, number, synth))
            return std::nullopt;
        const auto& header = headers.samples[(std::size_t) number - 1];
        auto pcm = decodeTrackerSample (bytes, size, header);
        if (! pcm)
            return std::nullopt;
        // S3M and IT samples carry a rate of their own; the others take the rate of the module's
        // type. The result may still be 0 here, which is why the WAV step below tests it again.
        pcm->sampleRate = type == "s3m" || type == "it" ? header.storedRate : header.typeRate;
        return pcm;
    }
    catch (const std::exception&)
    {
        // A module that cannot be opened thus looks to the caller just like a sample without PCM.
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const void* bytes, std::size_t size,
                                                                std::int32_t number)
{
    auto pcm = readTrackerSamplePcm (bytes, size, number);
    if (! pcm || pcm->sampleRate <= 0)
        return std::nullopt;
    return trackerSampleWav (*pcm);
}

bool installTrackerSampleDecoder()
{
    setModuleSampleDecoder ([] (const std::uint8_t* bytes, std::size_t size, std::int32_t number)
                            { return extractEmbeddedSample ((const void*) bytes, size, number); });
    return true;
}

} // namespace sarnik
