#pragma once

// The plan of a Logic export: which timeline tracks become instrument and
// audio tracks within the template's limits, the MIDI regions with their
// notes, the audio regions with their files, the rows of the track list, and
// a notice for everything a Logic package cannot carry.

#include "Core/Export/Logic/LogicExportRecords.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{

LogicExportPlan planLogicExport (const ExportTimeline& timeline, std::int32_t audioTrackLimit,
                                 std::int32_t instrumentTrackLimit, juce::AudioFormatManager& formats,
                                 LogicExportResult& result);

/** True when the track became an instrument track. */
bool addLogicInstrumentTrack (LogicExportPlan& plan, const ExportTrack& track, std::size_t trackIndex,
                              LogicExportResult& result);
/** True when the track became an audio track. */
bool addLogicAudioTrack (LogicExportPlan& plan, const ExportTrack& track, juce::AudioFormatManager& formats,
                         LogicExportResult& result);
void addLogicTrackRow (LogicExportPlan& plan, LogicRowKind kind, std::int32_t index, std::int32_t depth,
                       std::string name = {});

void reportLogicOutputOmissions (const ExportTimeline& timeline, const std::vector<std::int32_t>& parents,
                                 LogicExportResult& result);

} // namespace sarnik
