// The library's writer on the first read of many small projects: 5,000 small
// Live sets (four MIDI tracks of two clips of sixteen notes, each set its own
// names and keys) in folders of forty; with "reaper", the first-read bench's
// small REAPER projects instead (four tracks with a plugin each, two MIDI items
// of sixteen notes per track, markers and a tempo).
//
// Three figures, each in a fresh library of its own:
// - the update: a real library update of the folder, from its start until its
//   last job has been stored (target: 2,000 projects a second on seven cores),
//   with the writer thread's CPU and its commits meanwhile: how many projects
//   share a transaction when the reads hand them over;
// - the writer alone: the same sets read beforehand, their store jobs handed to
//   the writer queue all at once as the update hands them over (the packets
//   made beforehand, as the update makes them off the writer thread), each
//   followed by the job of its sample work, which the update queues behind
//   every store (for these sets only its calculation records), timed
//   from the first hand-over to the last completion. Its time against the
//   update's is the store's share of the first read; beside it the writer
//   thread's CPU, the pages it wrote into the WAL and its commits;
// - the floor: the rows the writer left in its library written again by bare
//   SQLite, table by table into tables without keys, indexes, constraints or
//   triggers, in one transaction, on a connection of the same page size and pragmas.
// Beside them, what the library's rules cost those rows (foreign keys, CHECKs,
// indexes, triggers, each left out once), and what each project writes: rows by
// table, index entries, what each table's rows cost under those rules, the
// full-text rows, and the library's bytes per project with its largest parts;
// then, from one more store of the same projects, the statements the writer runs
// for each project and what each kind costs.
// The search documents' cost is split into their rows and each full-text index.
//
// The project count and "reaper" may be given as arguments. The data folder is
// SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchFigures.h"
#include "BenchLibrary.h"
#include "BenchLiveSet.h"
#include "BenchReaperProject.h"

#include "Core/Database/FtsTokenizers.h"
#include "Core/Platform/SarnikLog.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Store/SampleWork.h"
#include "Core/Update/Store/StoreEncoding.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace sarnik::bench;

constexpr int projectsPerFolder = 40;

/** The n-th set: the shared shape with names of its own and its keys moved. */
std::string smallSet (int n)
{
    static const std::string shape = generateLiveSetXml (4, 2, 16, 16);
    const auto song = "Song " + std::to_string (n) + " ";
    const std::string key = "MidiKey Value=\"";
    std::string xml;
    xml.reserve (shape.size() + 4096);
    for (std::size_t at = 0; at < shape.size();)
    {
        const auto next = std::min ({ shape.find ("\"Synth ", at), shape.find ("\"Pattern ", at), shape.find (key, at) });
        if (next == std::string::npos)
        {
            xml.append (shape, at, std::string::npos);
            break;
        }
        xml.append (shape, at, next - at);
        if (shape.compare (next, key.size(), key) == 0)
        {
            const auto digits = next + key.size();
            const auto end = shape.find ('"', digits);
            xml += key + std::to_string (std::stoi (shape.substr (digits, end - digits)) + n % 24);
            at = end;
        }
        else
        {
            xml += "\"" + song;
            at = next + 1;
        }
    }
    return gzipBytes (xml);
}

juce::Array<juce::File> writeSets (const juce::File& folder, int count, bool reaper)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < count; ++i)
    {
        const auto bytes = reaper ? smallReaperProject (i) : smallSet (i);
        const auto file = folder.getChildFile ("Album " + juce::String (i / projectsPerFolder))
                              .getChildFile ("Song " + juce::String (i) + (reaper ? ".rpp" : ".als"));
        file.getParentDirectory().createDirectory();
        if (! file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());
        files.add (file);
    }
    return files;
}

/** The writer thread's CPU and its commits over a stretch of jobs. */
struct WriterWork
{
    double cpuMs = 0.0;
    int commits = 0;
};

std::atomic<int> commitsCounted { 0 };

