#pragma once

// One captured picture of the editor window, the sampled pixels by which it is
// judged, and the tests whether a picture has content and a series of them has
// stopped changing. Pure: the tests build their pictures themselves.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace sarnik
{
struct LookSnapshot
{
    /** The captured client area, alpha forced opaque; invalid in an empty snapshot. */
    juce::Image image;
    /** Every 4th pixel of every 4th row in row order, as 0xAARRGGBB words. */
    std::vector<std::uint32_t> samples;
    int distinct = 0;
    int width = 0;
    int height = 0;
    /** Physical pixels per logical pixel at capture time; 0 when unknown. */
    double scale = 0.0;

    /** Fills samples and distinct from the pixels (width and height already set). */
    void sample (const juce::Image::BitmapData& pixels);

    /** 1 when this one has no samples or the counts differ; else the share of sampled
        positions whose blue, green and red differ by more than 24 in sum. */
    double differenceTo (const LookSnapshot& other) const;

    /** More than 64 distinct samples and, unless relaxed, the size that the
        reference bounds and the scale predict. */
    bool hasContent (juce::Rectangle<int> reference, bool relaxed) const;
};

inline constexpr int lookSampleStep = 4;
inline constexpr int lookContentColours = 64;
inline constexpr int lookChangedColourSum = 24;
inline constexpr double lookStableDifference = 0.01;

/** The snapshot of a picture: a copy with alpha forced opaque, its size, the scale
    and its samples. An invalid or empty picture gives the empty snapshot. */
LookSnapshot snapshotOfImage (const juce::Image& picture, double scale);

/** The last three snapshots have content and the last differs from each of the two
    before it by less than 0.01. */
bool isSnapshotSeriesStable (const std::vector<LookSnapshot>& list, juce::Rectangle<int> reference, bool relaxed);

/** Replaces the file with the snapshot's picture as PNG; false without picture or
    when the file cannot be written. */
bool writeSnapshotPng (const LookSnapshot& snapshot, const juce::File& file);
} // namespace sarnik
