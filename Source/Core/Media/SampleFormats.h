#pragma once

// The one place where the audio formats that Sarnik reads are registered:
// WAV, AIFF, FLAC, Ogg Vorbis and MP3 (through Windows Media on Windows, where
// the build enables it). Every decoder of samples makes its format manager here.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sarnik
{

/** Registers the formats; WAV is the default. */
void registerSampleFormats (juce::AudioFormatManager& formats);

/** A new manager with the formats registered; one per thread that decodes. */
std::unique_ptr<juce::AudioFormatManager> makeSampleFormatManager();

} // namespace sarnik
