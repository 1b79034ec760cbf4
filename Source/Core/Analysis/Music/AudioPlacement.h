#pragma once

// How an audio clip of the project model sounds: which stretches of its audio
// file play at which moments of the clip, from its time units, length, play
// range, loop, enable flag and the warp markers of its one audio content.
// Every refusal is the reason of an unknown placement: "nicht_unterstuetzt: "
// for what is not supported, "fehler: " for broken values and "unbekannt: "
// for timing that cannot be known. Nothing throws to the caller.

#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One stretch of the file that plays in one stretch of the clip. */
struct AudioSection
{
    /** The timing follows the file's own speed or its warp markers. */
    static constexpr std::int32_t exact = 0;
    /** The timing is stretched or extended beyond the markers. */
    static constexpr std::int32_t estimated = 1;
    /** The clip plays for this stretch, but what it plays is not known. */
    static constexpr std::int32_t unknown = 2;

    /** Seconds from the start of the clip. */
    double clipStart = 0.0;
    double clipEnd = 0.0;
    /** Seconds in the audio file. */
    double fileStart = 0.0;
    double fileEnd = 0.0;
    std::int32_t kind = exact;
    /** Why the stretch is unknown; set only for that kind. */
    std::string note;
};

struct AudioPlacement
{
    bool known = false;
    /** Length of the clip in seconds. */
    double length = 0.0;
    /** In the order in which they play; none for a disabled clip. */
    std::vector<AudioSection> sections;
    /** ValueOrigin code: computed when known, 0 otherwise. */
    std::int32_t origin = 0;
    /** Empty when known. */
    std::string reason;
};

/** Most loop passes of one clip. */
inline constexpr std::size_t maxAudioLoopPasses = 100000;

/** Most sections of one clip. */
inline constexpr std::size_t maxAudioSections = 1000000;

/** The placement of an audio clip; the project tempo is read only when a value
    must change between beats and seconds, and an automated tempo refuses
    such a clip. */
AudioPlacement audioClipPlacement (const Clip& clip, const std::optional<std::string>& projectTempo,
                                   bool tempoAutomated);

} // namespace sarnik
