// The library plugin count on a generated library file of 100,000 stored
// devices in 5,000 projects (about 3,000 plugins, a tenth of them without a
// plugin id, a fifth of the devices built-in) with 1,000 installed plugins:
// the reads, the summary and the model, each printed, beside one bare GROUP BY
// of the identity key with its distinct project and track counts, measured in
// the same run so that a busy machine slows both alike. Target: the whole
// count within 4 times the bare query, and under 1 s. The data folder is
// SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchFigures.h"
#include "BenchRunFolder.h"

#include "App/PluginOverview/LibraryPluginCount.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/CalcVersions.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace
{
using namespace sarnik;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int projectCount = 5000;
constexpr int devicesPerProject = 20;
constexpr int pluginCount = 3000;
constexpr int installedCount = 1000;
// The order matters: fill spells out the same four formats in an SQL CASE on the plugin number
// modulo 4. Changing one without the other would give installed entries ids that no stored device
// carries.
const char* const formats[] = {"vst3", "vst2", "au", "clap"};

// Prints before throwing, since main has no handler and the text might otherwise be lost. Being
// noreturn, it lets callers go straight on after a failed check.
[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-pluginoverview-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

// Runs SQL whose rows nobody needs. Only the first 60 characters go into the failure text, as the
// generated INSERT statements are very long.
void exec (sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        fail (sql.substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

// Owns the run's folder, the database in it and the matching installed list. The constructor does
// all generating, so an instance made before the timed loop keeps that cost out of the figures.
class GeneratedLibrary
{
public:
    GeneratedLibrary()
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
        const auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("sarnik-bench").getChildFile (sarnik::bench::ofThisRun ("pluginoverview"));
        folder.deleteRecursively();
        folder.createDirectory();
        const auto file = folder.getChildFile ("sarnik.db");
        {
            // The writer lives only in this block, so it is gone before the reader opens the
            // finished file.
            SarnikDatabase writer;
            if (!writer.open (file, SarnikDatabase::writerConnection))
                fail (writer.lastError().toStdString());
            fill (writer.connection);
            // Comes after fill, so that it sees the tables with their rows in them.
            writer.analyze();
        }
        if (!reader.open (file, SarnikDatabase::readerConnection))
            fail (reader.lastError().toStdString());
        for (int k = 0; k < installedCount; ++k)
        {
            // Takes every third plugin number, 0 to 2997, which stays below pluginCount. So each
            // installed entry has devices in the library, while two thirds of the library's
            // plugins are not installed.
            const int plugin = k * 3;
            InstalledPlugin entry;
            entry.format = formats[plugin % 4];
            // The id, name key and vendor follow the same formulas as fill. For k = 46 the plugin
            // is 138, 138 % 4 picks "au", and the id is "au:138", just as a stored device of that
            // plugin has it. Multiples of 10 get no id on either side, which leaves only names to
            // match them by.
            entry.pluginId = plugin % 10 == 0 ? std::string() : entry.format + ":" + std::to_string (plugin);
            entry.name = "Plugin " + std::to_string (plugin) + "." + entry.format;
            entry.nameKey = "plugin " + std::to_string (plugin);
            entry.vendor = "Maker " + std::to_string (plugin % 200);
            entry.path = "/nowhere/" + entry.name;
            entry.instrumentKind = 1;
            installed.entries.push_back (std::move (entry));
        }
        installed.scanned = true;
        // Called once the list is full, so that the index covers every entry.
        installed.indexSimilarNames();
    }

    ~GeneratedLibrary()
    {
        // The database is closed before its folder goes, since some platforms refuse to delete a
        // file that is still open.
        reader.close();
        folder.deleteRecursively();
        // The shared parent goes once no other bench's folder is left in it.
        folder.getParentDirectory().deleteFile();
    }

    SarnikDatabase reader;
    InstalledPluginList installed;

private:
    // Lets SQLite generate the rows itself through recursive number series. Projects must go in
    // first, because the tracks, devices and calc rows are all selected from that table.
    static void fill (sqlite3* db)
    {
        const auto upTo = [] (int last) { return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (last) + ") "; };
        // One transaction around all the inserts saves a commit for each and leaves no half-filled
        // library behind if one fails.
        exec (db, "BEGIN");
        exec (db, upTo (projectCount) +
                      "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                      "source_size, title, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, "
                      "application_name, imported_at, import_findings) SELECT i, 'uid-' || i, '/music/Set ' || i "
                      "|| '.als', 1, 'ableton', 'sum' || i, 1700000000000 + i * 3600000, 1000, 'Set ' || i, '120', 0, "
                      "'4', '4', 0, 'Live', 1700000000000, '[]' FROM n");
        // Each project gets eight tracks with ids p.id * 8 + 0 to 7: project 1 has 8 to 15,
        // project 2 has 16 to 23, so ids never collide. The device insert relies on this formula
        // to find its track.
        exec (db, "INSERT INTO tracks (id, project_id, daw_id, position, name) SELECT p.id * 8 + t.i, p.id, 't' || t.i, "
                  "t.i, 'Track ' || t.i FROM projects p, (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                  "WHERE i < 7) SELECT i FROM n) t");
        // Spreads the devices over the plugins. Since 7 and 3000 share no factor, 5,000 projects
        // reach every plugin number even for one fixed j. Project 1 with j = 1 gives 7 + 131 =
        // 138.
        const std::string plugin = "((p.id * 7 + d.j * 131) % " + std::to_string (pluginCount) + ")";
        const std::string format = "CASE " + plugin + " % 4 WHEN 0 THEN 'vst3' WHEN 1 THEN 'vst2' WHEN 2 THEN 'au' ELSE 'clap' END";
        // Devices 0, 5, 10 and 15 of each project are built-in; 1, 9 and 17 are instruments, so no
        // built-in one is. Project 1's device 1 gets id 21, track 9 and plugin id 'au:138'. Device
        // ids stay unique because j runs below devicesPerProject, the multiplier.
        exec (db, "INSERT INTO project_devices (id, project_id, track_id, position, format, role, name, plugin_id, name_key, "
                  "vendor) SELECT p.id * " + std::to_string (devicesPerProject) + " + d.j, p.id, p.id * 8 + d.j % 8, d.j, "
                  "CASE WHEN d.j % 5 = 0 THEN 'builtin' ELSE " + format + " END, "
                  "CASE WHEN d.j % 8 = 1 THEN 'instrument' ELSE 'audioFX' END, "
                  "CASE WHEN d.j % 5 = 0 THEN 'Device ' || d.j ELSE 'Plugin ' || " + plugin + " END, "
                  "CASE WHEN d.j % 5 = 0 THEN 'ableton:device' || d.j WHEN " + plugin + " % 10 = 0 THEN '' "
                  "ELSE " + format + " || ':' || " + plugin + " END, "
                  "CASE WHEN d.j % 5 = 0 THEN 'ableton:device' || d.j ELSE 'plugin ' || " + plugin + " END, "
                  "CASE WHEN d.j % 5 = 0 THEN 'Ableton' ELSE 'Maker ' || (" + plugin + " % 200) END "
                  "FROM projects p, (WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < "
                  + std::to_string (devicesPerProject - 1) + ") SELECT j FROM n) d");
        // Marks each project's devices as computed at the version this build reports, so the
        // generated rows count as current without a real import.
        exec (db, "INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at) SELECT id, "
                  "'project-devices', " + std::to_string (currentCalcVersion ("project-devices")) + ", 0 FROM projects");
        exec (db, "COMMIT");
    }

    juce::File folder;
};

/** The bare count: one GROUP BY of the identity key with both distinct counts, every row stepped. */
int groupByFloor (SarnikDatabase& db)
{
    // Rows without a usable plugin id fall back to format, name key and vendor: plugin 10 becomes
    // 'au:plugin 10:Maker 10'. The 80,000 devices that are not built-in fall into 3,000 such keys.
    SarnikDatabase::Statement statement (
        db, "SELECT CASE WHEN plugin_id <> '' AND plugin_id <> 'vst2:0' THEN plugin_id "
            "ELSE format || ':' || name_key || ':' || vendor END AS identity, COUNT(DISTINCT project_id), "
            "COUNT(DISTINCT project_id || ':' || track_id) FROM project_devices WHERE format <> 'builtin' GROUP BY identity");
    int rows = 0;
    std::int64_t sum = 0;
    while (sqlite3_step (statement.stmt) == SQLITE_ROW)
    {
        ++rows;
        // Both counts are read and summed, and the sum is handed to DoNotOptimize, so that
        // fetching the columns stays part of the measured work.
        sum += sqlite3_column_int64 (statement.stmt, 1) + sqlite3_column_int64 (statement.stmt, 2);
    }
    benchmark::DoNotOptimize (sum);
    return rows;
}

// Kept at file scope because main prints the medians after the benchmark has returned. The times
// gain one sample per iteration; the row counts below hold the last iteration's.
std::vector<double> floorMs, countMs, readMs, summaryMs, modelMs;
int floorRows = 0;
std::size_t modelRows = 0;
int deviceRows = 0;

void countBench (benchmark::State& state)
{
    GeneratedLibrary library;
    for (auto _ : state)
    {
        const double floor = millisecondsOf ([&] { floorRows = groupByFloor (library.reader); });
        // A fresh result for each iteration, declared outside the timed lambda so its stage times
        // can be read afterwards.
        LibraryPluginCountResult result;
        const double count = millisecondsOf ([&] { result = countLibraryPlugins (library.reader, &library.installed); });
        if (result.error.isNotEmpty())
            fail (result.error.toStdString());
        floorMs.push_back (floor);
        countMs.push_back (count);
        readMs.push_back (result.readMs);
        summaryMs.push_back (result.summaryMs);
        modelMs.push_back (result.modelMs);
        modelRows = result.model.rows.size();
        deviceRows = result.deviceRows;
        // The library expects seconds, so 250 ms is passed as 0.25. Only the whole count is
        // reported here; the floor appears in main's table.
        state.SetIterationTime (count / 1000.0);
    }
}

BENCHMARK (countBench)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Stops on a mistyped option before any library is generated.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = median (floorMs), count = median (countMs);
    std::printf ("\nmedians, ms, on %d device rows in %d projects with %d installed plugins:\n", deviceRows, projectCount,
                 installedCount);
    std::printf ("  %-28s %8.2f   %d identity keys\n", "bare GROUP BY (floor)", floor, floorRows);
    std::printf ("  %-28s %8.2f\n", "reads", median (readMs));
    std::printf ("  %-28s %8.2f\n", "summary", median (summaryMs));
    std::printf ("  %-28s %8.2f   %zu rows\n", "model", median (modelMs), modelRows);
    // The ratio divides the two medians, so a floor of 50 ms and a count of 150 ms print 3.00. A
    // floor of zero prints 0.00 instead of dividing.
    std::printf ("  %-28s %8.2f   ratio %.2f (target 4), target 1000 ms; the GROUP BY counts the identities, the "
                 "count also reads every device, matches them to the installed plugins and builds each plugin's row "
                 "with its projects (the reads, summary and model above), which the GROUP BY does not\n",
                 "whole count", count, floor > 0 ? count / floor : 0.0);
    // The targets are printed for the reader, not enforced: a slow count still exits with 0.
    return 0;
}
