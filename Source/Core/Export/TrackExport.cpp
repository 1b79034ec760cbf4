/*
 * Loads a project and turns it into a timeline in which one track is picked out by its id. Tempo
 * and time signature are settled on the loaded project first, because the timeline is built from
 * it. Failures come back as a translated text in error, and the return value follows from whether
 * that text is empty.
 */
#include "Core/Export/TrackExport.h"

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Formats/NumberText.h"

#include <cmath>

namespace sarnik
{
namespace
{
/** A time-signature text a track export can use: a whole number from 1 up. */
bool usableMetreText (const OptionalText& text)
{
    // "3" passes; "0", "3.5" and text that is no number do not. The upper bound is the largest
    // 32-bit signed integer.
    const auto value = parseOptionalNumber (text);
    return value && *value > 0.0 && *value == std::floor (*value) && *value <= 2147483647.0;
}
} // namespace

bool prepareTrackExport (SarnikDatabase& db, std::int64_t projectId, const std::string& trackId,
                         ExportTimeline& timeline, std::size_t& trackIndex, juce::String& error,
                         const TrackExportProjectHook& projectHook, bool flattenContainers)
{
    // Must start empty, since the final return reads success from it.
    error.clear();
    Project project;
    const auto loadError = loadProjectFromDatabase (db, projectId, project);
    if (loadError.isNotEmpty())
    {
        juce::Logger::writeToLog ("Track | MIDI file | arrangement data not readable | " + loadError);
        error = juce::translate ("The arrangement data could not be read");
        return false;
    }
    // Runs before the tempo checks, so they judge the project as the hook left it.
    if (projectHook)
        projectHook (project);

    // Known changes come along as the project exports take them; with unknown
    // ones a dragged track should leave with its starting values rather than not at all.
    if (tempoChangesKnown (project))
        dropUnchangingTempoRows (project);
    else if (project.tempoAutomated || project.timeSigAutomated)
    {
        // Flags and rows are cleared together, so the project no longer claims changes that it
        // cannot list.
        project.tempoAutomated = false;
        project.timeSigAutomated = false;
        project.tempoChanges.clear();
        juce::Logger::writeToLog ("Track | tempo changes unknown | using start tempo and time signature | project "
                                  + juce::String (projectId));
    }
    // One unusable half replaces both: a numerator of "3" with no denominator gives 4/4, not 3/4.
    if (! usableMetreText (project.timeSigNum) || ! usableMetreText (project.timeSigDen))
    {
        project.timeSigNum = std::string ("4");
        project.timeSigDen = std::string ("4");
        juce::Logger::writeToLog ("Track | time signature unknown | using 4/4 | project " + juce::String (projectId));
    }

    timeline = buildExportTimeline (project, true, true, true, flattenContainers);

    std::size_t matches = 0;
    // Starts one past the last track, so without a match it points at no track. With several
    // matches it holds the last one, so callers may use it only after true is returned.
    trackIndex = timeline.tracks.size();
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
        if (timeline.tracks[i].id == trackId)
        {
            ++matches;
            trackIndex = i;
        }

    // An unusable timeline is reported ahead of a missing track. The first omission gives the
    // reason, or "unknown" when none was recorded.
    if (! timeline.ok)
    {
        const auto reason = timeline.omissions.empty() ? std::string ("unknown") : timeline.omissions.front().reason;
        error = juce::translate ("The track could not be exported: REASON")
                    .replace ("REASON", juce::String::fromUTF8 (reason.data(), (int) reason.size()));
    }
    else if (matches != 1)
    {
        // Zero matches and duplicate ids end alike for the user; the count in the log tells them
        // apart.
        juce::Logger::writeToLog ("Track | MIDI file | " + juce::String ((juce::uint64) matches) + " tracks match "
                                  + juce::String::fromUTF8 (trackId.data(), (int) trackId.size()));
        error = juce::translate ("The track could not be matched");
    }
    return error.isEmpty();
}

} // namespace sarnik