/** Starts counting the writer's commits and takes its CPU; `finish` ends both. */
void startWriterWork (BenchLibrary& library, WakingDispatcher& completions, WriterWork& work)
{
    library.runJob (completions,
                    [&work] (sarnik::SarnikDatabase& db)
                    {
                        sqlite3_commit_hook (
                            db.connection, [] (void*) { return ++commitsCounted, 0; }, nullptr);
                        work.cpuMs = threadCpuMilliseconds();
                        return juce::String();
                    });
    commitsCounted = 0;
}

void finishWriterWork (BenchLibrary& library, WakingDispatcher& completions, WriterWork& work)
{
    library.runJob (completions,
                    [&work] (sarnik::SarnikDatabase& db)
                    {
                        work.cpuMs = threadCpuMilliseconds() - work.cpuMs;
                        sqlite3_commit_hook (db.connection, nullptr, nullptr);
                        return juce::String();
                    });
    // The job that took the figures committed too.
    work.commits = commitsCounted.load() - 1;
}

/** A real library update of the folder into a fresh library, until its last job is stored; ms. */
double updateMs (const juce::File& music, const juce::File& dataFolder, WakingDispatcher& completions, int expected,
                 WriterWork& writer)
{
    BenchLibrary library (dataFolder);
    std::shared_ptr<sarnik::FolderScan::Tally> tally;
    std::unique_ptr<sarnik::FolderScan> scan;
    startWriterWork (library, completions, writer);
    const auto ms = millisecondsOf (
        [&]
        {
            scan = std::make_unique<sarnik::FolderScan> (music, library.databaseFile(), library.writeQueue(), false,
                                                         false, juce::StringArray(), juce::StringArray(),
                                                         std::vector<sarnik::SampleChoice>());
            tally = scan->sharedTally();
            if (! scan->start())
                fail ("the read did not start");
            completions.runUntil ([&] { return ! tally->running && tally->pendingStores.load() == 0; });
        });
    scan.reset();
    finishWriterWork (library, completions, writer);
    if (tally->read.load() != expected)
        fail ("the update stored " + std::to_string (tally->read.load()) + " of " + std::to_string (expected));
    return ms;
}

struct ReadSet
{
    std::shared_ptr<sarnik::Project> project;
    std::shared_ptr<const sarnik::StoreEncoding> encoded;
};

/** Every set read and its packets made, on the pool, nothing stored. */
std::vector<ReadSet> readSets (const juce::Array<juce::File>& files)
{
    std::vector<ReadSet> sets ((std::size_t) files.size());
    std::atomic<int> failed { 0 };
    sarnik::WorkerPool::parallelFor (sets.size(),
                                     [&] (std::size_t i)
                                     {
                                         auto result = sarnik::scanProjectFile (files[(int) i], nullptr, nullptr, {});
                                         if (result.error.isNotEmpty())
                                         {
                                             ++failed;
                                             return;
                                         }
                                         auto project = std::make_shared<sarnik::Project> (std::move (result.project));
                                         sets[i].encoded = std::make_shared<const sarnik::StoreEncoding> (
                                             sarnik::encodeStoreRows (*project));
                                         sets[i].project = std::move (project);
                                     });
    sarnik::WorkerPool::waitForDiscarded();
    if (failed.load() > 0)
        fail (std::to_string (failed.load()) + " sets did not read");
    return sets;
}

/** What the writer's connection wrote while the stores ran: pages into the WAL (at the
    commits and spilled before them) and its commits. */
struct WriterPages
{
    int written = 0, spilled = 0, commits = 0;
    /** The writer thread's CPU over the stores. */
    double cpuMs = 0.0;
};

