// The detail load and build of one large stored project (200 tracks, 2,000
// clips, 200,000 notes) beside a bare read of the same rows in the same run:
// stepping the clips with their analysis blobs and the tracks, nothing
// decoded. Prints the median of several runs of each and their ratio.

#include "App/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Update/Store/ProjectStore.h"
#include "BenchFigures.h"

#include <sqlite3.h>

#include <algorithm>
#include <iostream>

namespace
{
using namespace sarnik;

constexpr int trackCount = 200;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;

Project largeProject()
{
    Project project;
    project.path = "/bench/large.dawproject";
    project.sourceFormat = "dawproject";
    project.sourceChecksum = "bench";
    project.title = "Large";
    project.tempo = "120";
    project.timeSigNum = "4";
    project.timeSigDen = "4";
    project.calcs = calcsForFormat (project.sourceFormat);
    project.songKey = KnownText::of ("C major", ValueOrigin::computed);

    for (int t = 0; t < trackCount; ++t)
    {
        ProjectTrack track;
        track.id = "t" + std::to_string (t);
        track.name = "Track " + std::to_string (t);
        track.muted = "false";
        project.tracks.push_back (track);

        for (int c = 0; c < clipsPerTrack; ++c)
        {
            Clip clip;
            clip.track = track.id;
            clip.name = "Clip " + std::to_string (c);
            clip.time = std::to_string (c * 16);
            clip.duration = "16";
            clip.timeUnit = "beats";
            ClipContent content;
            content.id = "n" + std::to_string (t) + "-" + std::to_string (c);

            ClipAnalysis analysis;
            std::vector<SoundingNote> sounding;
            for (int n = 0; n < notesPerClip; ++n)
            {
                ContentNote note;
                note.time = std::to_string (n * 0.15);
                note.duration = "0.125";
                note.key = std::to_string (36 + (n * 7 + t) % 48);
                note.vel = "0.8";
                content.notes.push_back (note);

                SoundingNote heard;
                heard.time = (std::int64_t) (n * 144);
                heard.duration = 120;
                heard.key = 36 + (n * 7 + t) % 48;
                heard.vel = "0.8";
                sounding.push_back (heard);
            }
            clip.contents.push_back (std::move (content));
            project.clips.push_back (std::move (clip));

            analysis.usedTicks = KnownInteger::of (16 * 960, ValueOrigin::computed);
            analysis.noteCount = KnownInteger::of (notesPerClip, ValueOrigin::computed);
            analysis.pitchLow = KnownInt32::of (36, ValueOrigin::computed);
            analysis.pitchHigh = KnownInt32::of (83, ValueOrigin::computed);
            analysis.key = KnownText::of ("C major", ValueOrigin::computed);
            analysis.keyFits = KnownInteger::of (1, ValueOrigin::computed);
            analysis.fingerprint = KnownText::of ("f" + std::to_string (t * clipsPerTrack + c), ValueOrigin::computed);
            analysis.usedExpressions = KnownUsedExpressions::unknown ("keine");
            analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (sounding), ValueOrigin::computed);
            project.clipAnalyses.push_back (std::move (analysis));
        }
    }
    return project;
}

/** The rows the detail load reads, as it reads them (the project's
    arrangement clips with their analysis, unsorted, and its tracks), each
    column fetched as its stored type and the bytes of texts and blobs
    touched. Sorting in the statement would carry the blobs through a sorter,
    which the load avoids. */
