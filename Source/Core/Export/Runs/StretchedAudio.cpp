/*
 * Replaces audio sections whose length on the timeline differs from the length of their sample
 * range with rendered files that play at their own speed. Each such section is put alone on a
 * small timeline, handed to a renderer in a temporary folder, and its result moved into the
 * export's samples folder. The timeline is changed in place: a rendered section points to its new
 * file, while one that fails leaves its track and becomes an omission. Cancellation is asked
 * before each section and again after its render.
 */
#include "Core/Export/Runs/StretchedAudio.h"

#include "Core/Platform/SafeFileName.h"

#include <cmath>
#include <utility>

namespace sarnik
{
namespace
{
constexpr double stretchTolerance = 1e-9;

// Counted up front so that progress has a fixed total; it must use the same test as the loop in
// renderStretchedAudio.
int stretchedTotal (const ExportTimeline& timeline)
{
    int total = 0;
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            total += isStretchedSection (section, timeline.tempo) ? 1 : 0;
    return total;
}

// Section positions are in beats: 8 beats at tempo 120 give 8 * 60 / 120 = 4 seconds. The tempo
// must not be zero, which isStretchedSection rules out first.
double timelineSeconds (const ExportAudioSection& section, double tempo)
{
    return (section.end - section.start) * 60.0 / tempo;
}

/** The name the renderer gives the one track of a section's timeline. */
const char* const sectionTrackName = "stretched";

/** Renders one section; on success the rendered file sits at target and `problems` holds what
    the renderer met on the way (a sample that ended early). Returns the failure text, empty when done. */
juce::String renderSection (const ExportTimeline& timeline, const ExportAudioSection& section,
                            const juce::File& exportFolder, const std::string& projectFile,
                            const std::function<bool()>& shouldCancel, const StretchedSectionRenderer& renderer,
                            juce::File& target, bool& cancelled, std::vector<juce::String>& problems)
{
    // A name not yet taken, so the recursive deletes below remove only what this render made.
    const auto renderFolder = exportFolder.getNonexistentChildFile ("stretch", {}, false);
    if (! renderFolder.createDirectory().wasOk())
        return juce::translate ("The target folder could not be created");

    SectionRenderOutcome outcome;
    if (renderer)
        outcome = renderer (stretchedSectionTimeline (timeline, section), renderFolder, projectFile, shouldCancel);
    // The file name follows from sectionTrackName; the two must change together.
    const auto rendered = renderFolder.getChildFile ("Audio tracks").getChildFile ("stretched.wav");
    // Asked before the outcome is read, so a render stopped halfway counts as cancelled and not as
    // a failed section.
    if (shouldCancel())
    {
        cancelled = true;
        renderFolder.deleteRecursively();
        return {};
    }

    const auto samples = exportSamplesFolder (exportFolder);
    const auto source = exportSampleFile (section.samplePath);
    const auto base = safeFileName (source.getFileNameWithoutExtension().toStdString(), "sample");
    target = samples.getNonexistentChildFile (juce::String::fromUTF8 (base.c_str()) + " stretched", ".wav", true);
    // The move comes last and needs exactly one written file; it must happen before the render
    // folder is deleted with everything in it.
    const bool done = outcome.written == 1 && rendered.existsAsFile() && samples.createDirectory().wasOk()
                      && rendered.moveFileTo (target);
    renderFolder.deleteRecursively();
    if (done)
    {
        problems = std::move (outcome.messages);
        return {};
    }
    // The most specific text wins: the renderer's error, then its first message, then a general
    // one. It must not be empty, as the caller takes an empty text for success.
    if (outcome.error.isNotEmpty())
        return outcome.error;
    if (! outcome.messages.empty() && outcome.messages.front().isNotEmpty())
        return outcome.messages.front();
    return juce::translate ("Stretched audio could not be rendered");
}
} // namespace

bool isStretchedSection (const ExportAudioSection& section, double tempo)
{
    if (! std::isfinite (tempo) || tempo <= 0.0)
        return false;
    // At tempo 120, beats 0 to 8 last 4 seconds: a sample range of 4 seconds is plain, one of 5 is
    // stretched.
    return std::abs (timelineSeconds (section, tempo) - (section.sampleEnd - section.sampleStart)) > stretchTolerance;
}

ExportTimeline stretchedSectionTimeline (const ExportTimeline& timeline, const ExportAudioSection& section)
{
    ExportTimeline single;
    single.ok = true;
    single.tempo = timeline.tempo;
    single.numerator = timeline.numerator;
    single.denominator = timeline.denominator;
    ExportTrack track;
    track.name = sectionTrackName;
    auto moved = section;
    // Moved to the start with its length kept: beats 16 to 24 become 0 to 8.
    moved.end = section.end - section.start;
    moved.start = 0.0;
    // Cleared only in this copy; the replacement section is copied from the original and keeps its
    // flag.
    moved.disabled = false;
    track.audioSections.push_back (std::move (moved));
    single.tracks.push_back (std::move (track));
    return single;
}

// shouldCancel is called unchecked and must be set; progress, renderer and origins may be empty.
// After a cancel, finished tracks keep their new sections and the current one still has its old
// ones.
StretchRenderResult renderStretchedAudio (ExportTimeline& timeline, const juce::File& exportFolder,
                                          const std::string& projectFile, const std::function<bool()>& shouldCancel,
                                          const ExportStepProgress& progress, const StretchedSectionRenderer& renderer,
                                          ExportSampleOrigins* origins)
{
    StretchRenderResult result;
    const int total = stretchedTotal (timeline);
    int handled = 0;
    if (progress)
        progress (0, total);

    // Gathered for one cleanup after the last track, since a later section may still use the same
    // sample.
    std::vector<juce::File> replacedSources;
    for (auto& track : timeline.tracks)
    {
        std::vector<ExportAudioSection> kept;
        for (const auto& section : track.audioSections)
        {
            if (shouldCancel())
            {
                result.cancelled = true;
                return result;
            }
            if (! isStretchedSection (section, timeline.tempo))
            {
                kept.push_back (section);
                continue;
            }
            juce::File target;
            bool cancelled = false;
            std::vector<juce::String> problems;
            const auto failure = renderSection (timeline, section, exportFolder, projectFile, shouldCancel, renderer,
                                                target, cancelled, problems);
            if (cancelled)
            {
                result.cancelled = true;
                return result;
            }
            if (failure.isEmpty())
            {
                replacedSources.push_back (exportSampleFile (section.samplePath));
                auto plain = section;
                plain.samplePath = target.getFullPathName().toStdString();
                if (origins != nullptr)
                    (*origins)[plain.samplePath] = section.samplePath;
                plain.sampleStart = 0.0;
                // The range now equals the timeline length, so isStretchedSection no longer picks
                // this section.
                plain.sampleEnd = timelineSeconds (section, timeline.tempo);
                kept.push_back (std::move (plain));
                ++result.rendered;
                // The section is kept, but what went wrong in it belongs in the report, under its own track.
                const juce::String renderedName (sectionTrackName);
                // On track "Drums", both "stretched: ended early" and "ended early" become "Drums:
                // ended early".
                for (const auto& problem : problems)
                    timeline.notices.push_back (
                        track.name
                        + (problem.startsWith (renderedName) ? problem.substring (renderedName.length()) : ": " + problem)
                              .toStdString());
            }
            else
            {
                timeline.omissions.push_back ({ section.samplePath, failure.toStdString(), {} });
            }
            // Failed sections count too, so progress still reaches the total.
            ++handled;
            if (progress)
                progress (handled, total);
        }
        track.audioSections = std::move (kept);
    }
    deleteUnreferencedCopies (timeline, exportSamplesFolder (exportFolder), replacedSources);
    return result;
}

} // namespace sarnik