/** Every store handed to the writer at once, as library-data jobs; ms until the last completion. */
double writerAloneMs (BenchLibrary& library, WakingDispatcher& completions, const std::vector<ReadSet>& sets,
                      WriterPages& pages)
{
    static std::atomic<int> commits { 0 };
    commits = 0;
    const auto counters = [&pages] (sarnik::SarnikDatabase& db, bool reset)
    {
        int unused = 0;
        sqlite3_db_status (db.connection, SQLITE_DBSTATUS_CACHE_WRITE, &pages.written, &unused, reset ? 1 : 0);
        sqlite3_db_status (db.connection, SQLITE_DBSTATUS_CACHE_SPILL, &pages.spilled, &unused, reset ? 1 : 0);
    };
    library.runJob (completions,
                    [&] (sarnik::SarnikDatabase& db)
                    {
                        sqlite3_commit_hook (
                            db.connection, [] (void*) { return ++commits, 0; }, nullptr);
                        counters (db, true);
                        pages.cpuMs = threadCpuMilliseconds();
                        return juce::String();
                    });
    commits = 0;
    int done = 0, failed = 0;
    const auto ms = millisecondsOf (
        [&]
        {
            for (const auto& set : sets)
            {
                auto result = std::make_shared<sarnik::ProjectWriter::Result>();
                library.writeQueue()->enqueue (
                    [set, result] (sarnik::SarnikDatabase& db)
                    { return sarnik::storeScannedProject (db, *set.project, *result, 0, set.encoded.get()); },
                    [&done, &failed] (bool ok, const juce::String&)
                    {
                        ++done;
                        failed += ok ? 0 : 1;
                    },
                    sarnik::WriteJob::libraryData, false);
                // What the update queues behind each store: the project's sample work
                // (none here, so only its calculation records).
                library.writeQueue()->enqueue (
                    [result] (sarnik::SarnikDatabase& db)
                    {
                        return sarnik::SampleWork::writeResults (db, result->projectId, sarnik::SampleWork::Results(),
                                                                 juce::Time::currentTimeMillis());
                    },
                    [&done, &failed] (bool ok, const juce::String&)
                    {
                        ++done;
                        failed += ok ? 0 : 1;
                    },
                    sarnik::WriteJob::libraryData, false);
            }
            completions.runUntil ([&] { return done == 2 * (int) sets.size(); });
        });
    if (failed > 0)
        fail (std::to_string (failed) + " stores failed");
    pages.commits = commits.load();
    library.runJob (completions,
                    [&] (sarnik::SarnikDatabase& db)
                    {
                        counters (db, false);
                        pages.cpuMs = threadCpuMilliseconds() - pages.cpuMs;
                        sqlite3_commit_hook (db.connection, nullptr, nullptr);
                        return juce::String();
                    });
    return ms;
}

/** The statements the writer's connection ran over the stores, by their text up to
    the table they write or read: how many a project and their time (SQLite's own
    profile of each statement, its triggers within it), from a store pass of its own.
    SQLite's profile clock ticks in milliseconds: a statement is charged the ticks
    that fall into it, so a kind's time is a fair sum only over thousands of projects. */
struct StatementCost
{
    double count = 0.0, ns = 0.0;
};

std::string statementKind (const char* sql)
{
    std::string text (sql != nullptr ? sql : "?");
    for (auto& c : text)
        if (c == '\n' || c == '\t')
            c = ' ';
    // "INSERT INTO clips (", "SELECT id, uid FROM projects WHERE": up to the first bracket or 44 characters.
    const auto cut = std::min (text.find (" ("), std::min (text.find (" VALUES"), (std::size_t) 44));
    return text.substr (0, cut);
}

