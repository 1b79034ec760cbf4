// Loading the project list of a library of 10,000 projects as the library tab
// does (the pages of records in one read transaction, the display rows, their
// sort, the panel of sections and folders, the table's rows in scope), timed
// side by side with one bare SELECT of the same 28 columns stepped to its end.
// Then the export panel's scopes of the loaded list, timed beside one pass over
// the visible rows that copies each key and looks up its id and master file.
// And the sort by name of 10,000 and of 100,000 rows of the same kinds of
// names and paths, for how the sort grows with the library.
//
// The library lies in a folder of this run's own (named by its process id), below
// SARNIK_DATA_DIR when set, else below the temporary folder: runs side by side never
// share or delete each other's library.

#include "BenchFigures.h"

#include "App/Content/Library/LibraryTabController.h"
#include "App/Content/Library/ProjectRecords.h"
#include "App/Export/ExportScopes.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Database/SarnikDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using sarnik::SarnikDatabase;

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

// The SQL in BenchLibrary spells the same 10,000 out as a literal, so the two must change
// together: projectCount() reports this number, and the export and sort benches size their data by
// it.
constexpr int libraryProjects = 10000;

// The message is printed before the throw because nothing in main catches the exception.
[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-projectlist-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

// Runs SQL that returns no rows. A failure shows the first 60 characters of the statement, enough
// to tell the long inserts apart, and "?" where SQLite gave no message.
void exec (sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        fail (std::string (sql).substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

/** The library as the controller reads it: its connection, its settings in memory. */
class BenchLibrary : public sarnik::LibraryPort
{
public:
    // Fills a new database through a writer connection in a scope of its own, then opens the
    // reader the benches use. Values are derived from the project's id, so every run has the same
    // rows: project 21 gets '/music/folder-1/set 21.als', format 'bitwig' (21 % 7 = 0), no title
    // (21 % 3 = 0) and tempo '111'. Titles repeat on purpose of the modulus: projects 1, 2501 and
    // 7501 are all 'Song 1', which gives the sort equal names to order.
    BenchLibrary()
    {
        // An empty variable counts as unset and falls back to the temporary folder. Process 4321
        // gets sarnik-bench/project-list-4321 below the base.
        auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
        auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("sarnik-bench").getChildFile ("project-list-" + juce::String ((int) getpid()));
        // Process ids come round again: a folder left under the same id would bring its old rows
        // along, and the inserts below use fixed ids from 1.
        folder.deleteRecursively();
        if (!folder.createDirectory())
            fail ("cannot create " + folder.getFullPathName().toStdString());
        const auto file = folder.getChildFile ("sarnik.db");
        {
            SarnikDatabase writer;
            // The inserts follow at once, so opening as a writer has to leave the tables in place.
            if (!writer.open (file, SarnikDatabase::writerConnection))
                fail (writer.lastError().toStdString());
            auto* db = writer.connection;
            // One transaction spans all the inserts; without it SQLite would commit after each
            // statement.
            exec (db, "BEGIN");
            // Ten folders of a thousand projects, each with tracks, clips, scenes and samples.
            exec (db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                      "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                      "source_size, title, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, "
                      "application_name, application_version, imported_at, import_findings) "
                      "SELECT i, 'uid-' || i, '/music/folder-' || (i % 10) || '/set ' || i || '.als', 1, "
                      "CASE WHEN i % 7 = 0 THEN 'bitwig' ELSE 'ableton' END, 'sum' || i, 1700000000000 + i * 1000, 1000, "
                      "CASE WHEN i % 3 = 0 THEN NULL ELSE 'Song ' || (i % 2500) END, CAST(90 + i % 60 AS TEXT), i % 5 = 0, "
                      "'4', '4', 0, 'Ableton Live', '11.' || (i % 4), 1700000000000, '[]' FROM n");
            // The join has no condition, so each project meets each n from 0 to 7: 8 tracks a
            // project, 80,000 in all.
            exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 7) "
                      "INSERT INTO tracks (project_id, daw_id, position, name) SELECT p.id, 't' || n.i, n.i, 'Track ' || n.i "
                      "FROM projects p, n");
            // Twelve clips on each of the tracks at positions 0 and 1: 24 a project, 240,000 in
            // all. None is placed as 'inner', so the clip count in bareSelect takes in all 24. The
            // track's id in use_key_raw keeps the keys apart.
            exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11) "
                      "INSERT INTO clips (project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                      "content_hash, name) SELECT t.project_id, t.id, 'arrangement', n.i, 'k' || t.id || '-' || n.i, 1, 'h', 'Clip' "
                      "FROM tracks t, n WHERE t.position < 2");
            // Four scenes a project, 40,000 in all.
            exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                      "INSERT INTO scenes (project_id, daw_id, position) SELECT p.id, 's' || n.i, n.i FROM projects p, n");
            // Six samples a project, 60,000 in all. Project and number make each path and key
            // distinct: '/s/7-0.wav' and 'ext:7-0' for the first one of project 7.
            exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                      "INSERT INTO samples (project_id, path, file_name, sample_key) SELECT p.id, '/s/' || p.id || '-' "
                      "|| n.i || '.wav', 'file.wav', 'ext:' || p.id || '-' || n.i FROM projects p, n");
            // One missing sample for every fourth project, 2,500 in all. Its expected path,
            // '/s/gone8.wav' for project 8, equals no sample path such as '/s/8-0.wav', so both
            // missing counts in bareSelect come to 1 there.
            exec (db, "INSERT INTO missing_samples (project_id, file_name, expected_path) SELECT id, 'gone.wav', '/s/gone' "
                      "|| id || '.wav' FROM projects WHERE id % 4 = 0");
            // Only projects with even ids get an analysis; for the odd ones the LEFT JOIN in
            // bareSelect yields NULL.
            exec (db, "INSERT INTO project_analysis (project_id, song_key, song_key_reason) SELECT id, 'A minor', NULL "
                      "FROM projects WHERE id % 2 = 0");
            // Every tenth project gets a user row. Of these 1,000, 200 are favorites (ids
            // divisible by 50) and 333 have been opened (ids divisible by 30).
            exec (db, "INSERT INTO user_project_data (project_uid, favorite, last_opened_at, updated_at) SELECT uid, "
                      "id % 50 = 0, CASE WHEN id % 30 = 0 THEN id ELSE NULL END, 1 FROM projects WHERE id % 10 = 0");
            // DISTINCT brings the 10,000 projects down to ten folders, built by the same
            // expression as the project paths so that each project lies below one of them.
            exec (db, "INSERT INTO import_folders (path, added_at, last_read_at) SELECT DISTINCT '/music/folder-' || (id "
                      "% 10), 1, 1 FROM projects");
            exec (db, "COMMIT");
            // Runs after the commit, when the tables hold all their rows.
            writer.analyze();
        }
        // Opened once everything is committed. The bare select and the controller both read
        // through this one connection, so neither side has a setup the other lacks.
        if (!connection.open (file, SarnikDatabase::readerConnection))
            fail (connection.lastError().toStdString());
    }

    // The connection is closed first, so that the database file is no longer held open when its
    // folder is deleted.
    ~BenchLibrary() override
    {
        connection.close();
        folder.deleteRecursively();
    }

    sarnik::LibraryOutcome outcome() override { return {true, 0, {}, folder, {}}; }
    int projectCount() override { return libraryProjects; }
    int pendingWrites() override { return 0; }
    // operator[] answers an unknown key with an empty string and adds it to the map, which is why
    // this reader changes the object.
    juce::String read (const juce::String& key) override { return values[key]; }
    void write (const juce::String& key, const juce::String& value) override { values[key] = value; }
    // Lends the connection; the library keeps ownership and outlives the controllers, which are
    // locals of the benches.
    SarnikDatabase* reader() override { return &connection; }

    juce::File folder;
    SarnikDatabase connection;
    // Shared by every controller of the run, as there is one library: what a controller writes in
    // one bench, the next bench's controller can read.
    std::map<juce::String, juce::String> values;
};

