#pragma once

// The markers of a Logic export: one marker event per marker in the marker
// sequence, one RTF text object per marker behind the text anchor, and the
// first and last marker positions in the song block.

#include "Core/Export/ExportTimeline.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct LogicMarkerTargets
{
    /** Each the number of blocks when not found. */
    std::size_t listTemplate = 0;
    std::size_t sequence = 0;
    std::size_t textAnchor = 0;
    std::size_t song = 0;
};

LogicMarkerTargets findLogicMarkerTargets (const LogicTemplateBlocks& base);

/** The events of the markers that can be written; `kept` receives those markers. */
LogicBytes encodeLogicMarkerEvents (const std::vector<ExportMarker>& markers, std::vector<ExportMarker>& kept,
                                    std::int32_t& dropped);

/** Escapes one code point into the RTF text; characters above U+FFFF as a surrogate pair. */
void appendRtfCodePoint (std::string& output, std::uint32_t codePoint);
std::string writeLogicMarkerRtf (const std::string& text);
LogicBytes makeLogicTextPayload (const std::string& name);
LogicTemplateBlock makeLogicTextBlock (std::uint32_t number, const std::string& name);

/** The number of markers not written; `written` receives the text objects inserted. */
std::int32_t writeLogicMarkers (LogicTemplateBlocks& base, const std::vector<ExportMarker>& markers,
                                std::int32_t& written);

} // namespace sarnik