std::map<std::string, StatementCost> statementCosts (BenchLibrary& library, WakingDispatcher& completions,
                                                     const std::vector<ReadSet>& sets)
{
    static std::map<std::string, StatementCost> costs;
    costs.clear();
    const auto profile = [] (unsigned, void*, void* statement, void* nanoseconds)
    {
        auto& cost = costs[statementKind (sqlite3_sql (static_cast<sqlite3_stmt*> (statement)))];
        cost.count += 1.0;
        cost.ns += (double) *static_cast<sqlite3_int64*> (nanoseconds);
        return 0;
    };
    library.runJob (completions,
                    [&] (sarnik::SarnikDatabase& db)
                    {
                        sqlite3_trace_v2 (db.connection, SQLITE_TRACE_PROFILE, profile, nullptr);
                        return juce::String();
                    });
    costs.clear();
    WriterPages unused;
    writerAloneMs (library, completions, sets, unused);
    library.runJob (completions,
                    [&] (sarnik::SarnikDatabase& db)
                    {
                        sqlite3_trace_v2 (db.connection, 0, nullptr, nullptr);
                        return juce::String();
                    });
    return costs;
}

void printStatementCosts (const std::map<std::string, StatementCost>& costs, int projects)
{
    std::vector<std::pair<std::string, StatementCost>> sorted (costs.begin(), costs.end());
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
    double count = 0.0, ns = 0.0;
    for (const auto& entry : sorted)
        count += entry.second.count, ns += entry.second.ns;
    std::printf ("the statements the writer runs (per project, SQLite's profile of each, its triggers within it): "
                 "%.1f statements, %.1f us\n",
                 count / projects, ns / 1000.0 / projects);
    std::printf ("  %-46s %10s %8s\n", "statement", "a project", "us");
    for (const auto& [kind, cost] : sorted)
        if (cost.ns / 1000.0 / projects >= 0.5 || cost.count / projects >= 1.0)
            std::printf ("  %-46s %10.2f %8.1f\n", kind.c_str(), cost.count / projects, cost.ns / 1000.0 / projects);
}

/** One plain connection (sqlite3 alone). */
struct Plain
{
    explicit Plain (const juce::File& file)
    {
        if (sqlite3_open (file.getFullPathName().toRawUTF8(), &db) != SQLITE_OK)
            fail ("cannot open " + file.getFullPathName().toStdString());
        // The closed library's last connection may still be checkpointing its WAL away.
        sqlite3_busy_timeout (db, 30000);
    }
    ~Plain() { sqlite3_close (db); }

    void exec (const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            fail (sql.substr (0, 80) + ": " + (message != nullptr ? message : "?"));
    }

    std::vector<std::vector<std::string>> rows (const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            fail (sql.substr (0, 80) + ": " + sqlite3_errmsg (db));
        while (sqlite3_step (statement) == SQLITE_ROW)
        {
            auto& row = out.emplace_back();
            for (int c = 0; c < sqlite3_column_count (statement); ++c)
            {
                const auto* text = sqlite3_column_text (statement, c);
                row.push_back (text != nullptr ? reinterpret_cast<const char*> (text) : "");
            }
        }
        sqlite3_finalize (statement);
        return out;
    }

    sqlite3* db = nullptr;
};

