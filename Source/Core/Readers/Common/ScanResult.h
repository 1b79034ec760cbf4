#pragma once

// What reading one project file gives the library update: the converted and
// analysed project, or the reason why the file could not be read. Every import
// wrapper starts from a default project and empty texts, and never throws.

#include "Core/Model/Project.h"
#include "Core/Platform/MemoryBudget.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

struct ScanResult
{
    /** What the project (and what the library update made for its store beside it) holds
        against the read budget; given back when it is destroyed, after the project. */
    MemoryBudget::Grant memory;
    /** Meaningful only when `error` is empty; otherwise a default project. */
    Project project;
    /** Empty when the file was read; otherwise the wrapper's message, which
        the update shows and sorts by its wording. */
    juce::String error;
    /** A diagnostic that may accompany an error; logged only with one. */
    juce::String notice;

    /** Takes the instrument samples over as instrumentSamples (the earlier list
        is dropped) and gives each path not yet in sampleAnalyses an entry there. */
    void addSampleFiles (std::vector<InstrumentSample> samples);
};

} // namespace sarnik
