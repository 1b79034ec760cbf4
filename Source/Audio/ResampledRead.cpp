/*
 * Reads one block at the given ratio of source frames to output frames and reports in consumed how
 * far the caller may advance. Equal rates are copied directly; other ratios go through the
 * interpolators.
 */
#include "Audio/ResampledRead.h"

#include <cmath>

namespace sarnik
{

bool readClipBlockResampled (juce::AudioFormatReader& reader, juce::LagrangeInterpolator (&interpolators)[2],
                             juce::AudioBuffer<float>& scratch, std::int64_t readPosition, double ratio, int count,
                             juce::AudioBuffer<float>& output, int& consumed)
{
    consumed = 0;
    if (! std::isfinite (ratio) || ratio <= 0 || count < 1)
        return false;
    const auto available = std::max<std::int64_t> (0, reader.lengthInSamples - readPosition);
    // Four spare frames are read for the interpolator, limited by what the file still holds. For
    // 512 output frames at ratio 0.91875, 470.4 rounds up to 471 and 475 are read.
    const auto needed = (int) std::min<std::int64_t> ((std::int64_t) std::ceil (count * ratio) + 4, available);
    if (needed < 1)
        return false;
    // The interpolator may look a little past the frames read: that input is silence.
    scratch.setSize (2, needed + (int) std::ceil (ratio) + 8, false, false, true);
    scratch.clear();
    if (! reader.read (&scratch, 0, needed, readPosition, true, true))
        return false;
    consumed = count;
    if (ratio == 1.0)
    {
        output.clear (0, 0, count);
        output.clear (1, 0, count);
        const int n = std::min (needed, count);
        output.copyFrom (0, 0, scratch, 0, 0, n);
        output.copyFrom (1, 0, scratch, 1, 0, n);
        consumed = n;
        return true;
    }
    int used = 0;
    for (int c = 0; c < 2; ++c)
    {
        const int taken = interpolators[c].process (ratio, scratch.getReadPointer (c), output.getWritePointer (c), count,
                                                    scratch.getNumSamples(), 0);
        if (c == 0)
            used = taken;
    }
    // The interpolator may have used padding, which must not count as file frames.
    consumed = std::min (used, needed);
    return true;
}

} // namespace sarnik