/** Views that keep the rows they are given, as the table and tree copy them. */
class KeptViews : public sarnik::LibraryViews
{
public:
    void setHasProjects (bool) override {}
    void setDetailOpen (bool) override {}
    bool isDetailVisible() override { return false; }
    // Taken by value and moved in, so a copy the caller has to make falls within the caller's
    // timed call. listBench compares the number of rows kept here with the bare select's.
    void setTableRows (std::vector<sarnik::ProjectRow> r) override { rows = std::move (r); }
    void setTableEmptyText (const juce::String&) override {}
    void selectTableProject (const juce::String&) override {}
    void selectAndShowTableProject (const juce::String&) override {}
    void setTreeContent (sarnik::ProjectTreeContent c) override { tree = std::move (c); }
    void setTreeGroupOrder (const juce::StringArray&) override {}
    void setTreeCurrentKey (const juce::String&) override {}
    void setDawFilterEntries (std::vector<sarnik::DawFilterEntry>, int) override {}
    void setExportEnabled (bool) override {}
    void setSearchText (const juce::String&) override {}
    // No search text: listBench needs the list to show every project, or its row check fails.
    juce::String searchText() override { return {}; }
    void setRecentSearches (const juce::StringArray&) override {}
    bool isImportDialogVisible() override { return false; }
    void showImportDialog (bool) override {}
    void setImportPhase (int) override {}
    int importPhase() override { return 0; }
    void setImportCanPause (bool) override {}
    void setImportFolders (std::vector<sarnik::ImportFolderResult>, bool) override {}
    void setImportProgress (sarnik::ImportProgress) override {}
    void setImportDawCounts (std::optional<std::map<juce::String, int>>) override {}
    void setImportUpdateText (const juce::String&) override {}
    bool takeImportCloseRequest() override { return false; }
    void setImportDropHover (bool, bool) override {}
    void setChipState (int) override {}
    void setChipReading (bool) override {}
    void setChipCounts (int, int) override {}
    void setChipProgress (int, int, int) override {}
    int chipStatus() override { return 0; }
    juce::String chipText() override { return {}; }
    void showMessage (const juce::String&) override {}

