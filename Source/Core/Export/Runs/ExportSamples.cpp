/*
 * Gathers the audio files a timeline plays into the export's "Samples" folder and keeps that
 * folder in step with what is finally written. collectExportSamples runs first: it copies the
 * files, points the timeline at the copies and records where each came from. After the writer has
 * run, keepWrittenSamples deletes copies that no written clip plays and rewrites omission paths
 * for the reader. The map of origins links the two steps, since it leads from a copy back to its
 * source.
 */
#include "Core/Export/Runs/ExportSamples.h"

#include "Core/Export/SavedFiles.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Platform/WholeFile.h"

#include <utility>

namespace sarnik
{
namespace
{
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The copies made in one call, in the order made. */
class CopyList
{
public:
    // The origins map is not owned and may be null; it must outlive this object.
    CopyList (juce::File folder, ExportSampleOrigins* originsToFill)
        : samples (std::move (folder)), origins (originsToFill)
    {
    }

    /** The path the timeline should play instead of source, or empty when the copy failed. */
    std::string copyOf (const juce::File& source, bool& copiedNow)
    {
        // Stays false when an existing file is reused, so the caller can tell whether a file was
        // really written.
        copiedNow = false;
        // A file already in the sample folder is played where it is instead of being copied again.
        if (source.isAChildOf (samples))
            return pathOf (source);
        // Clips that share a source share its copy, across all tracks, because one list serves the
        // whole call.
        for (const auto& [from, to] : copies)
            if (from == source)
                return pathOf (to);
        const auto name = safeFileName (source.getFileNameWithoutExtension().toStdString(), "sample");
        // Two different sources may have the same name, so a taken name gets a number in brackets
        // instead of being overwritten.
        const auto target = samples.getNonexistentChildFile (juce::String::fromUTF8 (name.c_str()),
                                                             source.getFileExtension(), true);
        // A failure is not remembered, so the next clip with this source tries again.
        if (! copyRegularFile (source, target))
            return {};
        copies.emplace_back (source, target);
        if (origins != nullptr)
            (*origins)[pathOf (target)] = pathOf (source);
        copiedNow = true;
        return pathOf (target);
    }

private:
    juce::File samples;
    ExportSampleOrigins* origins;
    std::vector<std::pair<juce::File, juce::File>> copies;
};

// Counts uses, not distinct files, because the progress advances once for each clip or instrument
// sample even when the copy is shared.
int copyTotal (const ExportTimeline& timeline, bool includeInstrumentSamples)
{
    int total = 0;
    for (const auto& track : timeline.tracks)
        total += (int) track.audioSections.size() + (includeInstrumentSamples ? (int) track.instrumentSamples.size() : 0);
    return total;
}

/** Why the file cannot be copied before a byte of it is read; null when it can. */
const char* unusableReason (const juce::File& source, const char* missing)
{
    // Tested first, so a missing file gets the caller's wording and only an existing one can be
    // called irregular.
    if (! source.existsAsFile())
        return missing;
    return isRegularFile (source) ? nullptr : "The sample is not a regular file";
}

/** The file's path inside the export folder when path names its place in the final folder. */
std::string temporaryPathOf (const std::string& path, const juce::File& exportFolder, const juce::File& finalFolder)
{
    // With the final folder /out/Song and the export folder /tmp/x, "/out/Song/Samples/a.wav"
    // becomes "/tmp/x/Samples/a.wav". A path outside the final folder, or not absolute, is
    // returned as it is.
    const auto file = exportSampleFile (path);
    if (finalFolder == juce::File() || ! file.isAChildOf (finalFolder))
        return path;
    return pathOf (exportFolder.getChildFile (file.getRelativePathFrom (finalFolder)));
}
} // namespace

juce::File exportSamplesFolder (const juce::File& exportFolder)
{
    return exportFolder.getChildFile ("Samples");
}

// The name comes from a hash of the project path, so the same path leads to the same folder and
// none of its characters reach the folder name. Without a data folder the result is an empty File.
juce::File exportUnpackFolder (const juce::File& dataFolder, const std::string& projectPath)
{
    if (dataFolder == juce::File())
        return {};
    return dataFolder.getChildFile ("samples")
        .getChildFile ("project-" + juce::String (sha256Hex (projectPath.data(), projectPath.size()).substr (0, 16)));
}

juce::File exportSampleFile (const std::string& path)
{
    const auto text = juce::String::fromUTF8 (path.c_str());
    // juce::File expects an absolute path. Others give an empty File, which callers treat as a
    // missing file.
    if (! juce::File::isAbsolutePath (text))
        return {};
    return juce::File (text);
}

// Returns true only when cancelled. Tracks finished by then already point at their copies, while
// the current one keeps its old list, and the copies stay on disk.
bool collectExportSamples (ExportTimeline& timeline, const juce::File& exportFolder, bool includeInstrumentSamples,
                           const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                           const ExportStepProgress& progress, ExportSampleOrigins* origins)
{
    const int total = copyTotal (timeline, includeInstrumentSamples);
    int done = 0;
    const auto report = [&] { if (progress) progress (done, total); };
    report();

    const auto samples = exportSamplesFolder (exportFolder);
    // Without the folder nothing can be copied, so the lists are emptied and a single omission
    // explains it. The result is false because this is not a cancellation.
    if (! samples.createDirectory().wasOk())
    {
        timeline.omissions.push_back ({ "Samples", translated ("The sample folder could not be created"), {} });
        for (auto& track : timeline.tracks)
        {
            track.audioSections.clear();
            if (includeInstrumentSamples)
                track.instrumentSamples.clear();
        }
        return false;
    }

    CopyList copies (samples, origins);
    for (auto& track : timeline.tracks)
    {
        // Surviving sections are built up separately and replace the track's list only once all of
        // them are handled.
        std::vector<ExportAudioSection> kept;
        for (const auto& section : track.audioSections)
        {
            if (shouldCancel())
                return true;
            ++done;
            const auto source = exportSampleFile (section.samplePath);
            if (const auto* reason = unusableReason (source, "The sample file is missing or its path is not absolute"))
            {
                timeline.omissions.push_back ({ section.samplePath, translated (reason), {} });
                report();
                continue;
            }
            bool copiedNow = false;
            auto copy = copies.copyOf (source, copiedNow);
            if (copy.empty())
            {
                timeline.omissions.push_back ({ section.samplePath, translated ("The sample could not be copied"), {} });
                report();
                continue;
            }
            // A real copy can take a while, so cancellation is checked again after it; a reused
            // file skips this.
            if (copiedNow)
            {
                if (notify)
                    notify();
                if (shouldCancel())
                    return true;
            }
            kept.push_back (section);
            kept.back().samplePath = std::move (copy);
            report();
        }
        track.audioSections = std::move (kept);

        // Instrument samples that are not requested keep their original paths.
        if (! includeInstrumentSamples)
            continue;
        std::vector<ExportInstrumentSample> keptSamples;
        for (const auto& sample : track.instrumentSamples)
        {
            if (shouldCancel())
                return true;
            ++done;
            const auto source = exportSampleFile (sample.path);
            const auto* unusable = unusableReason (source, "Instrument sample file is missing");
            bool copiedNow = false;
            // An unusable file leaves the copy empty, so both kinds of failure share the branch
            // below and differ only in the reason.
            auto copy = unusable == nullptr ? copies.copyOf (source, copiedNow) : std::string();
            if (copy.empty())
                timeline.omissions.push_back (
                    { sample.path, translated (unusable != nullptr ? unusable : "The sample could not be copied"), {} });
            else
            {
                keptSamples.push_back (sample);
                keptSamples.back().path = std::move (copy);
            }
            report();
        }
        track.instrumentSamples = std::move (keptSamples);
    }
    return false;
}

bool isFileStillReferenced (const ExportTimeline& timeline, const juce::File& file)
{
    // Paths that are not absolute also resolve to an empty File, so without this test an empty
    // file could match one of them.
    if (file == juce::File())
        return false;
    for (const auto& track : timeline.tracks)
    {
        for (const auto& section : track.audioSections)
            if (exportSampleFile (section.samplePath) == file)
                return true;
        for (const auto& sample : track.instrumentSamples)
            if (exportSampleFile (sample.path) == file)
                return true;
    }
    return false;
}

void deleteUnreferencedCopies (const ExportTimeline& timeline, const juce::File& folder,
                               const std::vector<juce::File>& files)
{
    // Files outside the folder are never deleted, even when they are listed.
    for (const auto& file : files)
        if (file.isAChildOf (folder) && ! isFileStillReferenced (timeline, file))
            file.deleteFile();
}

// Follows copy to source until a path has no entry: with c from b and b from a, c leads to a. A
// path that is not in the map is returned unchanged.
std::string exportSampleOrigin (const ExportSampleOrigins& origins, const std::string& path)
{
    auto origin = path;
    // Each step made a new file from an earlier one, so the chain ends; the bound only guards a bad map.
    for (std::size_t step = 0; step <= origins.size(); ++step)
    {
        const auto found = origins.find (origin);
        if (found == origins.end())
            break;
        origin = found->second;
    }
    return origin;
}

// Needs the omissions from before and after writing, because only their difference shows what the
// writer refused.
void keepWrittenSamples (const ExportTimeline& written, const ExportOmissions& before, ExportOmissions& omissions,
                         const juce::File& exportFolder, const juce::File& finalFolder,
                         const ExportSampleOrigins& origins)
{
    // A file the writer left out as often as it is played is in no written clip.
    std::map<std::string, int> plays;
    for (const auto& track : written.tracks)
    {
        for (const auto& section : track.audioSections)
            ++plays[section.samplePath];
        for (const auto& sample : track.instrumentSamples)
            ++plays[sample.path];
    }
    // Refusals after writing minus those before. A file played 3 times with 3 new refusals is
    // deleted; with 2 it stays.
    std::map<std::string, int> refusals;
    for (const auto& omission : omissions)
        ++refusals[temporaryPathOf (omission.item, exportFolder, finalFolder)];
    for (const auto& omission : before)
        --refusals[temporaryPathOf (omission.item, exportFolder, finalFolder)];

    const auto samples = exportSamplesFolder (exportFolder);
    std::map<std::string, bool> kept;
    if (samples.isDirectory())
        for (const auto& file : samples.findChildFiles (juce::File::findFiles, true, "*"))
        {
            const auto path = pathOf (file);
            const auto played = plays.find (path);
            // Indexing gives 0 for a file that was never refused, so a single play is enough to
            // keep it.
            const bool stays = played != plays.end() && played->second > refusals[path];
            if (! stays)
                file.deleteFile();
            // Deleted files are recorded as false, so their omissions fall through to the origin
            // below.
            kept[path] = stays;
        }

    // A file that stays is named by its place in the final folder, and one that does not by its
    // original source. Items that match neither map, such as plain names, are left alone.
    for (auto& omission : omissions)
    {
        const auto path = temporaryPathOf (omission.item, exportFolder, finalFolder);
        const auto file = exportSampleFile (path);
        if (const auto stays = kept.find (path); stays != kept.end() && stays->second && finalFolder != juce::File())
            omission.item = pathOf (finalFolder.getChildFile (file.getRelativePathFrom (exportFolder)));
        else if (origins.count (path) > 0)
            omission.item = exportSampleOrigin (origins, path);
    }
}

} // namespace sarnik
