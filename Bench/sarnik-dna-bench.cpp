// The Music DNA under load. First the library build of 20,000 projects with
// 2,000,000 clips (100 a project, each with its analysis) against its floor in
// the same run: the five project statements stepped bare and the bare version
// grouping (BenchVersionGroups.h). Then a filter change over 5,000 songs
// in three periods against the nine bare permutation tests of the same period
// lists, which are most of its work.
//
// The ratio benchmarks time both side by side in each iteration, so that a busy
// machine slows them alike; the counters and the summary are medians.

#include "BenchRatios.h"
#include "BenchRunFolder.h"
#include "BenchVersionGroups.h"

#include "App/MusicDna/DnaFigures.h"
#include "Core/Database/SarnikDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using sarnik::SarnikDatabase;

namespace
{
// The SQL in Library and the loop bound of its recursion spell this number out as 20000, so both
// must change together; libraryBuildBench stops when the song count differs from it.
constexpr int libraryProjects = 20000;
// Only the printed clip total uses this; the clip rows come from a recursion over 0 to 99 in the
// SQL.
constexpr int clipsPerProject = 100;
constexpr double buildTarget = 2.0;
constexpr int filterSongs = 5000;
constexpr double filterTarget = 1.5;

// Prints before throwing, so the reason reaches stderr even when nothing catches the exception.
[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-dna-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

// Runs setup SQL that returns no rows. A failure ends the run with the first 60 characters of the
// statement, enough to tell the long inserts apart, and SQLite's own message.
void exec (sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        fail (std::string (sql).substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

// The stored library the build benchmark reads. The constructor fills it with generated rows,
// closes the writer and leaves only the file behind for readers to open.
struct Library
{
    Library()
    {
        auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
        auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("sarnik-bench").getChildFile (sarnik::bench::ofThisRun ("dna"));
        // Rows left under the same name would collide with the fixed ids inserted below.
        folder.deleteRecursively();
        folder.createDirectory();
        file = folder.getChildFile ("sarnik.db");
        SarnikDatabase writer;
        if (! writer.open (file, SarnikDatabase::writerConnection))
            fail (writer.lastError().toStdString());
        auto* db = writer.connection;
        exec (db, "PRAGMA foreign_keys=OFF");
        exec (db, "BEGIN");
        // 20 projects a folder, saved over six years, with a tempo, a key and a signature.
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                  "source_size, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, imported_at, "
                  "import_findings) SELECT i, 'uid-' || i, '/music/folder-' || (i % 1000) || '/song ' || i || '.rpp', 1, "
                  "'reaper', 'sum' || i, 1500000000000 + (i % 2000) * 100000000, 1000, 90 + i % 60, 0, '4', '4', 0, "
                  "1700000000000, '[]' FROM n");
        exec (db, "INSERT INTO project_analysis (project_id, song_key, song_key_reason) SELECT id, "
                  "CASE WHEN id % 3 = 0 THEN 'A minor' ELSE 'C major' END, NULL FROM projects");
        // Four tracks a project, alternately notes and audio, so the content type filter in
        // bareStatements keeps all of them and counts 4 for each project.
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                  "INSERT INTO tracks (project_id, daw_id, position, content_type) SELECT p.id, 't' || n.i, n.i, "
                  "CASE WHEN n.i % 2 = 0 THEN 'notes' ELSE 'audio' END FROM projects p, n");
        // Clip ids are project id times 100 plus the index: project 1 takes 100 to 199, project 2
        // takes 200 to 299. More than 100 clips a project would make the ranges overlap. The hash
        // holds both numbers, so no two clips share one.
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
                  "INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                  "content_hash) SELECT p.id * 100 + n.i, p.id, p.id, 'arrangement', n.i, 'k' || n.i, 1, "
                  "'h' || p.id || '-' || n.i FROM projects p, n");
        // Figures vary with the clip id: note counts run from 0 to 49 and used ticks from 3840 to
        // 9600. Clip 100 gets 0 notes and, as 100 % 7 is 2, 5760 ticks.
        exec (db, "INSERT INTO clip_analysis (clip_id, note_count, note_count_reason, pitch_reason, key_reason, "
                  "fingerprint_reason, used_ticks, used_reason) SELECT id, id % 50, NULL, 'keine', 'keine', 'keine', "
                  "3840 + id % 7 * 960, NULL FROM clips");
        exec (db, "INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('/music', 1700000000000, 0)");
        exec (db, "COMMIT");
        writer.analyze();
        writer.close();
    }

