/*
 * Writes one stored project's MIDI, audio, sample and master files into a folder of the export.
 * exportProjectFiles loads the project's detail data, settles its name and folder, and then takes
 * one of two paths: with the tracks option the full arrangement is loaded and built into a
 * timeline, otherwise clips and samples are written straight from the detail data. Masters belong
 * to both paths. Counts and failures of both gather in the caller's tally, which is shared between
 * projects. A stop request ends the work early and leaves the files and counts made so far as they
 * are.
 */
#include "Core/Export/Runs/ProjectFileExport.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/ClipProblemText.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ImportLosses.h"
#include "Core/Export/Mixing/SourceMixing.h"
#include "Core/Export/MidiFileWriting.h"
#include "Core/Export/Runs/ExportReport.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Export/SavedFiles.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Update/Store/MasterFileSearch.h"

#include <algorithm>
#include <optional>

namespace sarnik
{

namespace
{
// Limit on the numbered names tried for a project's own folder. When none of them can be made, the
// project is filed as a problem and nothing of it is written.
constexpr int projectFolderAttempts = 10000;

// Reads up to the first null character, because only the pointer is passed and not the string's
// length.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

juce::String safeName (const juce::String& name, const char* fallback)
{
    return utf8 (safeFileName (name.toStdString(), fallback));
}

/** Where a sample's bytes are: inside an archive that prefixes its path, or
    the project file with the stored path. */
struct SampleSource
{
    // The project file itself, or the archive when the sample's path lies inside one.
    juce::File file;
    // Relative to the archive when there is one; otherwise the stored path unchanged.
    std::string path;
    // True when the sample's external field holds exactly the text "true" and no archive applies.
    bool plainFile = false;
};

SampleSource sourceOf (const juce::File& projectFile, const DetailSample& sample)
{
    SampleSource source {projectFile, sample.path, sample.external == "true"};
    const auto path = utf8 (sample.path);
    const auto outer = utf8 (sample.archive);
    // The path must go on past the archive's own path and one separator, or the project file stays
    // the source. With archive "/a/song.zip" and path "/a/song.zip/kick.wav", the 11 characters
    // and the separator are cut and "kick.wav" remains.
    if (outer.isNotEmpty() && path.startsWith (outer) && path.length() > outer.length() + 1)
    {
        source.file = juce::File (outer);
        source.path = path.substring (outer.length() + 1).toStdString();
        source.plainFile = false;
    }
    return source;
}

/** The tempo of the clip files: only a plain positive tempo that is not automated. */
std::optional<double> clipFileTempo (const ProjectDetailData& data)
{
    // An automated tempo has no single value that holds for a whole clip, so the clip files are
    // written without one. The empty result also keeps exportClips from adding its tempo notice.
    if (! data.tempo || data.tempoAutomated)
        return std::nullopt;
    const auto tempo = positiveNumber (*data.tempo);
    return tempo.known ? std::optional<double> (tempo.value) : std::nullopt;
}

// Keeps "could not be read" apart from "uses none": an unreadable set travels on with its reason
// instead of as an empty set, so the MIDI writer can tell the two apart.
KnownUsedExpressions expressionsOf (const ClipFact& clip)
{
    if (clip.usedExpressions.ok)
        return KnownUsedExpressions::of (UsedExpressions {clip.usedExpressions.items(), clip.usedExpressions.curves},
                                         ValueOrigin::computed);
    return KnownUsedExpressions::unknown (clip.usedExpressions.reason);
}

/** The per-project context every problem is filed under. */
struct ProjectContext
{
    // Held by reference, like the tally, so a context must not outlive the call that made it.
    const ExportScopeEntry& entry;
    juce::String name;
    juce::String file;
    // Being a reference, it can be written to through a const context; that is why problem() can
    // be const.
    BulkExportTally& tally;

