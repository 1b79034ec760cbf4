/*
 * Prepares the sample files of a timeline, has the FL writer build the project in memory and puts
 * the bytes in place at the target. Sample paths are moved from the temporary folder to the final
 * one before writing, because the project is opened from there later. The timeline itself is only
 * read; the changed paths travel beside it in one entry per track.
 */
#include "Core/Export/FlStudio/FlStudioExport.h"

#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Platform/PathRules.h"

namespace sarnik
{

// With /out/tmp as temporary and /out/Song as final folder, /out/tmp/Samples/a.wav becomes
// /out/Song/Samples/a.wav.
std::string rebaseExportPath (const std::string& path, const juce::File& temporaryFolder, const juce::File& finalFolder)
{
    const auto style = platform::currentPathStyle();
    const auto text = juce::String::fromUTF8 (path.c_str());
    if (! platform::isAbsolutePath (text, style))
        return path;
    const auto folder = temporaryFolder.getFullPathName();
    juce::File file (text);
    if (platform::isInsideFolder (text, folder, style))
        file = finalFolder.getChildFile (file.getRelativePathFrom (temporaryFolder));
    return file.getFullPathName().toStdString();
}

FlExportResult writeFlExport (const ExportTimeline& timeline, const juce::File& target, const juce::File& finalFolder)
{
    FlExportResult result;
    // Only the sample files change with the rebase: the notes stay where they are.
    FlSampleFiles samples (timeline.tracks.size());
    const auto temporary = target.getParentDirectory();
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    {
        const auto& track = timeline.tracks[t];
        auto& files = samples[t];
        for (const auto& sample : track.instrumentSamples)
        {
            const auto text = juce::String::fromUTF8 (sample.path.c_str());
            // The file is looked for under its present path, before the rebase, since the final
            // folder may not exist yet.
            if (! juce::File::isAbsolutePath (text) || ! juce::File (text).existsAsFile())
            {
                result.omissions.push_back ({sample.path, "Instrument sample file is missing", {}});
                continue;
            }
            files.instrumentSamples.push_back (sample);
            files.instrumentSamples.back().path = rebaseExportPath (sample.path, temporary, finalFolder);
        }
        // Audio sections are taken over whole, with no check that their files exist.
        files.audioSections = track.audioSections;
        for (auto& section : files.audioSections)
            section.samplePath = rebaseExportPath (section.samplePath, temporary, finalFolder);
    }

    // Days since 30 December 1899 in UTC, where 1 January 1970 is day 25569. Noon on 2 January
    // 1970 gives 1.5 + 25569 = 25570.5.
    const double created = (double)juce::Time::currentTimeMillis() / 86400000.0 + 25569.0;
    auto core = writeFlStudioProject (timeline, flTemplateSet(), created, &samples);
    result.notesWritten = core.notesWritten;
    result.audioClipsWritten = core.audioClipsWritten;
    result.pluginsIncluded = core.pluginsIncluded;
    result.pluginsOmitted = core.pluginsOmitted;
    result.tracksWritten = core.tracksWritten;
    result.pluginsHeld = std::move (core.pluginsHeld);
    result.pluginsRefused = std::move (core.pluginsRefused);
    result.devicesAdded = std::move (core.devicesAdded);

    result.omissions.insert (result.omissions.end(), std::make_move_iterator (core.omissions.begin()),
                             std::make_move_iterator (core.omissions.end()));
    result.notices = std::move (core.notices);

    // After an error from the writer nothing is written, so the target stays untouched.
    if (! core.error.empty())
        result.error = juce::translate (juce::String::fromUTF8 (core.error.c_str())).toStdString();
    else if (writeFileIntoPlace (target, core.bytes.data(), core.bytes.size()) != FilePlacing::placed)
        result.error = juce::translate ("The FL Studio project could not be written").toStdString();
    return result;
}

} // namespace sarnik
