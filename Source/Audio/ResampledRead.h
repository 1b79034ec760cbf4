#pragma once

// One block of a clip read at a plain rate ratio: enough source frames are
// read to produce the output block through a Lagrange interpolator per
// channel, whose state carries over so that blocks join without a seam.

#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{

/** False when nothing could be read (bad ratio or count, past the end, a failed read). */
bool readClipBlockResampled (juce::AudioFormatReader& reader, juce::LagrangeInterpolator (&interpolators)[2],
                             juce::AudioBuffer<float>& scratch, std::int64_t readPosition, double ratio, int count,
                             juce::AudioBuffer<float>& output, int& consumed);

} // namespace sarnik
