#pragma once

// The notes of one track straight from the library, for the short previews
// that plugin previews, drag-outs and export instruments play, and the
// project's tempo and time signature texts they are timed by.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct TrackNoteClipRef
{
    std::int64_t trackId = 0;
    /** 0 asks for the first top-level clip of the track that has notes. */
    std::int64_t clipId = 0;
};

/** Appends the notes of the chosen clip and its inner clips (stored texts, no offsets). True
    when the query ran and either found no clip or read the clip. */
bool loadTrackNoteClips (SarnikDatabase& db, std::int64_t projectId, const TrackNoteClipRef& ref,
                         std::vector<TextNote>& notes, std::optional<double>* length = nullptr,
                         std::string* timeUnit = nullptr);

/** The project's tempo and time-signature texts (NULL as empty); false without the row. */
bool loadProjectTempoAndMeter (SarnikDatabase& db, std::int64_t projectId, std::string& tempo,
                               std::string& numerator, std::string& denominator);

} // namespace sarnik
