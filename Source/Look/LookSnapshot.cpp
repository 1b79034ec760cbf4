/*
 * Reduces a captured picture to a sparse grid of pixels and judges from it whether the picture
 * shows something and whether a series has come to rest. snapshotOfImage makes an opaque copy,
 * sets the size and only then calls sample, which depends on that size. hasContent and
 * differenceTo work on these results, and isSnapshotSeriesStable combines both. writeSnapshotPng
 * stores the full copy, not the grid.
 */
#include "Look/LookSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sarnik
{
namespace
{
// Shifts 0, 8 and 16 give blue, green and red. The result is signed, so that a difference can go
// below zero before std::abs.
int channel (std::uint32_t value, int shift)
{
    return static_cast<int> ((value >> shift) & 0xffu);
}
} // namespace

void LookSnapshot::sample (const juce::Image::BitmapData& pixels)
{
    samples.clear();
    distinct = 0;
    // Leaving here keeps samples empty and distinct 0, so the snapshot has no content and differs
    // by 1 from any other.
    if (width <= 0 || height <= 0 || pixels.pixelStride != 4)
        return;
    // Rounded up because sampling starts at 0: a width of 10 gives columns 0, 4 and 8, and (10 +
    // 3) / 4 is 3.
    samples.reserve (static_cast<std::size_t> (((width + lookSampleStep - 1) / lookSampleStep)
                                               * ((height + lookSampleStep - 1) / lookSampleStep)));
    for (int y = 0; y < height; y += lookSampleStep)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*> (pixels.getLinePointer (y));
        for (int x = 0; x < width; x += lookSampleStep)
            samples.push_back (row[x]);
    }
    // A copy is sorted, since differenceTo compares by position and needs samples in row order.
    auto sorted = samples;
    std::sort (sorted.begin(), sorted.end());
    distinct = static_cast<int> (std::unique (sorted.begin(), sorted.end()) - sorted.begin());
}

double LookSnapshot::differenceTo (const LookSnapshot& other) const
{
    if (samples.empty() || samples.size() != other.samples.size())
        return 1.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const auto a = samples[i];
        const auto b = other.samples[i];
        // With differences of 10, 8 and 6 the sum is 24 and the position still counts as
        // unchanged; 25 counts as changed.
        const int sum = std::abs (channel (a, 0) - channel (b, 0)) + std::abs (channel (a, 8) - channel (b, 8))
                        + std::abs (channel (a, 16) - channel (b, 16));
        if (sum > lookChangedColourSum)
            ++changed;
    }
    return static_cast<double> (changed) / static_cast<double> (samples.size());
}

bool LookSnapshot::hasContent (juce::Rectangle<int> reference, bool relaxed) const
{
    if (distinct <= lookContentColours || reference.getWidth() <= 0 || reference.getHeight() <= 0)
        return false;
    if (relaxed)
        return true;
    // An unknown scale is estimated from the width: 1600 pixels for a reference of 800 give 2.
    const double s = scale > 0.0
                         ? scale
                         : std::max (1.0, std::round (static_cast<double> (width) / reference.getWidth()));
    // At scale 1.5 a reference width of 801 predicts 1201.5 with a tolerance of 2, so 1200 to 1203
    // pass.
    const double tolerance = std::ceil (s);
    return std::abs (width - reference.getWidth() * s) <= tolerance
           && std::abs (height - reference.getHeight() * s) <= tolerance;
}

LookSnapshot snapshotOfImage (const juce::Image& picture, double scale)
{
    LookSnapshot snapshot;
    if (!picture.isValid() || picture.getWidth() <= 0 || picture.getHeight() <= 0)
        return snapshot;
    snapshot.width = picture.getWidth();
    snapshot.height = picture.getHeight();
    snapshot.scale = scale;
    snapshot.image = juce::Image (juce::Image::ARGB, snapshot.width, snapshot.height, false);
    {
        const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (snapshot.image, juce::Image::BitmapData::writeOnly);
        const bool words = picture.getFormat() == juce::Image::ARGB && from.pixelStride == 4;
        for (int y = 0; y < snapshot.height; ++y)
        {
            auto* row = reinterpret_cast<std::uint32_t*> (to.getLinePointer (y));
            const auto* source = reinterpret_cast<const std::uint32_t*> (from.getLinePointer (y));
            for (int x = 0; x < snapshot.width; ++x)
                row[x] = (words ? source[x] : from.getPixelColour (x, y).getARGB()) | 0xff000000u;
        }
    }
    const juce::Image::BitmapData pixels (snapshot.image, juce::Image::BitmapData::readOnly);
    snapshot.sample (pixels);
    return snapshot;
}

bool isSnapshotSeriesStable (const std::vector<LookSnapshot>& list, juce::Rectangle<int> reference, bool relaxed)
{
    if (list.size() < 3)
        return false;
    const auto& last = list[list.size() - 1];
    const auto& second = list[list.size() - 2];
    const auto& third = list[list.size() - 3];
    for (const auto* snapshot : {&last, &second, &third})
        if (!snapshot->hasContent (reference, relaxed))
            return false;
    // Comparing with the third as well catches slow drift: 0.6 % per pass stays below the limit
    // once, but can reach 1.2 % over two.
    return last.differenceTo (second) < lookStableDifference && last.differenceTo (third) < lookStableDifference;
}

bool writeSnapshotPng (const LookSnapshot& snapshot, const juce::File& file)
{
    if (!snapshot.image.isValid())
        return false;
    // juce::FileOutputStream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file, 16384);
    if (!stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (snapshot.image, stream))
        return false;
    stream.flush();
    return stream.getStatus().wasOk();
}
} // namespace sarnik
