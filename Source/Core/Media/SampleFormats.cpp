#include "Core/Media/SampleFormats.h"

namespace sarnik
{

void registerSampleFormats (juce::AudioFormatManager& formats)
{
    // The framework's basic set follows the build's switches: FLAC and Ogg
    // Vorbis on the system libraries, MP3 by JUCE's own reader, and Windows
    // Media only where JUCE_USE_WINDOWS_MEDIA_FORMAT is on (Windows builds).
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatManager> makeSampleFormatManager()
{
    auto formats = std::make_unique<juce::AudioFormatManager>();
    registerSampleFormats (*formats);
    return formats;
}

} // namespace sarnik
