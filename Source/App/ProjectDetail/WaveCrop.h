#pragma once

// The part of a sample's wave that a clip plays: cut out of the shared
// picture for the clip's play range, and play positions mapped into it.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/Pictures.h"

#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

/** The columns of the picture that the range covers (copies); all of them
    without a range. At least one column is kept when there are any. */
std::vector<WaveColumn> cropPeaks (const WavePicture& picture, const std::optional<PlayRange>& range);

/** A new picture of the range's columns with its share of the length; the
    very same picture without a range or for a null picture. */
std::shared_ptr<const WavePicture> cropWaveform (const std::shared_ptr<const WavePicture>& picture,
                                                 const std::optional<PlayRange>& range);

/** A position in the whole file (a fraction of it) as a fraction of the
    range; none outside the range, the position itself without a range. */
std::optional<double> fractionInRange (double position, const std::optional<PlayRange>& range);

} // namespace sarnik
