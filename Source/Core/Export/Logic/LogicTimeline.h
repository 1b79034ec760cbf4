#pragma once

// The time line of a Logic export: the project end lengthened to whole bars
// beyond the last region, the tempo map with ramps turned into steps, the
// project time signature and its changes, the markers and the song tempo.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/Logic/LogicExportRecords.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct LogicTempoPoint
{
    std::uint64_t tick = 0;
    double tempo = 0.0;
};

struct LogicSignatureChange
{
    /** Ticks + 38,400. */
    std::uint32_t position = 0;
    std::uint32_t numerator = 0;
    /** The power of two of the denominator. */
    std::uint32_t power = 0;
};

struct LogicTimelineResult
{
    std::int32_t tempoEventsWritten = 0;
    std::int32_t tempoPointsDropped = 0;
    std::int32_t signatureChangesWritten = 0;
    std::int32_t signatureChangesDropped = 0;
    std::int32_t markerTextsWritten = 0;
    std::int32_t markersDropped = 0;
    std::string error;
};

/** The tempo points of the start tempo and the changes; `refused` counts the changes not used. */
std::vector<LogicTempoPoint> buildLogicTempoPoints (double startTempo, const std::vector<TempoChangeRow>& changes,
                                                    std::int32_t& refused, std::size_t* rampsSplit = nullptr);
/** The steps of a ramp in beats from the last point to the tick: as many as keep
    its timing within a tick, at most 32 (none when one step already does). The
    ramp starts on its own tempo for a moment; each later step lasts as long as
    the ramp between its ticks, the first of them making up for that moment. */
void interpolateLogicTempoRamp (std::vector<LogicTempoPoint>& points, std::uint64_t tick, double value);
LogicBytes encodeLogicTempoEvents (const std::vector<LogicTempoPoint>& points, std::int32_t& dropped);
std::vector<LogicSignatureChange> collectLogicSignatureChanges (const std::vector<TempoChangeRow>& changes,
                                                                std::int32_t& dropped);
LogicBytes encodeLogicSignatureEvents (const std::vector<LogicSignatureChange>& changes);

LogicTimelineResult writeLogicTempoMap (LogicTemplateBlocks& base, const std::vector<LogicTempoPoint>& points,
                                        std::int32_t numerator, std::int32_t denominator,
                                        const std::vector<TempoChangeRow>& changes,
                                        const std::vector<ExportMarker>& markers);

void writeLogicTimeline (LogicTemplateBlocks& base, const ExportTimeline& timeline, LogicExportResult& result);

struct LogicBarSignature
{
    std::uint32_t position = 0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};

std::uint64_t countLogicBars (std::uint32_t end, std::vector<LogicBarSignature> signatures);
bool extendLogicProjectLength (LogicTemplateBlocks& base, std::uint32_t end,
                               const std::vector<LogicBarSignature>& signatures);
void setLogicProjectEnd (LogicTemplateBlocks& base, const ExportTimeline& timeline, const LogicExportPlan& plan);

} // namespace sarnik