    // Runs at normal program exit, since library() keeps the object in a static.
    ~Library()
    {
        folder.deleteRecursively();
        // The shared parent goes once no other bench's folder is left in it.
        folder.getParentDirectory().deleteFile();
    }

    juce::File folder, file;
};

// Built on the first call, so a run that selects only the filter benchmark never pays for the two
// million clips.
Library& library()
{
    static Library lib;
    return lib;
}

// The five statements of the project read, each stepped to its end and nothing more.
void bareStatements (SarnikDatabase& db)
{
    // INDEXED BY makes SQLite refuse to prepare a statement when the named index is missing or
    // unusable, so a schema change shows up as a failure below and not as a slower floor.
    static const char* const statements[] = {
        "SELECT id,project_id FROM clips",
        "SELECT clip_id,note_count FROM clip_analysis INDEXED BY idx_clip_analysis_note_count",
        "SELECT clip_id,used_ticks FROM clip_analysis INDEXED BY idx_clip_analysis_used_ticks",
        "SELECT project_id,COUNT(*) FROM tracks WHERE content_type LIKE '%notes%' OR content_type LIKE '%audio%' GROUP BY project_id",
        "SELECT p.id,p.path,p.source_format,p.source_modified,p.tempo,a.song_key, a.date_in_file,u.user_year,u.dna_excluded,"
        "p.uid,u.favorite, p.time_sig_num,p.time_sig_den,p.time_sig_automated FROM projects p LEFT JOIN user_project_data u ON "
        "u.project_uid=p.uid LEFT JOIN project_analysis a ON a.project_id=p.id WHERE u.removed_at IS NULL ORDER BY p.id",
    };
    // Adding up the first column gives the loop a result, which DoNotOptimize then keeps alive.
    std::int64_t sum = 0;
    for (const auto* sql : statements)
    {
        SarnikDatabase::Statement statement (db, sql);
        if (statement.stmt == nullptr)
            fail (db.lastError().toStdString());
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
            sum += sqlite3_column_int64 (statement.stmt, 0);
    }
    benchmark::DoNotOptimize (sum);
}

// Filled by the benchmarks and printed by main after they have run; a benchmark left out by the
// command line leaves its figures unmeasured.
sarnik::bench::RatioFigures buildFigures, filterFigures;
std::size_t builtSongs = 0;

void libraryBuildBench (benchmark::State& state)
{
    // Creates the rows before any measuring starts.
    auto& lib = library();
    SarnikDatabase db;
    if (! db.open (lib.file, SarnikDatabase::readerConnection))
        fail (db.lastError().toStdString());
    buildFigures = sarnik::bench::measureSideBySide (
        state, "bare", "build",
        [&]
        {
            bareStatements (db);
            benchmark::DoNotOptimize (sarnik::bench::bareVersionGrouping (db));
        },
        [&]
        {
            // A new object each time, so no run starts from the songs of the one before.
            sarnik::DnaLibrary built;
            if (const auto error = sarnik::loadDnaLibrary (db, built, {}); error.isNotEmpty())
                fail (error.toStdString());
            builtSongs = built.songs.size();
        });
    // Every generated project must come out as a song of its own; merged projects would mean the
    // timing covers a different library.
    if (builtSongs != (std::size_t) libraryProjects)
        fail ("the build gave " + std::to_string (builtSongs) + " songs");
}
// Manual time, because each iteration runs both the floor and the build.
BENCHMARK (libraryBuildBench)->Name ("DnaLibraryOf20000Projects")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

