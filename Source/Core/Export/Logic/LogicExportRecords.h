#pragma once

// What the Logic writer's steps share: the plan of one export and its result,
// and the Logic-safe names of tracks, stacks and regions.

#include "Core/Export/ExportTimeline.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct LogicExportResult
{
    /** Empty on success; set by the first step that fails. */
    std::string error;
    std::int32_t itemsWritten = 0;
    std::int32_t notesNotWritten = 0;
    std::int32_t audioRegionsWritten = 0;
    std::int32_t pluginsWritten = 0;
    /** The timeline's tracks the package holds, as instrument, audio or stack tracks. */
    std::int32_t tracksWritten = 0;
    /** The timeline's plugin records written and refused, as ProjectWriteResult keeps them. */
    std::vector<const PluginStateRecord*> pluginsHeld;
    std::vector<const PluginStateRecord*> pluginsRefused;
    /** The timeline's refused items, then every notice of the writer. */
    ExportOmissions omissions;
    /** What the written file holds otherwise than the source, though it plays the same. */
    std::vector<std::string> notices;
};

struct LogicNote
{
    std::int32_t offsetTicks = 0;
    std::int32_t pitch = 0;
    std::int32_t velocity = 1;
    std::int32_t lengthTicks = 0;
};

struct LogicMidiRegion
{
    std::string name;
    /** 1-based instrument track number. */
    std::int32_t trackNumber = 0;
    std::vector<LogicNote> notes;
    std::int32_t startTick = 0;
    /** 0 when the region's length follows from its notes. */
    std::int32_t lengthTicks = 0;
};

struct LogicAudioFile
{
    juce::File file;
    std::string fileName;
    /** "WAV", "AIFF", "CAF" or the lower-case extension. */
    std::string container;
    std::int64_t fileSize = 0;
    std::int64_t lengthInSamples = 0;
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
};

struct LogicAudioRegion
{
    /** 1-based audio track number. */
    std::int32_t trackNumber = 0;
    double start = 0.0;
    double end = 0.0;
    double sampleStart = 0.0;
    double sampleEnd = 0.0;
    /** The name inside "Media/Audio Files" once placed. */
    std::string fileName;
    std::string container;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t bitsPerSample = 0;
    std::int64_t lengthInSamples = 0;
    std::int64_t fileSize = 0;
    bool muted = false;
};

enum class LogicRowKind : std::int32_t
{
    instrument = 0,
    audio = 1,
    stack = 2,
};

struct LogicTrackRow
{
    LogicRowKind kind = LogicRowKind::instrument;
    /** 1-based within its kind; 0 for a stack. */
    std::int32_t index = 0;
    std::int32_t depth = 0;
    /** The stack's name; empty for the other kinds. */
    std::string name;
};

struct LogicExportPlan
{
    std::vector<const ExportTrack*> instrumentTracks;
    std::vector<std::string> instrumentTrackNames;
    std::vector<LogicMidiRegion> midiRegions;
    std::vector<const ExportTrack*> audioTracks;
    std::vector<std::string> audioTrackNames;
    std::int32_t audioTrackLimit = 0;
    std::int32_t instrumentTrackLimit = 0;
    std::vector<LogicAudioRegion> audioRegions;
    /** Parallel to audioRegions. */
    std::vector<LogicAudioFile> audioFiles;
    std::vector<LogicTrackRow> trackRows;
    /** The group tracks that became track stacks, in row order. */
    std::vector<const ExportTrack*> stackTracks;
};

/** At most 48 bytes of the name, control characters dropped, broken UTF-8
    sequences as "_", never cut inside a character; "Track" when nothing is left. */
std::string logicTrackName (const std::string& text);

} // namespace sarnik