/** The ordinary tables of the library, the full-text indexes' own tables among them. */
std::vector<std::string> rowTables (Plain& library)
{
    std::vector<std::string> names;
    for (const auto& row : library.rows ("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE "
                                         "'CREATE VIRTUAL%' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        names.push_back (row[0]);
    return names;
}

/** The rows of the attached library's tables inserted into the same tables of the connection's
    own file, in one transaction and with its checkpoint; ms. With tableMs, also each table's
    insert and, under "COMMIT", the commit with the checkpoint. */
double copyTablesMs (Plain& target, const std::vector<std::string>& tables,
                     std::map<std::string, double>* tableMs = nullptr)
{
    // Read once, so that the copy reads from the cache as the writer had its rows in memory.
    for (const auto& table : tables)
        target.rows ("SELECT count(*) FROM library.\"" + table + "\"");
    return millisecondsOf (
        [&]
        {
            target.exec ("BEGIN");
            for (const auto& table : tables)
            {
                const auto ms = millisecondsOf (
                    [&] { target.exec ("INSERT INTO main.\"" + table + "\" SELECT * FROM library.\"" + table + "\""); });
                if (tableMs != nullptr)
                    (*tableMs)[table] = ms;
            }
            const auto commit = millisecondsOf (
                [&]
                {
                    target.exec ("COMMIT");
                    target.exec ("PRAGMA wal_checkpoint(PASSIVE)");
                });
            if (tableMs != nullptr)
                (*tableMs)["COMMIT"] = commit;
        });
}

/** The writer's own settings for a fresh file: its page size, WAL, synchronous NORMAL and cache. */
void writerPragmas (Plain& fresh, const juce::File& libraryFile)
{
    std::string pageSize;
    {
        Plain library (libraryFile);
        pageSize = library.rows ("PRAGMA page_size")[0][0];
    }
    fresh.exec ("PRAGMA page_size=" + pageSize
                + "; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536");
}

/** The floor: the library's rows written again into bare tables of a fresh file; ms. */
double bareCopyMs (const juce::File& libraryFile, const juce::File& bareFile)
{
    Plain bare (bareFile);
    writerPragmas (bare, libraryFile);
    bare.exec ("ATTACH '" + libraryFile.getFullPathName().replace ("'", "''").toStdString() + "' AS library");
    std::vector<std::string> tables;
    for (const auto& row : bare.rows ("SELECT name FROM library.sqlite_master WHERE type = 'table' AND sql NOT LIKE "
                                      "'CREATE VIRTUAL%' AND name NOT LIKE 'sqlite_%'"))
        tables.push_back (row[0]);
    for (const auto& table : tables)
        bare.exec ("CREATE TABLE main.\"" + table + "\" AS SELECT * FROM library.\"" + table + "\" WHERE 0");
    return copyTablesMs (bare, tables);
}

/** What the library's own rules cost the same rows: the writer's rows copied again, table by
    table in one transaction, into a fresh file of the library's tables, indexes, triggers,
    foreign keys and CHECKs: once with the search tables and their full-text indexes, then
    without them once with all rules and once without each kind; ms. */
struct RuleCosts
{
    double withSearch = 0.0, all = 0.0, withoutForeignKeys = 0.0, withoutChecks = 0.0, withoutIndexes = 0.0, withoutTriggers = 0.0,
           withoutAny = 0.0;
    /** Each table's share of withSearch (its full-text rows under search_documents, whose
        triggers write them), and the commit under "COMMIT". */
    std::map<std::string, double> tableMs;
    /** search_documents' share of withSearch again, without the word index's triggers, without
        the trigram index's, and without both (its rows alone). */
    double documentsWithoutWordIndex = 0.0, documentsWithoutTrigramIndex = 0.0, documentsAlone = 0.0;
};

/** The full-text index whose triggers a copy leaves out. */
enum class LeftOutIndex
{
    none,
    word,
    trigram,
    both
};

double copyUnderRulesMs (const juce::File& libraryFile, const juce::File& file, bool foreignKeys, bool checks,
                         bool indexes, bool triggers, bool search = false,
                         std::map<std::string, double>* tableMs = nullptr, LeftOutIndex leftOut = LeftOutIndex::none)
{
    for (const auto* suffix : { "", "-wal", "-shm" })
        juce::File (file.getFullPathName() + suffix).deleteFile();
    Plain copy (file);
    writerPragmas (copy, libraryFile);
    copy.exec (std::string ("PRAGMA foreign_keys=") + (foreignKeys ? "ON" : "OFF"));
    copy.exec (std::string ("PRAGMA ignore_check_constraints=") + (checks ? "OFF" : "ON"));
    if (search && sarnik::registerFtsTokenizers (copy.db).isNotEmpty())
        fail ("the full-text tokenizers did not register");
    copy.exec ("ATTACH '" + libraryFile.getFullPathName().replace ("'", "''").toStdString() + "' AS library");
    std::vector<std::string> tables;
    // In the order of creation, so that a table's parents come before it. The full-text
    // tables make their own shadow tables, which the triggers of search_documents fill.
    const std::string searchTables = search ? "AND NOT (type = 'table' AND name LIKE 'search_fts%' AND sql NOT LIKE "
                                              "'CREATE VIRTUAL%') "
                                            : "AND tbl_name NOT LIKE 'search%' AND sql NOT LIKE 'CREATE VIRTUAL%' ";
    for (const auto& row : copy.rows ("SELECT type, name, sql FROM library.sqlite_master WHERE sql IS NOT NULL "
                                      + searchTables + "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
    {
        const bool wordTrigger = row[0] == "trigger" && row[2].find ("INTO search_fts (") != std::string::npos;
        const bool trigramTrigger = row[0] == "trigger" && row[2].find ("INTO search_fts_inner (") != std::string::npos;
        if ((row[0] == "index" && ! indexes) || (row[0] == "trigger" && ! triggers)
            || (! search && row[0] == "trigger" && row[2].find ("search_") != std::string::npos)
            || (wordTrigger && (leftOut == LeftOutIndex::word || leftOut == LeftOutIndex::both))
            || (trigramTrigger && (leftOut == LeftOutIndex::trigram || leftOut == LeftOutIndex::both)))
            continue;
        copy.exec (row[2]);
        if (row[0] == "table" && row[2].rfind ("CREATE VIRTUAL", 0) != 0)
            tables.push_back (row[1]);
    }
    return copyTablesMs (copy, tables, tableMs);
}

RuleCosts ruleCostsMs (const juce::File& libraryFile, const juce::File& file)
{
    RuleCosts costs;
    costs.withSearch = copyUnderRulesMs (libraryFile, file, true, true, true, true, true, &costs.tableMs);
    costs.all = copyUnderRulesMs (libraryFile, file, true, true, true, true);
    costs.withoutForeignKeys = copyUnderRulesMs (libraryFile, file, false, true, true, true);
    costs.withoutChecks = copyUnderRulesMs (libraryFile, file, true, false, true, true);
    costs.withoutIndexes = copyUnderRulesMs (libraryFile, file, true, true, false, true);
    costs.withoutTriggers = copyUnderRulesMs (libraryFile, file, true, true, true, false);
    costs.withoutAny = copyUnderRulesMs (libraryFile, file, false, false, false, false);
    const auto documentsMs = [&] (LeftOutIndex leftOut)
    {
        std::map<std::string, double> ms;
        copyUnderRulesMs (libraryFile, file, true, true, true, true, true, &ms, leftOut);
        return ms["search_documents"];
    };
    costs.documentsWithoutWordIndex = documentsMs (LeftOutIndex::word);
    costs.documentsWithoutTrigramIndex = documentsMs (LeftOutIndex::trigram);
    costs.documentsAlone = documentsMs (LeftOutIndex::both);
    for (const auto* suffix : { "", "-wal", "-shm" })
        juce::File (file.getFullPathName() + suffix).deleteFile();
    return costs;
}

/** Rows, index entries and bytes per project, read from the writer's library, with what each
    table's rows cost under the library's rules (tableMs). */
void printWhatEachProjectWrites (const juce::File& libraryFile, int projects,
                                 const std::map<std::string, double>& tableMs)
{
    Plain library (libraryFile);
    const double n = projects;
    const auto microsecondsOf = [&] (const std::string& table)
    {
        const auto found = tableMs.find (table);
        return found != tableMs.end() ? found->second * 1000.0 / n : 0.0;
    };
    std::printf ("what each project writes (per project, the writer's library; us: its rows copied under the "
                 "library's rules):\n");
    std::printf ("  %-34s %8s %8s %10s %8s\n", "table", "rows", "indexes", "entries", "us");
    double rows = 0.0, entries = 0.0;
    for (const auto& table : rowTables (library))
    {
        const auto count = std::stod (library.rows ("SELECT count(*) FROM \"" + table + "\"")[0][0]);
        if (count == 0.0)
            continue;
        const auto indexes = library.rows ("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '"
                                           + table + "'")[0][0];
        const int indexCount = std::stoi (indexes);
        // Counted in the index pages: a partial index holds only the rows it names.
        const auto held = library.rows ("SELECT coalesce(sum(ncell), 0) FROM dbstat WHERE name IN (SELECT name FROM "
                                        "sqlite_master WHERE type = 'index' AND tbl_name = '" + table + "')")[0][0];
        const double tableEntries = std::stod (held);
        rows += count;
        entries += tableEntries;
        std::printf ("  %-34s %8.2f %8d %10.2f %8.1f\n", table.c_str(), count / n, indexCount, tableEntries / n,
                     microsecondsOf (table));
    }
    std::printf ("  %-34s %8s %8s %10s %8.1f\n", "the commit and its checkpoint", "", "", "",
                 microsecondsOf ("COMMIT"));
    const auto documents = std::stod (library.rows ("SELECT count(*) FROM search_documents")[0][0]);
    std::printf ("  all tables: %.1f rows and %.1f index entries a project; %.1f search documents, each in both "
                 "full-text indexes\n",
                 rows / n, entries / n, documents / n);
    const auto pageSize = std::stod (library.rows ("PRAGMA page_size")[0][0]);
    const auto pages = std::stod (library.rows ("PRAGMA page_count")[0][0]);
    std::printf ("library: %.1f MiB, %.1f KiB a project; the largest parts:\n", pages * pageSize / (1 << 20),
                 pages * pageSize / 1024.0 / n);
    std::printf ("  %-34s %7s %12s %12s %12s\n", "", "share", "KiB/project", "payload KiB", "unused KiB");
    for (const auto& part : library.rows ("SELECT name, SUM(pgsize), SUM(payload), SUM(unused) FROM dbstat "
                                          "GROUP BY name ORDER BY 2 DESC LIMIT 8"))
        std::printf ("  %-34s %6.1f %% %12.2f %12.2f %12.2f\n", part[0].c_str(),
                     100.0 * std::stod (part[1]) / (pages * pageSize), std::stod (part[1]) / 1024.0 / n,
                     std::stod (part[2]) / 1024.0 / n, std::stod (part[3]) / 1024.0 / n);
    // What fills the three largest tables: each column of 16 bytes a project or more.
    std::printf ("  the columns of the three largest tables, bytes a project (16 or more):\n");
    for (const auto& table : library.rows ("SELECT name FROM dbstat WHERE name IN (SELECT name FROM sqlite_master "
                                           "WHERE type = 'table') GROUP BY name ORDER BY SUM(pgsize) DESC LIMIT 3"))
        for (const auto& column : library.rows ("SELECT name FROM pragma_table_info ('" + table[0] + "')"))
        {
            const auto bytes = std::stod (library.rows ("SELECT coalesce(sum(length(CAST(\"" + column[0]
                                                        + "\" AS BLOB))), 0) FROM \"" + table[0] + "\"")[0][0]);
            if (bytes / n >= 16.0)
                std::printf ("    %-32s %10.1f\n", (table[0] + "." + column[0]).c_str(), bytes / n);
        }
}

} // namespace

int main (int argc, char* argv[])
{
    int count = 5000;
    bool reaper = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string (argv[i]) == "reaper")
            reaper = true;
        else
            count = std::max (1, std::atoi (argv[i]));
    }
    Completions completions;
    const ScratchFolder scratch ("writer");
    SarnikLog log (scratch.folder);
    juce::Logger::setCurrentLogger (&log);

    const auto music = scratch.folder.getChildFile ("music");
    const auto files = writeSets (music, count, reaper);
    std::printf ("%d small %s in folders of %d, on %d threads (pool helpers and the caller)\n", count,
                 reaper ? "REAPER projects" : "Live sets", projectsPerFolder, sarnik::WorkerPool::helperCount() + 1);

    for (int run = 1; run <= 2; ++run)
    {
        const auto updateFolder = scratch.folder.getChildFile ("update");
        const auto writerFolder = scratch.folder.getChildFile ("writer");
        updateFolder.deleteRecursively();
        writerFolder.deleteRecursively();
        updateFolder.createDirectory();
        writerFolder.createDirectory();

        WriterWork updateWriter;
        const auto update = updateMs (music, updateFolder, *completions.dispatcher, count, updateWriter);
        const auto sets = readSets (files);
        double writer = 0.0;
        WriterPages pages;
        juce::File libraryFile;
        {
            BenchLibrary library (writerFolder);
            writer = writerAloneMs (library, *completions.dispatcher, sets, pages);
            libraryFile = library.databaseFile();
        }
        const auto bareFile = scratch.folder.getChildFile ("bare.db");
        bareFile.deleteFile();
        const auto floor = bareCopyMs (libraryFile, bareFile);

        std::printf ("run %d:\n", run);
        std::printf ("  update      %8.0f ms  %7.0f projects a second (target: 2,000 or more on seven cores)\n", update,
                     1000.0 * count / update);
        std::printf ("  the writer thread's CPU in the update %.0f ms, %.3f ms a project, %d commits of %.1f projects\n",
                     updateWriter.cpuMs, updateWriter.cpuMs / count, updateWriter.commits,
                     updateWriter.commits > 0 ? (double) count / updateWriter.commits : 0.0);
        std::printf ("  writer alone %7.0f ms  %7.0f projects a second; the store's share of the update %.0f %%\n",
                     writer, 1000.0 * count / writer, 100.0 * writer / update);
        std::printf ("  the writer thread's CPU %.0f ms, %.3f ms a project; its pages: %.1f a project into the WAL "
                     "(%.1f of them spilled before a commit), %d commits of %.1f projects\n",
                     pages.cpuMs, pages.cpuMs / count, (double) pages.written / count, (double) pages.spilled / count, pages.commits,
                     pages.commits > 0 ? (double) count / pages.commits : 0.0);
        std::printf ("  floor       %8.0f ms  the same rows by bare SQLite into bare tables; writer alone %.1f times it\n",
                     floor, writer / floor);
        const auto rules = ruleCostsMs (libraryFile, scratch.folder.getChildFile ("rules.db"));
        std::printf ("  the same rows into the library's own schema: %.0f ms, the search tables and their full-text "
                     "indexes among them\n  the same without the search tables: %.0f ms with every rule; without foreign "
                     "keys %.0f, CHECKs %.0f, indexes %.0f, triggers %.0f; without any %.0f\n",
                     rules.withSearch, rules.all, rules.withoutForeignKeys, rules.withoutChecks, rules.withoutIndexes,
                     rules.withoutTriggers, rules.withoutAny);
        const auto documentsUs = [&] (double ms) { return ms * 1000.0 / count; };
        const auto documents = rules.tableMs.count ("search_documents") != 0 ? rules.tableMs.at ("search_documents") : 0.0;
        std::printf ("  the search documents' rows under the library's rules, us a project: %.1f; their rows alone %.1f, "
                     "the word index %.1f, the trigram index %.1f (each: with it less without it)\n",
                     documentsUs (documents), documentsUs (rules.documentsAlone),
                     documentsUs (documents - rules.documentsWithoutWordIndex),
                     documentsUs (documents - rules.documentsWithoutTrigramIndex));
        if (run == 2)
        {
            printWhatEachProjectWrites (libraryFile, count, rules.tableMs);
            const auto profileFolder = scratch.folder.getChildFile ("profile");
            profileFolder.deleteRecursively();
            profileFolder.createDirectory();
            BenchLibrary profiled (profileFolder);
            printStatementCosts (statementCosts (profiled, *completions.dispatcher, sets), count);
        }
        bareFile.deleteFile();
        juce::File (bareFile.getFullPathName() + "-wal").deleteFile();
        juce::File (bareFile.getFullPathName() + "-shm").deleteFile();
    }
    juce::Logger::setCurrentLogger (nullptr);
    return 0;
}
