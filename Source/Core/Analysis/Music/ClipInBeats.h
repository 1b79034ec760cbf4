#pragma once

// A container clip whose sound lies in one inner clip, resolved into that inner
// clip as it plays on the timeline, in beats. Used by the arrangement playback
// and the export timeline alike.

#include "Core/Model/Project.h"

#include <optional>

namespace sarnik
{

/** The one inner clip with sound placed by its container, in beats, at the
    tempo (0 when a tempo map places it); none when it cannot be: no or several
    inner clips with audio, a loop on the container, or a time that does not
    convert. */
std::optional<Clip> clipInBeats (const Clip& clip, double tempo);

} // namespace sarnik
