#pragma once

// The short piece of a track's notes that plugin previews, drag-outs and
// export instruments play: its first eight bars, at most 40 seconds, in
// seconds and again as note texts in beats. The notes come from the caller
// (Core/Database/Queries/TrackNoteReads reads them from the library).

#include "Core/Model/PreviewNote.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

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

} // namespace sarnik