sarnik::DnaLibrary songLibrary()
{
    sarnik::DnaLibrary lib;
    for (int i = 0; i < filterSongs; ++i)
    {
        sarnik::DnaProject p;
        p.id = i + 1;
        p.uid = "uid-" + std::to_string (i);
        p.path = "/music/s" + std::to_string (i) + ".rpp";
        p.sourceFormat = i % 4 == 0 ? "bitwig" : "reaper";
        p.sourceModified = 1500000000000 + (std::int64_t) i * 40000000;
        p.userYear = 2012 + i % 9;
        // Tempos stay between 90 and 150: song 0 has 90, song 1 has 140, song 2 has 129. As 7919
        // and 61 share no factor, all 61 values occur before one repeats.
        p.tempo = 90.0 + (i * 7919) % 61;
        // The remainder is the same as for the year, so songs of one year share a track count: 2
        // in 2012, 10 in 2020.
        p.trackCount = 2 + i % 9;
        p.noteCount = 100 + i % 400;
        p.usedTicks = 960 * (32 + i % 64);
        p.songKey = i % 3 == 0 ? "A minor" : "C major";
        p.timeSignature = "4/4";
        lib.projects.push_back (p);
        sarnik::DnaSong song;
        // Song i has project i as its single version and representative, by position in
        // lib.projects, not by id.
        song.versions = {(std::size_t) i};
        song.representative = (std::size_t) i;
        song.name = "s" + std::to_string (i);
        lib.songs.push_back (song);
    }
    // Comes after the loop because it reads the finished songs and projects.
    lib.summary = sarnik::summarizeDnaLibrary (lib.songs, lib, std::nullopt, {"/music"});
    return lib;
}

void filterChangeBench (benchmark::State& state)
{
    const auto lib = songLibrary();
    const auto first = sarnik::computeDnaFigures (lib, {});
    // The pairs below index periodValues 0 to 2, so any other number of periods has to stop here.
    if (first.periods.size() != 3)
        fail ("expected three periods, got " + std::to_string (first.periods.size()));
    // Three series with the period pairs 0-1, 0-2 and 1-2 give the nine tests. The lists are
    // gathered before timing, so the floor holds the tests alone.
    std::vector<std::pair<std::vector<double>, std::vector<double>>> pairs;
    for (const auto* series : {&first.tempo, &first.tracks, &first.notesPerBeat})
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = j + 1; k < 3; ++k)
                pairs.emplace_back (series->periodValues[j], series->periodValues[k]);
    filterFigures = sarnik::bench::measureSideBySide (
        state, "tests", "figures",
        [&]
        {
            for (const auto& [a, b] : pairs)
                benchmark::DoNotOptimize (sarnik::PermutationTest (a, b, 4000, 1));
        },
        [&] { benchmark::DoNotOptimize (sarnik::computeDnaFigures (lib, {})); });
}
BENCHMARK (filterChangeBench)->Name ("DnaFilterOf5000Songs")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

// Drops log messages so that they neither mix with the printed figures nor add output work to the
// timings.
class QuietLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};
} // namespace

int main (int argc, char** argv)
{
    // Takes out the flags the benchmark library knows; what remains is reported as unrecognized
    // and ends the run.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // JUCE keeps only a pointer to the logger, so it is cleared before quiet goes out of scope.
    juce::Logger::setCurrentLogger (nullptr);
    if (buildFigures.measured)
        sarnik::bench::printRatioFigures (buildFigures,
                                          "medians of the side-by-side runs, " + std::to_string (libraryProjects) + " projects, "
                                              + std::to_string (libraryProjects * clipsPerProject) + " clips",
                                          "bare statements and grouping", "library build", "build as a multiple of the bare work",
                                          buildTarget);
    if (filterFigures.measured)
        sarnik::bench::printRatioFigures (filterFigures,
                                          "medians of the side-by-side runs, " + std::to_string (filterSongs) + " songs, 3 periods",
                                          "nine permutation tests", "figures of the filter",
                                          "figures as a multiple of the tests", filterTarget);
    return 0;
}
