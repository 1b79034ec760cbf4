#pragma once

// One audio clip of an arrangement or scene as the library stores it, in the
// form the playback engine plays it: the clip (or the container whose sound
// lies in an inner clip) with its audio content and warp markers, and the ids
// that tie it to its track, content and sample rows.

#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

struct ArrangementAudioRow
{
    std::int64_t clipId = 0;
    std::int64_t trackId = 0;
    /** 0 when the content names no sample row. */
    std::int64_t sampleId = 0;
    std::optional<std::string> algorithm;
    Clip clip;
    std::string projectFile;
    std::string samplePath;
    bool external = false;
    bool severalAudioInner = false;
    /** The content whose warp markers belong to the row. */
    std::int64_t contentId = 0;
};

} // namespace sarnik
