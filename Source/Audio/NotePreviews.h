#pragma once

// The notes of one track straight from the library, and the short piece of
// them that plugin previews, drag-outs and export instruments play: its first
// eight bars, at most 40 seconds, in seconds and again as note texts in beats.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/PreviewNote.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnikAudio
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
                         std::vector<sarnik::TextNote>& notes, std::optional<double>* length = nullptr,
                         std::string* timeUnit = nullptr);

/** The project's tempo and time-signature texts (NULL as empty); false without the row. */
bool loadProjectTempoAndMeter (SarnikDatabase& db, std::int64_t projectId, std::string& tempo,
                               std::string& numerator, std::string& denominator);

using sarnik::PreviewNote;

struct EightBarPreview
{
    std::vector<PreviewNote> notes;
    /** One per note, in beats at the tempo used. */
    std::vector<sarnik::TextNote> noteTexts;
    double cap = 0.0;
    double lastEnd = 0.0;
    double length = 0.0;
    bool truncated = false;
    bool cutAtEightBars = false;
};

constexpr std::size_t maxPreviewNotes = 2000;
constexpr double maxPreviewSeconds = 40.0;

/** Never fails: unusable texts fall back to 120 BPM and 4/4, unusable notes are left out. */
EightBarPreview buildEightBarPreview (const std::vector<sarnik::TextNote>& notes, const std::string& tempoText,
                                      const std::string& numeratorText, const std::string& denominatorText,
                                      std::optional<double> lengthHint, const std::string& lengthUnit);

} // namespace sarnikAudio
