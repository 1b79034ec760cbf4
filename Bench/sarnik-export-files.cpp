// Exports project files as MIDI and audio files the way the program's export
// panel does, and says what the files should hold:
//
//     sarnik-export-files tracks|clips TARGET MANIFEST INPUT...
//
// stores every INPUT in a fresh library in the data folder (SARNIK_DATA_DIR),
// runs the MIDI and audio export of all of them into TARGET (one folder per
// project; tracks mode: MIDI tracks and audio tracks; clips mode: MIDI clips,
// samples and masters) with the playback engine's audio track render, and
// writes MANIFEST as JSON: the published folder and report, and per project
// its folder, tempo, metre, the notes its track files must hold and the length
// of its audio tracks in frames, or its clips' note count. scripts/check-export-files
// reads the files against it.

#include "Audio/AudioTrackRender.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/MidiFileWriting.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Runs/BulkExportRun.h"
#include "Core/Export/Runs/ExportWorkFolder.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
using namespace sarnik;

int fail (const juce::String& text)
{
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    return 1;
}

juce::var noteList (const ExportTimeline& timeline)
{
    // The notes a MIDI track file takes: the writer's own rules.
    juce::Array<juce::var> notes;
    for (const auto& track : timeline.tracks)
        for (const auto& note : track.notes)
        {
            if (note.disabled || ! std::isfinite (note.start) || ! std::isfinite (note.length) || note.start < 0.0
                || note.length <= 0.0)
                continue;
            const auto tick = std::llround (note.start * 960.0);
            const auto length = std::llround (note.length * 960.0);
            if (tick < 0 || length <= 0 || note.key < 0 || note.key > 127 || note.velocity < 1 || note.velocity > 127
                || note.channel < 0 || note.channel > 15)
                continue;
            notes.add (juce::Array<juce::var> {(juce::int64) tick, (juce::int64) length, note.key, note.velocity,
                                               note.channel});
        }
    return notes;
}