    std::vector<sarnik::ProjectRow> rows;
    sarnik::ProjectTreeContent tree;
};

// Built on the first call and destroyed at normal exit. main makes that first call before the
// benchmarks run, so filling the database is in no timing.
BenchLibrary& library()
{
    static BenchLibrary lib;
    return lib;
}

/** The 28 columns of the project list in one statement, stepped to the end. */
int bareSelect()
{
    // The counts are subqueries run for each project, and there is no ORDER BY, so the floor pays
    // for no sort. A project without a user row has a NULL removed_at from the LEFT JOIN and so
    // passes the WHERE. The last column counts only missing samples whose expected path no sample
    // of the project has.
    const char* sql =
        "SELECT p.id, p.uid, p.path, p.title, u.display_name, p.available, p.imported_at, u.removed_at, u.favorite, "
        "u.last_opened_at, (SELECT count(*) FROM clips c WHERE c.project_id = p.id AND c.placement <> 'inner'), "
        "p.source_modified, p.tempo, p.tempo_automated, p.time_sig_num, p.time_sig_den, p.time_sig_automated, "
        "p.application_name, p.application_version, (SELECT count(*) FROM tracks t WHERE t.project_id = p.id), "
        "(SELECT count(*) FROM scenes s WHERE s.project_id = p.id), (SELECT count(*) FROM samples m WHERE "
        "m.project_id = p.id), pa.song_key, u.master_path, p.source_format, pa.declared_key, (SELECT count(*) FROM "
        "missing_samples x WHERE x.project_id = p.id), (SELECT count(*) FROM missing_samples x WHERE x.project_id = "
        "p.id AND NOT EXISTS (SELECT 1 FROM samples m WHERE m.project_id = p.id AND m.path = x.expected_path)) FROM "
        "projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid LEFT JOIN project_analysis pa ON "
        "pa.project_id = p.id WHERE u.removed_at IS NULL";
    SarnikDatabase::Statement query (library().connection, sql);
    if (query.stmt == nullptr)
        fail (library().connection.lastError().toStdString());
    int rows = 0;
    // Any result other than a row ends the loop, an error too; a count cut short that way then
    // differs from the list's in listBench.
    while (sqlite3_step (query.stmt) == SQLITE_ROW)
    {
        // SQLite hands out column values on request, so each one is fetched as text, and
        // DoNotOptimize keeps the unused results from being dropped.
        for (int column = 0; column < 28; ++column)
            benchmark::DoNotOptimize (sqlite3_column_text (query.stmt, column));
        ++rows;
    }
    return rows;
}