    // An empty item files the problem under the project as a whole, as is done for a failed load
    // or folder.
    void problem (const juce::String& item, const juce::String& message) const
    {
        tally.addProblem (entry.key, name, file, item, message);
    }
};

// Loads the full project, adjusts it in memory, builds one timeline from it and writes MIDI and
// audio tracks from that timeline. The stored project is read here; the tempo and metre
// adjustments apply to the local copy.
void exportTracks (SarnikDatabase& db, const ProjectContext& context, const BulkExportOptions& options,
                   const juce::File& folder, const juce::File& dataFolder, const std::function<bool()>& shouldCancel,
                   const StretchedSectionRenderer& audioTracks)
{
    Project project;
    // An id below 1 cannot name a stored arrangement, so it gets an error text without a database
    // query and shares the failure path below.
    const auto error = context.entry.projectId < 1 ? juce::String ("The arrangement data could not be read")
                                                   : loadProjectFromDatabase (db, context.entry.projectId, project);
    if (error.isNotEmpty())
    {
        context.problem ({}, error);
        return;
    }
    const juce::File projectFile (utf8 (project.path));
    // Unpacked where the clips export keeps its own, never into the published folder.
    if (const auto unpacked = exportUnpackFolder (dataFolder, project.path); unpacked != juce::File())
        unpackProjectSamples (project.clips, projectFile, unpacked, shouldCancel);
    // Known tempo changes are written; those that change nothing are none.
    if (tempoChangesKnown (project))
        dropUnchangingTempoRows (project);
    // As the project exports do: a project without a time signature is written in 4/4, and says so.
    const bool fourFour = assumeFourFour (project);
    // Must follow the unpacking, the tempo clean-up and the 4/4 assumption, because the timeline
    // is built from the project as those steps leave it.
    const auto timeline = buildExportTimeline (project, true, true, true, false);
    auto& tally = context.tally;
    if (timeline.ok && fourFour)
        context.problem ("MIDI tracks", fourFourNotice());
    if (timeline.ok && options.midi)
    {
        const auto written = writeMidiTracks (timeline, folder, options.combinedMidi, shouldCancel);
        // Added before the error is looked at, so files finished ahead of a failure still count.
        tally.midiTrackFiles += written.filesWritten;
        for (const auto& message : written.notices)
            context.problem ("MIDI tracks", message);
        // "No notes" is said only when nothing else explains the zero: an error, a notice or a
        // stop request can also end with no file written.
        if (written.error.isNotEmpty())
            context.problem ("MIDI tracks", written.error);
        else if (written.filesWritten == 0 && written.notices.isEmpty() && ! shouldCancel())
            context.problem ("MIDI tracks", "The project has no notes to write as MIDI tracks");
    }
    if (timeline.ok && options.audioTracks)
    {
        // Asked before the renderer is looked at, so a project without audio says so even in a run
        // that cannot render.
        const bool anyAudio = std::any_of (timeline.tracks.begin(), timeline.tracks.end(),
                                           [] (const ExportTrack& track) { return ! track.audioSections.empty(); });
        if (! anyAudio)
            context.problem ("Audio tracks", "The project has no audio to write as audio tracks");
        else if (! audioTracks)
            context.problem ("Audio tracks", "Audio tracks cannot be rendered in this run");
        else
        {
            const auto written = audioTracks (timeline, folder, context.file.toStdString(), shouldCancel);
            tally.audioTrackFiles += written.written;
            for (const auto& message : written.messages)
                context.problem ("Audio tracks", message);
            if (written.error.isNotEmpty())
                context.problem ("Audio tracks", written.error);
        }
    }
    // Stands outside the timeline.ok checks, so omissions recorded by a build that failed are
    // still reported.
    for (const auto& omission : timeline.omissions)
        context.problem (utf8 (omission.item), utf8 (omission.reason));
    if (! formatHasSourceMixing (project.sourceFormat))
        for (const auto& omission : importLossOmissions (project))
            context.problem (utf8 (omission.item), utf8 (omission.reason));
}

/** False when a stop request ended the loop. */
bool exportClips (const ProjectContext& context, const ProjectDetailData& data, const juce::String& prefix,
                  const juce::File& folder, const std::function<bool()>& shouldCancel)
{
    const auto tempo = clipFileTempo (data);
    const auto midiFolder = folder.getChildFile ("MIDI");
    // The tally runs on across projects, so the difference to this start value tells whether this
    // project wrote a clip. With 12 files before and 12 after, no tempo notice is added.
    const auto filesBefore = context.tally.midiFiles;
    for (const auto& clip : data.clipFacts)
    {
        if (shouldCancel())
            return false;
        const auto clipName = clip.name && ! clip.name->empty() ? utf8 (*clip.name) : juce::String ("Unnamed clip");
        // The extension is added after the name is made fit for a file, so neither the fallback
        // nor a shortened name can lose it.
        const auto fileName = safeName (prefix + clipName, "clip") + ".mid";
        if (! clip.usedTicks.known || ! clip.usedNotes.ok)
        {
            // Length and notes are both needed. If both are unknown, the reason for the length is
            // the one reported.
            const auto& reason = clip.usedTicks.known ? clip.usedNotes.reason : clip.usedTicks.reason;
            context.problem (fileName, utf8 (clipProblemText (reason)));
            continue;
        }
        // Filled by the writer while copyFileViaTemp runs it, and read only after that call
        // succeeded.
        ClipMidiFileResult written;
        const auto writer = [&] (const juce::File& temporary)
        {
            // The tempo is optional here; the clip's own error text is returned so that
            // copyFileViaTemp passes it on as its failure.
            written = writeClipMidiFile (midiFolder, clipName, clip.id, clip.usedNotes.items(), clip.usedTicks.value,
                                         tempo, temporary, expressionsOf (clip));
            return written.error;
        };
        if (const auto error = copyFileViaTemp (midiFolder, fileName, writer); error.isNotEmpty())
        {
            context.problem (fileName, error);
            continue;
        }
        // Reached only once the file has its final name, so the losses of a clip that failed do
        // not enter the totals.
        auto& tally = context.tally;
        ++tally.midiFiles;
        tally.notesSkipped += written.unreadableNotes;
        tally.notesWithoutVelocity += written.notesWithoutVelocity;
        tally.curveValuesLeftOut += written.curveValuesLeftOut + written.curvesNotMapped;
        tally.notesWithUnfitExpressions += written.notesWithExpressions;
        tally.channelCurvesNotAdded += written.curvesUnknown;
    }
    // Given once per project, since its clips share one tempo, and left out when no clip file was
    // written.
    if (tempo && context.tally.midiFiles > filesBefore)
        if (const auto notice = midiTempoLimitNotice ({ *tempo }); notice.isNotEmpty())
            context.problem ("MIDI clips", notice);
    return true;
}

/** False when a stop request ended the loop. */
bool exportSamples (const ProjectContext& context, const ProjectDetailData& data, const juce::String& prefix,
                    const juce::File& folder, const juce::File& dataFolder, const std::function<bool()>& shouldCancel,
                    const ExportStepProgress& progress)
{
    // Missing and failed samples count as handled too, so the progress reaches the total: three
    // samples with one missing still give 0, 1, 2 and 3 of 3.
    const auto total = (int) data.samples.size();
    if (progress)
        progress (0, total);
    const juce::File projectFile (utf8 (data.path));
    int handled = 0;
    for (const auto& sample : data.samples)
    {
        if (shouldCancel())
            return false;
        const auto sampleName = safeName (utf8 (sample.fileName), "sample");
        if (sample.missing)
        {
            // A missing file is no member of the project, whatever its stored path looks like.
            context.problem (sampleName, "The sample file is missing or its path is not absolute");
            if (progress)
                progress (++handled, total);
            continue;
        }
        const auto source = sourceOf (projectFile, sample);
        // Two steps: the bytes are first brought into the data folder's cache, then copied from
        // there or from the plain file into the export's "Audio" folder.
        const auto unpacked = unpackProjectSample (dataFolder.getChildFile ("samples"), source.file, sample.sampleKey,
                                                   source.path, source.plainFile, replaceFileIn);
        juce::String error = unpacked.error;
        // Skipped when unpacking failed, so the first error is the one reported. The prefix needs
        // no second treatment, as it is built from a project name that already went through
        // safeName.
        if (error.isEmpty())
            error = copyFileViaTemp (folder.getChildFile ("Audio"), prefix + sampleName, copyFileWriter (unpacked.file));
        if (error.isNotEmpty())
            context.problem (sampleName, error);
        else
            ++context.tally.samples;
        if (progress)
            progress (++handled, total);
    }
    return true;
}
} // namespace

// The writer keeps its own copy of the path, so it can run after the caller's argument is gone.
TempFileWriter copyFileWriter (const juce::File& source)
{
    return [source] (const juce::File& temporary)
    { return copyRegularFile (source, temporary) ? juce::String() : juce::String ("The file could not be copied"); };
}

// Captures the text by value for the same reason as copyFileWriter.
TempFileWriter textFileWriter (const juce::String& text)
{
    return [text] (const juce::File& temporary)
    { return writeReportText (temporary, text) ? juce::String() : juce::String ("The report could not be written"); };
}

void exportMasterFiles (const ExportScopeEntry& entry, const juce::File& projectFile, const juce::String& projectName,
                        const juce::File& projectFolder, const juce::String& prefix, BulkExportTally& tally)
{
    const auto file = projectFile.getFullPathName();
    const auto master = findMasterFilesForExport (projectFile, entry.masterPath);
    // Kept apart from "not found", because an unreadable folder says nothing about whether a
    // master exists.
    if (master.status == MasterSearchResult::folderNotReadable)
        return tally.addProblem (entry.key, projectName, file, "Master", "The project folder is not readable");
    if (master.status != MasterSearchResult::found)
        return tally.addProblem (entry.key, projectName, file, "Master", "No master audio file found");
    const juce::File source (master.path);
    const auto fileName = safeName (prefix + source.getFileName(), "master");
    const auto error = copyFileViaTemp (projectFolder.getChildFile ("Audio"), fileName, copyFileWriter (source));
    if (error.isNotEmpty())
        return tally.addProblem (entry.key, projectName, file, fileName, error);
    ++tally.masters;
}

void exportProjectFiles (SarnikDatabase& db, const ExportScopeEntry& entry, const BulkExportOptions& options,
                         const juce::File& exportFolder, const juce::File& dataFolder,
                         const std::function<bool()>& shouldCancel, BulkExportTally& tally,
                         const ExportStatusCallback& status, const ExportStepProgress& progress,
                         const StretchedSectionRenderer& audioTracks)
{
    ProjectDetailData data;
    // No title or path is known at this point, so the key stands in for the name and the file
    // stays empty.
    if (const auto loaded = loadProjectExportData (db, entry.key, data); loaded.failed())
        return tally.addProblem (entry.key, entry.key, {}, {}, loaded.getErrorMessage());

    const juce::File projectFile (utf8 (data.path));
    // An empty title counts as none; a project stored as "Demo.als" is then called "Demo".
    const auto name = data.title && ! data.title->empty() ? utf8 (*data.title)
                                                           : projectFile.getFileNameWithoutExtension();
    if (status)
        status (name);
    const ProjectContext context {entry, name, projectFile.getFullPathName(), tally};

    const auto safeProject = safeName (name, "Project");
    auto folder = exportFolder;
    if (options.folderPerProject)
    {
        // Made exclusively: a folder of that name that appeared meanwhile is never written into.
        folder = createFreeFolder (exportFolder, safeProject + "_export", projectFolderAttempts);
        if (folder == juce::File())
            return context.problem ({}, "The project folder could not be created");
    }
    // Counted once its folder is settled and before a file is written, so a project whose files
    // all fail is still among the projects.
    ++tally.projects;
    // A project that gave nothing leaves no empty folder of its own behind.
    const struct EmptyFolderRemoval
    {
        // Unset when projects share the export folder, which keeps the destructor from touching
        // that shared folder.
        juce::File made;
        ~EmptyFolderRemoval()
        {
            // Runs on every return below. The search is recursive and looks for files, so empty
            // "MIDI" or "Audio" subfolders do not keep the folder alive, while a single file at
            // any depth does. A link put in its place is left alone.
            if (made != juce::File() && made.isDirectory() && ! made.isSymbolicLink()
                && made.findChildFiles (juce::File::findFiles, true).isEmpty())
                made.deleteRecursively (false);
        }
    } removal {options.folderPerProject ? folder : juce::File()};
    // In a shared folder the prefix tells the projects apart, as in "Demo - kick.wav"; a project's
    // own folder needs none.
    const auto prefix = options.folderPerProject ? juce::String() : safeProject + " - ";

    if (options.tracks)
    {
        // The master goes first here because exportTracks can return early, on a failed load for
        // example, and the master does not depend on the arrangement.
        if (options.masters && ! shouldCancel())
            exportMasterFiles (entry, projectFile, name, folder, prefix, tally);
        return exportTracks (db, context, options, folder, dataFolder, shouldCancel, audioTracks);
    }

    // False means a stop request, not a failed clip, so samples and masters are skipped as well.
    if (options.midi && ! exportClips (context, data, prefix, folder, shouldCancel))
        return;
    if (options.samples && ! exportSamples (context, data, prefix, folder, dataFolder, shouldCancel, progress))
        return;
    if (options.masters && ! shouldCancel())
        exportMasterFiles (entry, projectFile, name, folder, prefix, tally);
}

} // namespace sarnik