/** Frames of each audio track: the timeline's start to its latest section end; -1 when none is written. */
juce::int64 audioFrames (const ExportTimeline& timeline)
{
    const auto map = buildTempoMap (timeline.tempo, timeline.tempoChanges);
    double longest = 0.0;
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            longest = std::max (longest, map.secondsAt (section.end));
    return std::isfinite (longest) ? (juce::int64) std::ceil (longest * 48000.0) : -1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
        return fail ("usage: sarnik-export-files tracks|clips TARGET MANIFEST INPUT...");
    const juce::String mode (argv[1]);
    if (mode != "tracks" && mode != "clips")
        return fail ("Unknown mode: " + mode);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto target = cwd.getChildFile (argv[2]);
    const auto manifestFile = cwd.getChildFile (argv[3]);

    const auto dataFolder = dataFolderPath();
    if (! dataFolder.createDirectory())
        return fail ("The data folder cannot be made: " + dataFolder.getFullPathName());
    const auto database = dataFolder.getChildFile ("sarnik.db");
    SarnikDatabase db;
    if (! db.open (database, SarnikDatabase::writerConnection))
        return fail ("The library cannot be opened: " + db.lastError());

    std::vector<ExportScopeEntry> entries;
    for (int i = 4; i < argc; ++i)
    {
        const auto input = cwd.getChildFile (argv[i]);
        auto scan = scanProjectFile (input, nullptr, nullptr, {});
        if (scan.error.isNotEmpty())
        {
            std::printf ("not read: %s: %s\n", input.getFullPathName().toRawUTF8(), scan.error.toRawUTF8());
            continue;
        }
        ProjectWriter::Result stored;
        db.exec ("BEGIN IMMEDIATE");
        if (const auto error = storeScannedProject (db, scan.project, stored); error.isNotEmpty())
        {
            db.exec ("ROLLBACK");
            std::printf ("not stored: %s: %s\n", input.getFullPathName().toRawUTF8(), error.toRawUTF8());
            continue;
        }
        db.exec ("COMMIT");
        SarnikDatabase::Statement uid (db, ("SELECT uid FROM projects WHERE id = " + juce::String (stored.projectId)).toRawUTF8());
        if (uid.stmt == nullptr || sqlite3_step (uid.stmt) != SQLITE_ROW)
            return fail ("No uid for " + input.getFullPathName());
        entries.push_back ({juce::String::fromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (uid.stmt, 0))),
                            {}, stored.projectId});
    }

    BulkExportOptions options;
    options.midi = true;
    options.folderPerProject = true;
    options.tracks = mode == "tracks";
    options.audioTracks = options.tracks;
    options.samples = ! options.tracks;
    options.masters = ! options.tracks;

    juce::Array<juce::var> projects;
    std::map<juce::String, int> folderUses;
    for (const auto& entry : entries)
    {
        auto* project = new juce::DynamicObject();
        ProjectDetailData data;
        if (loadProjectExportData (db, entry.key, data).failed())
            continue;
        const juce::File file (juce::String::fromUTF8 (data.path.c_str()));
        const auto name = data.title && ! data.title->empty() ? juce::String::fromUTF8 (data.title->c_str())
                                                               : file.getFileNameWithoutExtension();
        const auto folderName = juce::String::fromUTF8 (safeFileName (name.toStdString(), "Project").c_str()) + "_export";
        const int use = ++folderUses[folderName];
        project->setProperty ("file", file.getFullPathName());
        project->setProperty ("folder", numberedFolderName (folderName, use));

        Project model;
        if (loadProjectFromDatabase (db, entry.projectId, model).isEmpty())
        {
            // The stored audio plays from where the export unpacks it.
            unpackProjectSamples (model.clips, file, exportUnpackFolder (dataFolder, model.path), [] { return false; });
            // As the export does: unchanging tempo rows are none, and no time signature is 4/4.
            if (tempoChangesKnown (model))
                dropUnchangingTempoRows (model);
            assumeFourFour (model);
            const auto timeline = buildExportTimeline (model, true, true, true, false);
            project->setProperty ("timelineOk", timeline.ok);
            project->setProperty ("tempo", timeline.tempo);
            // The tempo in force at the first beat: a changing tempo starts where its course does.
            const auto start = timeline.tempoAutomated ? tempoStepsOf (timeline.tempoChanges, timeline.tempo, maxMidiFileTick)
                                                       : std::vector<TempoStep> {};
            project->setProperty ("startTempo", start.empty() ? timeline.tempo : start.front().bpm);
            project->setProperty ("numerator", timeline.numerator);
            project->setProperty ("denominator", timeline.denominator);
            project->setProperty ("notes", noteList (timeline));
            project->setProperty ("audioFrames", audioFrames (timeline));
        }
        std::int64_t clipNotes = 0;
        for (const auto& clip : data.clipFacts)
            if (clip.usedTicks.known && clip.usedNotes.ok)
                clipNotes += (std::int64_t) clip.usedNotes.items().size();
        project->setProperty ("clipNotes", (juce::int64) clipNotes);
        projects.add (juce::var (project));
    }
    db.close();

    BulkExportRun run (database, entries, options, target, dataFolder, audioTrackRenderer());
    run.run();
    const auto progress = run.progressSnapshot();
    if (progress.failed)
        return fail ("The export failed: " + progress.message);

    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("mode", mode);
    manifest->setProperty ("folder", progress.folder.getFullPathName());
    manifest->setProperty ("report", progress.reportFile.getFullPathName());
    manifest->setProperty ("projects", projects);
    if (! manifestFile.replaceWithText (juce::JSON::toString (juce::var (manifest))))
        return fail ("The manifest cannot be written: " + manifestFile.getFullPathName());
    std::printf ("folder: %s\nreport: %s\nprojects: %d, problems: %d\n", progress.folder.getFullPathName().toRawUTF8(),
                 progress.reportFile.getFullPathName().toRawUTF8(), progress.tally.projects,
                 (int) progress.tally.problems.size());
    return 0;
}
