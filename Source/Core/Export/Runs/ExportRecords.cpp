/*
 * Turns export values into format names, file extensions and the texts and fractions of the
 * progress display. countsOf alone ties step 1 to samples and step 2 to sections, and
 * exportStepHasCounts builds on it to admit only totals above 0. The detail text, the overall
 * fraction and the rows all ask it first, which keeps their divisions from meeting a zero. Every
 * function works only from its arguments.
 */
#include "Core/Export/Runs/ExportRecords.h"

#include "Core/Platform/ReadableNumbers.h"
#include "Core/Platform/TranslateInContext.h"

#include <algorithm>

namespace sarnik
{

juce::String exportFormatName (ExportFormat format)
{
    switch (format)
    {
    case ExportFormat::abletonLiveSet: return "Ableton Live Set";
    case ExportFormat::reaperProject: return "REAPER project";
    case ExportFormat::logicProProject: return "Logic Pro project";
    case ExportFormat::flStudioProject: return "FL Studio project";
    // Leaves the switch for the shared return, which also serves numbers outside the enum, since
    // the value can come from a stored setting.
    case ExportFormat::dawProject: break;
    }
    return "DAWproject";
}

juce::String exportFormatExtension (ExportFormat format)
{
    switch (format)
    {
    case ExportFormat::abletonLiveSet: return ".als";
    case ExportFormat::reaperProject: return ".rpp";
    case ExportFormat::logicProProject: return ".logicx";
    case ExportFormat::flStudioProject: return ".flp";
    case ExportFormat::dawProject: break;
    }
    return ".dawproject";
}

namespace
{
struct StepCounts
{
    std::int32_t done = 0;
    std::int32_t total = 0;
};

StepCounts countsOf (const sarnikExportRun::ExportProgress& progress, int step)
{
    if (step == 1)
        return {progress.samplesDone, progress.samplesTotal};
    if (step == 2)
        return {progress.sectionsDone, progress.sectionsTotal};
    // Steps without counts give zeros, which callers read as nothing to count.
    return {};
}
} // namespace

bool exportStepHasCounts (const sarnikExportRun::ExportProgress& progress, int step)
{
    return (step == 1 || step == 2) && countsOf (progress, step).total > 0;
}

juce::String exportStepDetail (const sarnikExportRun::ExportProgress& progress, int step)
{
    if (! exportStepHasCounts (progress, step))
        return {};
    const auto counts = countsOf (progress, step);
    const bool one = counts.total == 1;
    const auto text = step == 1 ? (one ? TRANS ("COUNT of 1 sample") : TRANS ("COUNT of TOTAL samples"))
                                : (one ? TRANS ("COUNT of 1 section") : TRANS ("COUNT of TOTAL sections"));
    // The numbers go in after translation. The singular texts hold no TOTAL, so the second replace
    // leaves them as they are.
    return text.replace ("COUNT", readableCount (counts.done)).replace ("TOTAL", readableCount (counts.total));
}

double exportProgressFraction (const sarnikExportRun::ExportProgress& progress)
{
    double x = 0.0;
    if (exportStepHasCounts (progress, progress.step))
    {
        const auto counts = countsOf (progress, progress.step);
        // Held to 0..1 so that a done count above its total cannot push the bar into the next
        // step. Step 1 with 5 of 10 samples gives (1 + 0.5) / 5 = 0.3.
        x = std::clamp ((double) counts.done / (double) counts.total, 0.0, 1.0);
    }
    // A step outside 0..4 still gives a fraction the panel can draw.
    return std::clamp (((double) progress.step + x) / (double) exportStepCount, 0.0, 1.0);
}

ExportStepList exportStepRows (const sarnikExportRun::ExportProgress& progress, bool copySamples)
{
    static const char* const titles[exportStepCount] = {"Read project", "Copy samples", "Render stretched audio",
                                                         "Write project file", "Finish and report"};
    static const char* const labels[exportStepCount] = {"Read", "Samples", "Stretch", "Write", "Report"};
    ExportStepList list;
    list.current = progress.step;
    for (int i = 0; i < exportStepCount; ++i)
    {
        ExportStepRow row;
        row.title = TRANS (titles[i]);
        // "Read" is also a support level of the import tiles, which other languages word differently.
        row.label = i == 0 ? translateInContext ("Read", "export step") : TRANS (labels[i]);
        row.state = i < progress.step ? ExportStepRow::done
                                      : (i == progress.step ? ExportStepRow::running : ExportStepRow::waiting);
        // Judged only once the step is reached, because a total of 0 before that may just mean it
        // has not been set yet. Without copySamples the sample step counts as not needed whatever
        // its total.
        const bool notNeeded = (i == 1 && progress.step >= 1 && (! copySamples || progress.samplesTotal == 0))
                               || (i == 2 && progress.step >= 2 && progress.sectionsTotal == 0);
        if (notNeeded)
        {
            row.state = ExportStepRow::notNeeded;
            row.detail = TRANS ("Not needed");
        }
        // "Not needed" set above takes precedence over the count text.
        if (row.detail.isEmpty())
            row.detail = exportStepDetail (progress, i);
        // Only the running step gets a bar; a finished step with counts keeps its detail text
        // alone.
        if (i == progress.step && exportStepHasCounts (progress, i))
        {
            const auto counts = countsOf (progress, i);
            row.hasFraction = true;
            row.fraction = (double) counts.done / (double) counts.total;
            row.countText = juce::String (counts.done) + "/" + juce::String (counts.total);
        }
        list.rows.push_back (std::move (row));
    }
    return list;
}

// Part seconds are dropped and negative times count as 0: 61500 ms gives 61 seconds and "01:01".
// An hour and a half reads "90:00".
juce::String exportDurationText (std::int64_t milliseconds)
{
    const auto seconds = std::max<std::int64_t> (milliseconds, 0) / 1000;
    const auto minutes = seconds / 60;
    return juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (seconds - 60 * minutes).paddedLeft ('0', 2);
}

} // namespace sarnik
