#pragma once

// The export model of one stored project as the exports read it: its timing
// and its tracks with their audio sections, positions in beats from the
// project start. Built by the export run and only read afterwards.

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Model/Project.h"

#include <string>
#include <vector>

namespace sarnik
{

struct ExportAudioSection
{
    /** Beats on the timeline. */
    double start = 0.0;
    double end = 0.0;
    /** Seconds in the sample file. */
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    /** The sample file's path. */
    std::string sampleReference;
    /** The clip is switched off. */
    bool muted = false;
};

struct ExportTrack
{
    std::string name;
    bool muted = false;
    std::vector<ExportAudioSection> audioSections;
};

struct ExportTimeline
{
    /** The tempo and time signature are present and usable. */
    bool timing = false;
    /** Beats per minute at the start. */
    double tempo = 0.0;
    std::vector<TempoChangeRow> tempoChanges;
    std::vector<ExportTrack> tracks;

    /** Seconds at a beat through the start tempo and the tempo changes; NaN when it cannot be told. */
    double secondsAtBeat (double beat) const;
};

} // namespace sarnik
