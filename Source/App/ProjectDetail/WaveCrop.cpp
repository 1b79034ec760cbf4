/*
 * Cuts the columns of a play range out of a wave picture and maps positions in the whole file into
 * that range.
 */
#include "App/ProjectDetail/WaveCrop.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

std::vector<WaveColumn> cropPeaks (const WavePicture& picture, const std::optional<PlayRange>& range)
{
    const auto n = picture.columns.size();
    if (! range.has_value() || n == 0)
        return picture.columns;
    // The small slack keeps a boundary that lands on a column from taking one column too many.
    const auto first = std::min ((std::size_t) std::max (0.0, std::floor ((double) n * range->first + 1e-9)), n - 1);
    // With 10 columns and a range of 0.25 to 0.5, first is floor (2.5) = 2 and last is ceil (5) =
    // 5, so columns 2 to 4 are kept.
    auto last = (std::size_t) std::max (0.0, std::ceil ((double) n * range->second - 1e-9));
    // Keeps one column even for an empty range; first is at most n - 1, so the bounds stay in the
    // order clamp needs.
    last = std::clamp (last, first + 1, n);
    return { picture.columns.begin() + (std::ptrdiff_t) first, picture.columns.begin() + (std::ptrdiff_t) last };
}

std::shared_ptr<const WavePicture> cropWaveform (const std::shared_ptr<const WavePicture>& picture,
                                                 const std::optional<PlayRange>& range)
{
    if (picture == nullptr || ! range.has_value())
        return picture;
    return makeWavePicture (cropPeaks (*picture, range), (range->second - range->first) * picture->seconds);
}

std::optional<double> fractionInRange (double position, const std::optional<PlayRange>& range)
{
    if (! range.has_value())
        return position;
    // Both ends count as inside, and the last test rules out dividing by zero.
    if (position < range->first || position > range->second || range->second <= range->first)
        return std::nullopt;
    return (position - range->first) / (range->second - range->first);
}

} // namespace sarnik