// Medians in milliseconds. measured stays false when a command line filter leaves the bench out,
// and main then skips its block.
struct Figures
{
    // ratio is the median of the ratios of single iterations, not load divided by bare.
    double bare = 0.0, load = 0.0, ratio = 0.0;
    int rows = 0;
    bool measured = false;
};
Figures figures;

// Each iteration times the bare select and then a full load, so both sides meet the same state of
// the machine.
void listBench (benchmark::State& state)
{
    sarnik::RecordingPlatformShell shell;
    // Declared before the controller, which holds a pointer to it, and therefore destroyed after
    // it.
    KeptViews views;
    sarnik::LibraryTabController controller (library(), shell, [] { return 0.0; }, nullptr);
    controller.setViews (&views);
    std::vector<double> bare, load, ratio;
    for (auto _ : state)
    {
        int bareRows = 0;
        const double b = millisecondsOf ([&] { bareRows = bareSelect(); });
        const double l = millisecondsOf ([&] {
            if (!controller.loadProjectList())
                fail ("the project list did not load");
        });
        // Checked outside both timings: a load that dropped rows would look fast, so it ends the
        // run instead of giving a figure.
        if ((int) views.rows.size() != bareRows)
            fail ("the list and the bare select differ in rows");
        // The library wants seconds: 40 ms bare and 90 ms of load are passed as 0.13.
        state.SetIterationTime ((b + l) / 1000.0);
        bare.push_back (b);
        load.push_back (l);
        // Taken pair by pair, so a slow spell of the machine weighs on both sides of the same
        // ratio: 90 over 40 gives 2.25.
        ratio.push_back (l / b);
        figures.rows = bareRows;
    }
    // The whole struct is replaced, so the row count stored in the loop is passed back in.
    figures = {median (bare), median (load), median (ratio), figures.rows, true};
    state.counters["bare_ms"] = figures.bare;
    state.counters["load_ms"] = figures.load;
    state.counters["load_x_bare"] = figures.ratio;
}

// Each stage has its own median, so the six need not add up to the load time listBench finds.
struct Stages
{
    double read = 0.0, rows = 0.0, sort = 0.0, panel = 0.0, scope = 0.0, table = 0.0;
    bool measured = false;
};
Stages stages;

/** The stages of a load on their own: the pages of records, the display rows, their sort,
    the panel of sections and folders, the table's rows in scope, and those rows folded into
    version groups and handed to the table. */
void stagesBench (benchmark::State& state)
{
    sarnik::RecordingPlatformShell shell;
    KeptViews views;
    sarnik::LibraryTabController controller (library(), shell, [] { return 0.0; }, nullptr);
    controller.setViews (&views);
    // Untimed. The panel, scope and table stages run on the controller and work on what this load
    // left there, not on the records and set made in the loop.
    controller.loadProjectList();
    std::vector<double> read, rows, sort, panel, scope, table;
    for (auto _ : state)
    {
        // New in every iteration, so that reading starts with an empty vector and sorting with
        // rows just loaded. The first three stages depend on each other in this order.
        std::vector<sarnik::ProjectRecord> records;
        sarnik::ProjectRowSet set;
        read.push_back (millisecondsOf ([&] { sarnik::readPresentProjects (library().connection, records); }));
        rows.push_back (millisecondsOf ([&] { set.load (records); }));
        sort.push_back (millisecondsOf ([&] { set.sortBy (2, true); }));
        panel.push_back (millisecondsOf ([&] { controller.rebuildLibraryPanel(); }));
        scope.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (controller.projectsInScope()); }));
        table.push_back (millisecondsOf ([&] { controller.refreshVersionGroups(); }));
        // back() is the value just added, so this sums the six stages of the current iteration.
        state.SetIterationTime ((read.back() + rows.back() + sort.back() + panel.back() + scope.back() + table.back()) / 1000.0);
    }
    stages = {median (read), median (rows), median (sort), median (panel), median (scope), median (table), true};
}
struct ScopeFigures
{
    double floor = 0.0, scopes = 0.0, ratio = 0.0;
    int entries = 0;
    bool measured = false;
};
ScopeFigures scopeFigures;

/** The scopes the export panel builds when it opens on the library menu's keys, with the
    summary of each scope, against the least any scope building does: one pass over the
    visible rows with the key copied and its id and master looked up. */