std::size_t bareRead (SarnikDatabase& db, std::int64_t projectId)
{
    std::size_t bytes = 0;
    const char* statements[] = {
        "SELECT c.id, c.track_id, c.arrangement_index, c.name, c.color, c.time, c.time_unit, c.enable, ca.used_ticks, "
        "ca.used_reason, ca.note_count, ca.note_count_reason, ca.pitch_low, ca.pitch_high, ca.pitch_reason, ca.key, "
        "ca.key_reason, ca.used_notes, ca.used_notes_reason, ca.used_expressions, ca.used_expressions_reason, "
        "ca.fingerprint, ca.fingerprint_reason FROM clips c LEFT JOIN clip_analysis ca ON ca.clip_id = c.id "
        "WHERE c.project_id = ?1 AND c.placement = 'arrangement'",
        "SELECT id, parent_track_id, position, daw_id, name, color, muted FROM tracks WHERE project_id = ?1 "
        "ORDER BY position",
    };
    for (const auto* sql : statements)
    {
        SarnikDatabase::Statement statement (db, sql);
        sqlite3_bind_int64 (statement.stmt, 1, projectId);
        const int columns = sqlite3_column_count (statement.stmt);
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column)
            {
                const auto type = sqlite3_column_type (statement.stmt, column);
                if (type == SQLITE_BLOB || type == SQLITE_TEXT)
                {
                    const auto* data = (const unsigned char*) sqlite3_column_blob (statement.stmt, column);
                    const auto size = (std::size_t) sqlite3_column_bytes (statement.stmt, column);
                    bytes += size + (size > 0 ? data[size - 1] & 1u : 0u);
                }
                else
                {
                    bytes += (std::size_t) (sqlite3_column_int64 (statement.stmt, column) & 1);
                }
            }
    }
    return bytes;
}
} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-detail-bench");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("library.db");

    std::int64_t projectId = 0;
    {
        SarnikDatabase writer;
        if (! writer.open (file, 0))
        {
            std::cerr << "library not open: " << writer.lastError() << "\n";
            return 1;
        }
        const auto project = largeProject();
        ProjectWriter::Result result;
        writer.exec ("BEGIN IMMEDIATE");
        if (const auto error = storeScannedProject (writer, project, result); error.isNotEmpty())
        {
            std::cerr << "not stored: " << error << "\n";
            return 1;
        }
        writer.exec ("COMMIT");
        projectId = result.projectId;
    }

    SarnikDatabase reader;
    if (! reader.open (file, 1))
    {
        std::cerr << "reader not open: " << reader.lastError() << "\n";
        return 1;
    }

    // SARNIK_DETAIL_BENCH_RUNS raises the count, for profiling the timed part.
    const int runs = std::max (9, juce::SystemStats::getEnvironmentVariable ("SARNIK_DETAIL_BENCH_RUNS", {}).getIntValue());
    std::vector<double> bare, load, build;
    std::size_t bytes = 0, rows = 0, notes = 0;
    for (int run = 0; run < runs; ++run)
    {
        bare.push_back (bench::millisecondsOf ([&] { bytes = bareRead (reader, projectId); }));

        ProjectDetailData data;
        load.push_back (bench::millisecondsOf ([&]
        {
            if (const auto result = loadProjectDetailData (reader, projectId, data, projectViewNoteLimit); result.failed())
                std::cerr << "load failed: " << result.getErrorMessage() << "\n";
        }));
        ProjectDetails details;
        build.push_back (bench::millisecondsOf ([&] { details.build (data); }));
        rows = details.clipRows.size();
        notes = 0;
        for (const auto& entry : details.clipNotes)
            notes += entry.notes != nullptr ? entry.notes->size() : 0;
    }

    std::vector<double> total;
    for (int run = 0; run < runs; ++run)
        total.push_back (load[(std::size_t) run] + build[(std::size_t) run]);

    const auto bareMs = bench::median (bare);
    const auto totalMs = bench::median (total);
    std::cout << "project: " << trackCount << " tracks, " << trackCount * clipsPerTrack << " clips, "
              << trackCount * clipsPerTrack * notesPerClip << " notes (" << rows << " clip rows, " << notes
              << " notes placed)\n";
    std::cout << "bare read of the same rows, ms (median of " << runs << "): " << bareMs << " (" << bytes << " bytes)\n";
    std::cout << "detail load, ms: " << bench::median (load) << "\n";
    std::cout << "detail build, ms: " << bench::median (build) << "\n";
    std::cout << "detail load and build, ms: " << totalMs << "\n";
    std::cout << "ratio to the bare read: " << (bareMs > 0 ? totalMs / bareMs : 0.0) << " (target: at most 3)\n";
    std::cout << "target under 150 ms: " << (totalMs < 150.0 ? "met" : "not met") << "\n";
    if (juce::SystemStats::getEnvironmentVariable ("SARNIK_KEEP_BENCH_LIBRARY", {}).isEmpty())
        folder.deleteRecursively();
    return 0;
}
