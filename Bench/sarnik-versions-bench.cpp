// The version groups of a library of 100,000 projects in 2,000 folders, each
// folder holding pairs of saved-as versions that share their clips and a few
// byte-identical copies: the grouping job (its own connection, the read, the
// grouping, the keys) and the fold of a table of 100,000 rows moved into it,
// timed side by side with the bare read and grouping of the same library
// (BenchVersionGroups.h). The fold runs on the message thread, so its time is
// printed on its own.
//
// The data folder is SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchRatios.h"
#include "BenchRunFolder.h"
#include "BenchVersionGroups.h"

#include "App/Content/Library/VersionGrouping.h"
#include "Core/Database/SarnikDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

using sarnik::SarnikDatabase;

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int libraryProjects = 100000;
constexpr int libraryFolders = 2000;
constexpr int runs = 5;
// Runs on a busy machine give 1.09-1.19x, on a quiet one 1.26-1.35x before the
// job handed its spent read and grouping to a helper to be freed (about 0.06 of
// the floor), 1.17-1.30x since. In shares of the floor's time (the
// job's own log lines and a profile of the run): the job's read is 0.67 of it,
// stepping the same rows and also every uid and reading the columns 0.50 (the
// floor's steps take about 0.37), the projects' records with their folder and
// song keys 0.06 and their hash buffers 0.11; the grouping and the keys by uid
// 0.26; freeing the read's records and the result 0.08; the fold 0.10, most of
// it finding each row's group by uid and sorting the groups' rows. The floor
// groups by numbers only and has no rows, uids or song keys; the table finds
// its rows by uid and the song keys join the autosave copies, so neither can go.
constexpr double target = 1.3;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-versions-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

void exec (sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        fail (std::string (sql).substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

/** The job's log lines are not wanted between the timings. */
class QuietLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

struct Library
{
    Library()
    {
        auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
        auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("sarnik-bench").getChildFile (sarnik::bench::ofThisRun ("versions"));
        folder.deleteRecursively();
        folder.createDirectory();
        file = folder.getChildFile ("sarnik.db");
        SarnikDatabase writer;
        if (!writer.open (file, SarnikDatabase::writerConnection))
            fail (writer.lastError().toStdString());
        auto* db = writer.connection;
        exec (db, "PRAGMA foreign_keys=OFF");
        exec (db, "BEGIN");
        // 50 projects a folder; every tenth is a copy of the one before it.
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                  "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                  "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) "
                  "SELECT i, 'uid-' || i, '/music/folder-' || (i % 2000) || '/set ' || i || '.als', 1, 'ableton', "
                  "'sum' || (CASE WHEN i % 10 = 0 THEN i - 2000 ELSE i END), 1700000000000 + i * 1000, 1000, 0, 0, "
                  "1700000000000, '[]' FROM n");
        // Six clips a project; two projects of a folder share theirs (saved-as versions).
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                  "INSERT INTO clips (project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                  "content_hash) SELECT p.id, p.id, 'arrangement', n.i, 'k' || p.id || '-' || n.i, 1, "
                  "'h' || (p.id % 2000) || '-' || ((p.id / 2000) / 2) || '-' || n.i FROM projects p, n");
        exec (db, "COMMIT");
        writer.analyze();
        writer.close();

        rows.reserve (libraryProjects);
        for (int i = 1; i <= libraryProjects; ++i)
        {
            sarnik::ProjectRow row;
            row.key = "uid-" + juce::String (i);
            row.path = "/music/folder-" + juce::String (i % libraryFolders) + "/set " + juce::String (i) + ".als";
            row.sourceModified = 1700000000000 + (juce::int64)i * 1000;
            rows.push_back (std::move (row));
        }
        // The list load hands the fold a table of its own and the table keeps what comes
        // back: neither that copy nor its freeing is the fold's.
        tables.assign (runs, rows);
        shown.reserve (runs);
    }

    ~Library()
    {
        folder.deleteRecursively();
        // The shared parent goes once no other bench's folder is left in it.
        folder.getParentDirectory().deleteFile();
    }

    juce::File folder, file;
    std::vector<sarnik::ProjectRow> rows;
    std::vector<std::vector<sarnik::ProjectRow>> tables, shown;
};

Library& library()
{
    static Library lib;
    return lib;
}

sarnik::bench::RatioFigures figures;
double foldMs = 0.0;
int groupsFound = 0;
std::size_t bareGrouped = 0;

void versionsBench (benchmark::State& state)
{
    auto& lib = library();
    std::vector<double> folds;
    figures = sarnik::bench::measureSideBySide (
        state, "bare", "job_and_fold",
        [&]
        {
            SarnikDatabase db;
            if (!db.open (lib.file, SarnikDatabase::readerConnection))
                fail (db.lastError().toStdString());
            bareGrouped = sarnik::bench::bareVersionGrouping (db);
        },
        [&]
        {
            const auto result = sarnik::groupProjectVersionsJob (lib.file, [] { return false; });
            if (!result)
                fail ("the grouping job gave nothing");
            groupsFound = result->groups;
            // No copies and no folder too large here: both groupings must agree.
            if ((std::size_t)result->projects != bareGrouped)
                fail ("the job grouped " + std::to_string (result->projects) + " projects, the bare grouping " +
                      std::to_string (bareGrouped));
            if (lib.tables.empty())
                fail ("more runs than tables");
            auto table = std::move (lib.tables.back());
            lib.tables.pop_back();
            folds.push_back (millisecondsOf (
                [&] { lib.shown.push_back (sarnik::buildVersionRows (std::move (table), result->groupOf, {}, {})); }));
            if (lib.shown.back().size() != (std::size_t) (libraryProjects - result->projects + result->groups))
                fail ("the fold shows " + std::to_string (lib.shown.back().size()) + " rows");
        });
    foldMs = median (folds);
    state.counters["fold_ms"] = foldMs;
}
BENCHMARK (versionsBench)
    ->Name ("VersionGroupsOf100000")
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations (runs);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);
    library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::Logger::setCurrentLogger (nullptr);
    if (figures.measured)
    {
        sarnik::bench::printRatioFigures (
            figures,
            "medians of the side-by-side runs, " + std::to_string (libraryProjects) + " projects in " +
                std::to_string (libraryFolders) + " folders, " + std::to_string (groupsFound) + " groups",
            "bare read and grouping", "grouping job and fold", "job and fold as a multiple of the bare work", target, 1,
            "the bare work groups the projects by their numbers alone, the job also reads every uid and song key and "
            "gives each group's projects by uid, and the fold finds each table row's group by its uid and hides the "
            "older versions (" + std::to_string ((int) std::lround (foldMs)) + " ms), which the bare work does not");
        std::printf ("  fold of the table's rows on the message thread, ms: %.1f\n", foldMs);
        std::printf ("  projects in a group of two or more, bare grouping: %zu\n", bareGrouped);
    }
    return 0;
}
