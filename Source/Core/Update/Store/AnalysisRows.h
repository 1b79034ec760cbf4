#pragma once

// The rows that finish one project store after its clip tree: the project's
// devices, its search documents, the analysis rows of its samples and of the
// project, the role labels of clips and samples, and the calculation records
// by which the library update knows whether the stored values are current.

#include "Core/Model/ProjectDevice.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{
class SarnikDatabase;

struct ImportWriter;

/** One project_devices row per device in model order; a device whose track
    is not written is stored without a track. The name key is the plugin id
    for "builtin" devices, else the normalised name without bundle suffixes. */
juce::String writeProjectDevices (ImportWriter& writer);

/** Search documents, sample analysis, project analysis, labels and
    project_calcs, in this order. Refuses a sample analysis record whose path
    has no samples row in this store ("Analysewert fuer ein unbekanntes
    Sample: " + path). */
juce::String writeAnalysisRows (ImportWriter& writer);

/** One project_calcs row: the calculation name at its version, computed at the
    given time. The connection's error text, or empty. */
juce::String writeProjectCalc (SarnikDatabase& connection, juce::int64 projectId, const char* name, int version,
                               juce::int64 computedAt);

/** The name_key stored with a device: its plugin id for format "builtin",
    else the name key of its name (ASCII letters lowered, blanks trimmed and
    inner runs folded into one space, then the bundle suffixes ".component",
    ".vst3", ".vst", ".dll", ".clap", "(x64)", "_x64" and " x64" cut from the
    end with the blanks before them, pass after pass until none applies; a
    name that equals a suffix keeps it). */
std::string storedNameKey (const ProjectDevice& device);

} // namespace sarnik
