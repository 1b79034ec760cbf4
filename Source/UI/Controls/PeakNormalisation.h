#pragma once

// Prepares a sample's waveform summary for a small picture: the loudest peak
// reaches full height and the silent tail is cut off, with the share of the
// sample's length that remains, so that play positions can be mapped onto it.

#include "Core/Analysis/Sound/WaveSummary.h"

#include <vector>

namespace sarnik
{
struct NormalisedPeaks
{
    /** The kept records, lower and upper peak divided by the largest magnitude. */
    std::vector<PeakRecord> peaks;
    /** Kept records / records given; 1 when nothing was cut. */
    double keptFraction = 1.0;
};

/** Keeps the records up to the last one above 1 % of the largest magnitude plus
    5 % of margin, at least 32 and at most all of them; an empty or silent list
    comes back unchanged with a kept fraction of 1. */
NormalisedPeaks normalisePeaks (const std::vector<PeakRecord>& peaks);
} // namespace sarnik
