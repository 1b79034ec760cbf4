#pragma once

// An opened audio source of a project: the stream over its bytes, or the
// reason why there is none. The wave summary consumes the stream.

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace sarnik
{

struct SampleStream
{
    /** None when the source could not be opened; error then says why. */
    std::unique_ptr<juce::InputStream> stream;
    /** User text (English) of why there is no stream. */
    std::string error;
    /** The stream carries compressed audio taken out of a WAV file whose
        length cannot be determined before decoding (MP3 inside a WAV). */
    bool lengthUnknown = false;

    static SampleStream failed (std::string reason)
    {
        SampleStream media;
        media.error = std::move (reason);
        return media;
    }
};

} // namespace sarnik