void exportScopeBench (benchmark::State& state)
{
    sarnik::RecordingPlatformShell shell;
    KeptViews views;
    sarnik::LibraryTabController controller (library(), shell, [] { return 0.0; }, nullptr);
    controller.setViews (&views);
    if (!controller.loadProjectList())
        fail ("the project list did not load");
    // A reference into the controller, so the list is not loaded again while the bench runs.
    const auto& rows = controller.projectRows();
    std::map<juce::String, juce::String> masters;
    // Keys 0, 9, ... 9999 make 1,112 entries. Project ids start at 1, so "uid-0" matches nothing
    // and 1,111 projects have a master.
    for (int i = 0; i < libraryProjects; i += 9)
        masters["uid-" + juce::String (i)] = "/music/master " + juce::String (i) + ".wav";
    // Both sides use this same lookup, so its cost is in the floor as well as in the scopes. A
    // project without a master gets an empty string.
    const auto masterOf = [&masters] (const juce::String& key)
    {
        const auto found = masters.find (key);
        return found != masters.end() ? found->second : juce::String();
    };
    sarnik::ExportScopeRequest request;
    // visibleIndex() holds positions in loadedRows(), not ids. The request asks for every visible
    // project and is put together outside the timings.
    for (const auto index : rows.visibleIndex())
        request.projectKeys.add (rows.loadedRows()[(size_t) index].key);
    // Holds the ids that end in 3, a tenth of the library: 1,000 projects.
    request.folderPath = "/music/folder-3";

    std::vector<double> floor, scopes, ratio;
    for (auto _ : state)
    {
        std::vector<sarnik::ExportScopeEntry> pass;
        const double f = millisecondsOf ([&] {
            // Reserved within the timing: the floor pays for one allocation but not for regrowing.
            pass.reserve (rows.visibleIndex().size());
            for (const auto index : rows.visibleIndex())
            {
                const auto& key = rows.loadedRows()[(size_t) index].key;
                // sortKeys() is read at the same position as loadedRows(), so the id belongs to
                // the row whose key is copied.
                pass.push_back ({ key, masterOf (key), rows.sortKeys()[(size_t) index].id });
            }
        });
        benchmark::DoNotOptimize (pass);
        sarnik::ExportScopeSet set;
        juce::StringArray summaries;
        const double b = millisecondsOf ([&] {
            set = sarnik::buildExportScopes (rows, request, masterOf);
            for (const auto& scope : set.scopes)
                summaries.add (sarnik::exportScopeSummary (rows, scope));
        });
        // The empty test comes first because allIndex must not be used on an empty vector. The
        // scope of all rows must have as many entries as the floor's pass.
        if (set.scopes.empty() || set.scopes[(size_t) set.allIndex].entries.size() != pass.size())
            fail ("the scopes lost rows");
        state.SetIterationTime ((f + b) / 1000.0);
        floor.push_back (f);
        scopes.push_back (b);
        ratio.push_back (b / f);
        scopeFigures.entries = (int) pass.size();
    }
    scopeFigures = { median (floor), median (scopes), median (ratio), scopeFigures.entries, true };
    state.counters["floor_ms"] = scopeFigures.floor;
    state.counters["scopes_ms"] = scopeFigures.scopes;
    state.counters["scopes_x_floor"] = scopeFigures.ratio;
}
BENCHMARK (exportScopeBench)->Name ("ExportScopesOf10000")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (9);

/** The rows of n projects named as the bench library names them. */
std::vector<sarnik::ProjectRecord> namedRecords (int n)
{
    // Ids start at 1 as in the database, so project i lies at i - 1. Titles repeat after 2,500 ids
    // whatever n is: 100,000 rows bring more equal names than 10,000, not more distinct ones.
    std::vector<sarnik::ProjectRecord> records ((std::size_t) n);
    for (int i = 1; i <= n; ++i)
    {
        auto& r = records[(std::size_t) i - 1];
        r.id = i;
        r.uid = "uid-" + juce::String (i);
        r.path = "/music/folder-" + juce::String (i % 10) + "/set " + juce::String (i) + ".als";
        r.available = true;
        r.sourceFormat = i % 7 == 0 ? "bitwig" : "ableton";
        r.title = i % 3 == 0 ? juce::String() : "Song " + juce::String (i % 2500);
        r.sourceModified = 1700000000000 + (std::int64_t) i * 1000;
    }
    return records;
}

