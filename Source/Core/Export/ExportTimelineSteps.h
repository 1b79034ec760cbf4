#pragma once

// The per-clip steps of the export timeline build, shared by its source files:
// the notes and MIDI curves of one clip, then its audio sections.

#include "Core/Export/ExportTimeline.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik
{

/** What the whole build counts and shares between its clips. */
struct ExportBuildState
{
    const Project& project;
    bool tempoReadable = false;
    bool allowStretchedAudio = true;
    std::int64_t notesWithoutLength = 0;
    /** Estimated MIDI curve events taken so far. */
    std::int64_t curveEventTotal = 0;
    std::int64_t clipsBeyondWarpMarkers = 0;
};

/** One arrangement clip that passed the placement steps. */
struct ExportClipStep
{
    const Clip& clip;
    const ClipAnalysis& analysis;
    std::size_t trackIndex = 0;
    /** Beats from the project start. */
    double position = 0.0;
    /** Beats; -1 when the end is not known. */
    double end = -1.0;
    /** The stored length was 0 on a track that is not an audio track. */
    bool zeroLength = false;
    bool disabled = false;
    std::string location;
    /** The clip's index among the project's clips. */
    std::size_t clipIndex = 0;
};

/** The clip's name, or "Clip". */
std::string exportClipItem (const Clip& clip);

/** The largest tick that a double still holds exactly. */
inline constexpr std::int64_t maxExactTick = 9007199254740991;

/** Most estimated MIDI curve events of one build. */
inline constexpr std::int64_t maxExportCurveEvents = 1000000;

void addClipNotesAndCurves (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step);
void addClipAudioSections (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step);

} // namespace sarnik
