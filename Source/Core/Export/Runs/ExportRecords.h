#pragma once

// The plain values that travel between a workstation export, the threads that
// run it, its report and the export panel: the target format, the request, the
// result and the progress, with the texts the panel makes of a progress value.
// All are copied between threads; none holds a reference.

#include "Core/Database/Queries/ExportInstrumentChoice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Stored in settings and passed between threads: the values are fixed. */
enum class ExportFormat : std::int32_t
{
    abletonLiveSet = 0,
    reaperProject = 1,
    dawProject = 2,
    logicProProject = 3,
    flStudioProject = 4,
};

/** The English display name; any value but 0, 1, 3 and 4 gives "DAWproject". */
juce::String exportFormatName (ExportFormat format);

/** ".als", ".rpp", ".dawproject", ".logicx" or ".flp"; unknown values as DAWproject. */
juce::String exportFormatExtension (ExportFormat format);

/** The instrument the MIDI tracks of an export get: the chosen plugin and what
    the export adds to it. */
struct DawExportInstrument
{
    /** The kind ("vst3", "clap", "stock", ...) is the choice's format. */
    ExportInstrumentChoice choice;
    bool couldNotBeVerified = false;
    /** Shared state bytes; absent when the choice brings none. */
    std::optional<std::vector<std::uint8_t>> sharedState;
    /** Empty when none. */
    juce::String presetSource;
};

/** Filled by the caller, only read by the export. */
struct DawExportRequest
{
    std::int64_t projectId = 0;
    /** The name the caller shows; names the export folder. */
    juce::String projectName;
    juce::File targetFolder;
    /** Holds the stored default state of the chosen instrument. */
    juce::File dataFolder;
    /** An ExportFormat, 0..4. */
    std::int32_t format = 0;
    bool copySamples = false;
    /** 0 the project's tempo, 1 the starting tempo, 2 the starting tempo when the changes are unknown. */
    std::int32_t tempoMode = 0;
    DawExportInstrument instrument;
};

/** Returned by value. The six counts keep this order: the report page reads them so. */
/** A plugin as an export's report names it: its name and the name of the track it sits on
    (empty when it sits on none). */
struct ExportPluginName
{
    std::string name;
    std::string track;
    /** Words after the track's name that tell plugins of one name on one track apart. */
    std::string place {};

    bool operator== (const ExportPluginName&) const = default;
};

struct DawExportResult
{
    /** Empty on success, else the one failure text. */
    juce::String error;
    /** The published "Export report.txt"; empty unless the export was published. */
    juce::String reportFile;
    juce::String projectName;
    std::int32_t writtenItems = 0;
    std::int32_t itemsOmitted = 0;
    /** -1 for these four: not known. */
    std::int32_t pluginsIncluded = -1;
    std::int32_t pluginsOmitted = -1;
    std::int32_t notes = -1;
    std::int32_t audioClips = -1;
    /** Automation lanes written; part of the written items. */
    std::int32_t automationLanes = 0;
    /** Plugins the writer switched on because the source does not say; -1: not counted by it. */
    std::int32_t pluginsAssumedEnabled = -1;
    /** The plugins the written file holds and those left out, in the order the report lists
        them; as many as pluginsIncluded and pluginsOmitted count. */
    std::vector<ExportPluginName> pluginsHeld;
    std::vector<ExportPluginName> pluginsLeftOut;
    /** The project's tracks the written file holds. */
    std::int32_t tracksWritten = 0;
    bool done = false;
    bool cancelled = false;
    /** Something was left out, assumed or noted. */
    bool withGaps = false;
};

} // namespace sarnik

namespace sarnikExportRun
{

/** Where a running export is; step 0..4, counts for steps 1 and 2. */
struct ExportProgress
{
    std::int32_t step = 0;
    std::int32_t samplesDone = 0;
    std::int32_t samplesTotal = 0;
    std::int32_t sectionsDone = 0;
    std::int32_t sectionsTotal = 0;
};

} // namespace sarnikExportRun

namespace sarnik
{

constexpr int exportStepCount = 5;

/** One line of the progress list the export panel shows. */
struct ExportStepRow
{
    juce::String title;
    juce::String label;
    /** "Not needed", the count text of exportStepDetail, or empty. */
    juce::String detail;
    /** DONE "/" TOTAL of the running step with counts, else empty. */
    juce::String countText;
    enum State : std::int32_t
    {
        waiting = 0,
        running = 1,
        done = 2,
        notNeeded = 3,
    };
    std::int32_t state = waiting;
    double fraction = 0.0;
    bool hasFraction = false;
};

struct ExportStepList
{
    std::vector<ExportStepRow> rows;
    std::int32_t current = 0;
};

/** The five rows in step order; copySamples is the panel's choice. */
ExportStepList exportStepRows (const sarnikExportRun::ExportProgress& progress, bool copySamples);

/** "COUNT of TOTAL samples" or "COUNT of TOTAL sections" for a step with counts, else empty. */
juce::String exportStepDetail (const sarnikExportRun::ExportProgress& progress, int step);

/** The whole export's part done, 0..1: each step a fifth, steps 1 and 2 by their counts. */
double exportProgressFraction (const sarnikExportRun::ExportProgress& progress);

/** "mm:ss" of whole seconds; the minutes grow past two digits. */
juce::String exportDurationText (std::int64_t milliseconds);

/** Step 1 with samples to handle, or step 2 with sections to render. */
bool exportStepHasCounts (const sarnikExportRun::ExportProgress& progress, int step);

} // namespace sarnik