// Slot 0 is for 10,000 rows, slot 1 for 100,000. Both start at zero, which main reads as not
// measured.
double sortFigures[2];

/** The sort by name of freshly loaded rows, 10,000 (argument 0) or 100,000 (argument 1). */
void sortGrowthBench (benchmark::State& state)
{
    // The argument is a switch, not a row count. The records are made once and reused by every
    // iteration.
    const auto records = namedRecords (state.range (0) != 0 ? 10 * libraryProjects : libraryProjects);
    std::vector<double> sorts;
    for (auto _ : state)
    {
        // Loaded anew and untimed in each iteration, since sorting rows that are already in order
        // would be different work.
        sarnik::ProjectRowSet set;
        set.load (records);
        sorts.push_back (millisecondsOf ([&] { set.sortBy (sarnik::projectColumns::name, true); }));
        state.SetIterationTime (sorts.back() / 1000.0);
    }
    sortFigures[state.range (0) != 0 ? 1 : 0] = median (sorts);
}
// Each Arg is a run of its own, and each run fills one slot of sortFigures.
BENCHMARK (sortGrowthBench)->Name ("SortByName")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (9);

BENCHMARK (stagesBench)->Name ("LoadStages")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

BENCHMARK (listBench)->Name ("ProjectListOf10000")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (9);
} // namespace

// Builds the library, runs the benches, then prints a block for each one that ran, from the
// figures they left in the globals.
int main (int argc, char** argv)
{
    // Takes the benchmark library's own options out of argv, so what the next check still finds is
    // unknown; it ends the program before the database is built.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.measured)
    {
        std::printf ("\nmedians of the side-by-side runs, ms, %d projects:\n", figures.rows);
        std::printf ("  bare SELECT of the same columns   %8.1f\n", figures.bare);
        std::printf ("  loadProjectList                   %8.1f\n", figures.load);
        // No line end here, so the stage times can carry on the sentence when stagesBench ran too.
        std::printf ("load as a multiple of the bare select (target: at most 3): %.2f", figures.ratio);
        // What the select leaves out, with what it took in the stage runs.
        if (stages.measured)
            std::printf ("; the select steps the rows, the load also makes %d display rows of them (%.1f ms), sorts "
                         "them (%.1f), builds the panel (%.1f) and folds the rows in scope for the table (%.1f), which "
                         "the select does not",
                         figures.rows, stages.rows, stages.sort, stages.panel, stages.scope + stages.table);
        std::printf ("\n");
    }
    if (stages.measured)
    {
        std::printf ("\nmedians of the stage runs, ms:\n");
        std::printf ("  records, pages in one read transaction   %8.1f\n", stages.read);
        std::printf ("  display rows                             %8.1f\n", stages.rows);
        std::printf ("  sort by name                             %8.1f\n", stages.sort);
        std::printf ("  library panel                            %8.1f\n", stages.panel);
        std::printf ("  rows in scope for the table              %8.1f\n", stages.scope);
        std::printf ("  those rows folded and given to the table %8.1f\n", stages.table);
    }
    // Both sizes are needed for the growth, and the test also keeps the division below from a
    // zero.
    if (sortFigures[0] > 0.0 && sortFigures[1] > 0.0)
    {
        std::printf ("\nmedians of the sorts by name, ms:\n");
        std::printf ("  10,000 rows                              %8.1f\n", sortFigures[0]);
        std::printf ("  100,000 rows                             %8.1f\n", sortFigures[1]);
        // 12.5 is 10 × log(100,000) / log(10,000) = 10 × 5 / 4. A figure above it is growth beyond
        // the number of comparisons.
        std::printf ("growth for ten times the rows (n log n alone: 12.5): %.1f\n", sortFigures[1] / sortFigures[0]);
    }
    if (scopeFigures.measured)
    {
        std::printf ("\nmedians of the export scope runs, ms, %d visible projects:\n", scopeFigures.entries);
        std::printf ("  one pass: key, id and master per row      %8.2f\n", scopeFigures.floor);
        std::printf ("  export scopes and their summaries         %8.2f\n", scopeFigures.scopes);
        std::printf ("scopes as a multiple of the pass (target: at most 6): %.2f\n", scopeFigures.ratio);
    }
    return 0;
}
