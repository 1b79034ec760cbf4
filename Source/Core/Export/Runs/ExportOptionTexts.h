#pragma once

// The texts the export panel shows before an export starts: what an export to
// the chosen target carries along, and the key under which a target keeps its
// instrument choices. Pure functions; every text is an English source text
// translated here.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

struct ExportOptionRow
{
    enum Kind : std::int32_t
    {
        complete = 0,
        withLimits = 1,
        notIncluded = 2,
    };
    std::int32_t kind = complete;
    juce::String title;
    /** May be empty. */
    juce::String detail;
};

/** 1 "ableton", 2 "reaper", 3 "logic", 4 "flstudio"; any other target the empty text. */
juce::String instrumentTargetKey (int targetId);

/** The source formats whose stored tracks carry their volume and pan. */
bool formatCarriesVolumeAndPan (const juce::String& sourceFormat);

/** The rows for an export target (0 MIDI and audio, 1 Ableton Live, 2 REAPER,
    3 Logic Pro, 4 FL Studio, 5 DAWproject). tempoMode: 0 no tempo changes,
    1 known changes (tempoChangeCount of them, or -1), 2 changes that cannot be
    read precisely. With several projects the source and tempo facts are none
    project's own, and tempoMode 1 means that every project is exported at its
    starting tempo. */
std::vector<ExportOptionRow> exportOptionTexts (int targetId, const juce::String& sourceFormat, int tempoMode,
                                                int tempoChangeCount, bool fitsFlStudio, bool severalProjects);

} // namespace sarnik
