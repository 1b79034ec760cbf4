// The library's name search on a generated library of 100,000 projects with
// 1,000,000 searchable names: a rare word (a trigram phrase), a common word in
// its ranked first page (bm25 order, 100 hits), and a two-letter word prefix,
// each timed side by side with a bare FTS5 MATCH of the same term on the same
// file, so that a busy machine slows both alike. The bare match finds what the
// search finds: without the projects' own documents and those of removed
// projects (a rare word's few rows each looked up once). The project search tables of
// the read-only connection are built from the same 100,000 projects and
// searched the same three ways.
//
// The data folder is SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchFigures.h"
#include "BenchRunFolder.h"

#include "Core/Database/FullTextSearch.h"
#include "Core/Database/SarnikDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

using sarnik::SarnikDatabase;

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int projectCount = 100000;
constexpr int namesPerProject = 10;
const char* const rareWord = "zephyrine";
const char* const commonWord = "bass";
const char* const twoLetters = "ba";

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-search-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

/** With SARNIK_BENCH_KEEP set, the generated library stays for the next run, which reuses it. */
bool keepLibrary()
{
    return juce::SystemStats::getEnvironmentVariable ("SARNIK_BENCH_KEEP", {}).isNotEmpty();
}

juce::File benchFolder()
{
    auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
    auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A kept library is found again by its name; any other is this run's alone.
    auto folder = base.getChildFile ("sarnik-bench").getChildFile (keepLibrary() ? juce::String ("search") : sarnik::bench::ofThisRun ("search"));
    if (!keepLibrary())
        folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void exec (sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        fail (sql.substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

/** Made-up words of two or three syllables: about 50,000 of them, each rare. */
std::string madeUpWord (std::mt19937& random)
{
    static const char* const syllables[] = {"ko", "ra", "mi", "tel", "vo", "sun", "dar", "lo", "pe", "zu",
                                            "fin", "ga", "rel", "to", "ni", "wes", "qua", "bo", "li", "mer",
                                            "sa", "ten", "ul", "chi", "do", "ye", "ka", "por", "ri", "xan",
                                            "ba", "hol", "ne", "stu", "fe", "gri", "mo", "lan", "ve", "tri"};
    std::uniform_int_distribution<int> pick (0, 39), count (2, 3);
    std::string word;
    for (int i = count (random); i > 0; --i)
        word += syllables[pick (random)];
    return word;
}

/** Names as producers give them: a common word half of the time, a rare word, a number. */
std::string nameFor (std::mt19937& random, int index)
{
    static const char* const common[] = {"bass", "kick", "snare", "lead", "pad", "vocal", "drum", "synth", "loop",
                                         "chord"};
    std::uniform_int_distribution<int> coin (0, 1), pick (0, 9), number (1, 99);
    std::string name;
    if (coin (random) == 1)
        name = std::string (common[pick (random)]) + " ";
    name += madeUpWord (random) + " " + std::to_string (number (random));
    if (index % 200000 == 10 || index % 200000 == 17)
        name += std::string (" ") + rareWord;
    return name;
}

struct Library
{
    Library()
    {
        folder = benchFolder();
        const auto file = folder.getChildFile ("sarnik.db");
        if (!(keepLibrary() && file.existsAsFile()))
        {
            SarnikDatabase writer;
            if (!writer.open (file, SarnikDatabase::writerConnection))
                fail ("open: " + writer.lastError().toStdString());
            sqlite3* db = writer.connection;
            std::mt19937 random (20240611);
            exec (db, "BEGIN");
            sqlite3_stmt* project = nullptr;
            sqlite3_prepare_v2 (db,
                                "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, "
                                "source_modified, source_size, title, tempo_automated, time_sig_automated, "
                                "imported_at, import_findings) VALUES (?1, 'uid-' || ?1, ?2, 1, 'ableton', 'sum' || "
                                "?1, 0, 100, ?3, 0, 0, 0, '[]')",
                                -1, &project, nullptr);
            sqlite3_stmt* document = nullptr;
            sqlite3_prepare_v2 (db, "INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES (?5, ?1, ?2, ?3, ?4)",
                                -1, &document, nullptr);
            static const char* const kinds[] = {"project", "track", "track", "track", "clip",
                                                "clip",    "clip",  "clip",  "sample", "sample"};
            // The code of each kind in the document id, as the import writer stores it.
            static const int codes[] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3};
            int names = 0;
            for (int p = 1; p <= projectCount; ++p)
            {
                const auto title = nameFor (random, names);
                const auto path = "/music/" + madeUpWord (random) + "/" + std::to_string (p) + ".als";
                sqlite3_bind_int (project, 1, p);
                sqlite3_bind_text (project, 2, path.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text (project, 3, title.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step (project) != SQLITE_DONE)
                    fail (sqlite3_errmsg (db));
                sqlite3_reset (project);
                for (int k = 0; k < namesPerProject; ++k)
                {
                    const auto name = k == 0 ? title : nameFor (random, names);
                    sqlite3_bind_int (document, 1, p);
                    sqlite3_bind_text (document, 2, kinds[k], -1, SQLITE_STATIC);
                    const auto refId = (sqlite3_int64) p * namesPerProject + k;
                    sqlite3_bind_int64 (document, 3, refId);
                    sqlite3_bind_int64 (document, 5, refId * 4 + codes[k]);
                    sqlite3_bind_text (document, 4, name.c_str(), -1, SQLITE_TRANSIENT);
                    if (sqlite3_step (document) != SQLITE_DONE)
                        fail (sqlite3_errmsg (db));
                    sqlite3_reset (document);
                    ++names;
                }
            }
            sqlite3_finalize (project);
            sqlite3_finalize (document);
            // A few removed projects, as a real library has.
            exec (db, "INSERT INTO user_project_data (project_uid, removed_at, updated_at) SELECT uid, 1, 1 FROM "
                      "projects WHERE id % 1000 = 0");
            exec (db, "COMMIT");
            exec (db, "INSERT INTO search_fts (search_fts) VALUES ('optimize')");
            exec (db, "INSERT INTO search_fts_inner (search_fts_inner) VALUES ('optimize')");
            writer.analyze();
        }
        if (!reader.open (file, SarnikDatabase::readerConnection))
            fail ("reader: " + reader.lastError().toStdString());
        // Ids that are not coded would measure the search through the documents' rows.
        SarnikDatabase::Statement coded (reader, "SELECT 1 FROM app_config WHERE key = 'search_ids_coded'");
        if (coded.stmt == nullptr || sqlite3_step (coded.stmt) != SQLITE_ROW)
            fail ("the library's document ids are not coded");
    }

    juce::File folder;
    SarnikDatabase reader;
};

Library& library()
{
    static Library lib;
    return lib;
}

/** Rows of a bare statement with one bound text, stepped to the end. */
int bareCount (const char* sql, const juce::String& match)
{
    SarnikDatabase::Statement query (library().reader, sql);
    if (query.stmt == nullptr)
        fail (library().reader.lastError().toStdString());
    sqlite3_bind_text (query.stmt, 1, match.toRawUTF8(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step (query.stmt) == SQLITE_ROW)
        ++rows;
    return rows;
}

/** The documents of removed projects, which no search shows. */
const char* const removedDocumentsSql = "SELECT d.id FROM search_documents d JOIN projects p ON p.id = d.project_id "
                                        "JOIN user_project_data u ON u.project_uid = p.uid WHERE u.removed_at IS NOT NULL";

/** The bare match of a rare word: its few rows, each but the projects' own documents (code 0
    in the row id) looked up once for a removed project, in one bare statement. Listing every
    removed project's documents first cost more than the match itself. */
int bareRareDocumentCount (const juce::String& match)
{
    return bareCount ("SELECT f.rowid FROM search_fts_inner f WHERE f.search_fts_inner MATCH ?1 AND (f.rowid & 3) != 0 "
                      "AND NOT EXISTS (SELECT 1 FROM search_documents d JOIN projects p ON p.id = d.project_id "
                      "JOIN user_project_data u ON u.project_uid = p.uid WHERE d.id = f.rowid AND u.removed_at IS NOT NULL)",
                      match);
}

/** The bare match of the clips, tracks and samples a search finds: the rows of the match,
    less the projects' own documents (code 0 in the row id) and those of removed projects,
    read by one bare select, so that it counts the same rows as the search. */
int bareDocumentCount (bool trigram, const juce::String& match)
{
    std::vector<sqlite3_int64> removed;
    {
        SarnikDatabase::Statement query (library().reader, removedDocumentsSql);
        if (query.stmt == nullptr)
            fail (library().reader.lastError().toStdString());
        while (sqlite3_step (query.stmt) == SQLITE_ROW)
            removed.push_back (sqlite3_column_int64 (query.stmt, 0));
    }
    std::sort (removed.begin(), removed.end());
    SarnikDatabase::Statement query (library().reader, trigram ? "SELECT rowid FROM search_fts_inner WHERE search_fts_inner MATCH ?1"
                                                               : "SELECT rowid FROM search_fts WHERE search_fts MATCH ?1");
    if (query.stmt == nullptr)
        fail (library().reader.lastError().toStdString());
    sqlite3_bind_text (query.stmt, 1, match.toRawUTF8(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step (query.stmt) == SQLITE_ROW)
    {
        const auto id = sqlite3_column_int64 (query.stmt, 0);
        rows += (id & 3) != 0 && ! std::binary_search (removed.begin(), removed.end(), id) ? 1 : 0;
    }
    return rows;
}

struct Figures
{
    double bare = 0.0, search = 0.0, ratio = 0.0;
    int hits = 0, bareHits = 0;
    bool measured = false;
};

Figures rare, common, two, projectRare, projectCommon, projectTwo;
double rebuildMs = 0.0;

template <typename Bare, typename Search> void sideBySide (benchmark::State& state, Figures& figures, Bare bare, Search search)
{
    std::vector<double> b, s, r;
    for (auto _ : state)
    {
        const double bt = millisecondsOf ([&] { figures.bareHits = bare(); });
        const double st = millisecondsOf ([&] { figures.hits = search(); });
        state.SetIterationTime ((bt + st) / 1000.0);
        b.push_back (bt);
        s.push_back (st);
        r.push_back (st / bt);
    }
    figures = {median (b), median (s), median (r), figures.hits, figures.bareHits, true};
    state.counters["bare_ms"] = figures.bare;
    state.counters["search_ms"] = figures.search;
    state.counters["search_x_bare"] = figures.ratio;
    state.counters["hits"] = figures.hits;
}

int documentSearch (const char* text)
{
    std::vector<std::int64_t> clips, tracks, samples;
    const auto error = sarnik::searchDocuments (library().reader, text, clips, tracks, samples);
    if (error.isNotEmpty())
        fail (error.toStdString());
    return (int) (clips.size() + tracks.size() + samples.size());
}

void rareWordBench (benchmark::State& state)
{
    sideBySide (
        state, rare,
        [] { return bareRareDocumentCount (sarnik::ftsPhraseQuery (rareWord)); },
        [] { return documentSearch (rareWord); });
}

void commonWordBench (benchmark::State& state)
{
    sideBySide (
        state, common,
        [] {
            const auto sql = std::string ("SELECT rowid FROM search_fts WHERE search_fts MATCH ?1 AND rowid NOT IN (")
                             + removedDocumentsSql + ") ORDER BY bm25(search_fts) LIMIT 100";
            return bareCount (sql.c_str(), sarnik::ftsPrefixQuery (commonWord));
        },
        [] {
            sarnik::SearchPageRequest request;
            request.text = commonWord;
            std::vector<sarnik::SearchDocumentHit> hits;
            const auto error = sarnik::searchDocumentPage (library().reader, request, hits);
            if (error.isNotEmpty())
                fail (error.toStdString());
            return (int) hits.size();
        });
}

void twoLetterBench (benchmark::State& state)
{
    sideBySide (
        state, two,
        [] { return bareDocumentCount (false, sarnik::ftsPrefixQuery (twoLetters)); },
        [] { return documentSearch (twoLetters); });
}

void prepareProjectTables()
{
    static bool built = false;
    if (built)
        return;
    rebuildMs = millisecondsOf ([] {
        const auto error = sarnik::rebuildStudioProjectIndex (library().reader);
        if (error.isNotEmpty())
            fail (error.toStdString());
    });
    built = true;
}

int projectSearch (const char* text)
{
    std::vector<std::int64_t> ids;
    const auto error = sarnik::matchStudioProjects (library().reader, text, ids);
    if (error.isNotEmpty())
        fail (error.toStdString());
    return (int) ids.size();
}

void projectBench (benchmark::State& state, Figures& figures, const char* text)
{
    prepareProjectTables();
    const bool trigram = juce::String (text).length() >= 3;
    const auto match = trigram ? sarnik::ftsPhraseQuery (text) : sarnik::ftsPrefixQuery (text);
    const char* bareSql = trigram ? "SELECT rowid FROM temp.studio_projects_inner WHERE studio_projects_inner MATCH ?1"
                                  : "SELECT rowid FROM temp.studio_projects WHERE studio_projects MATCH ?1";
    sideBySide (state, figures, [&] { return bareCount (bareSql, match); }, [&] { return projectSearch (text); });
}

BENCHMARK (rareWordBench)->Name ("DocumentsRareWord")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (31);
BENCHMARK (commonWordBench)->Name ("DocumentsCommonWordRankedPage")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (11);
BENCHMARK (twoLetterBench)->Name ("DocumentsTwoLetters")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (11);
BENCHMARK_CAPTURE (projectBench, rare, projectRare, rareWord)->Name ("ProjectsRareWord")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (31);
BENCHMARK_CAPTURE (projectBench, common, projectCommon, commonWord)->Name ("ProjectsCommonWord")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (11);
BENCHMARK_CAPTURE (projectBench, two, projectTwo, twoLetters)->Name ("ProjectsTwoLetters")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (11);

void print (const char* what, const Figures& f)
{
    if (!f.measured)
        return;
    std::printf ("  %-34s %8.2f %8.2f   %5.2f   %7d hits (bare %d)\n", what, f.bare, f.search, f.ratio, f.hits, f.bareHits);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    const double built = millisecondsOf ([] { library(); });
    std::printf ("library of %d projects and %d names built in %.0f ms\n", projectCount, projectCount * namesPerProject,
                 built);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nmedians of the side-by-side runs, ms (target: at most 2 times the bare match; the rare word "
                 "under 50 ms):\n");
    std::printf ("  %-34s %8s %8s   %5s\n", "", "bare", "search", "ratio");
    print ("documents, rare word", rare);
    print ("documents, common word, ranked page", common);
    print ("documents, two letters", two);
    print ("projects, rare word", projectRare);
    print ("projects, common word", projectCommon);
    print ("projects, two letters", projectTwo);
    if (rebuildMs > 0.0)
        std::printf ("project search tables of %d projects built in %.0f ms\n", projectCount, rebuildMs);
    library().reader.close();
    if (!keepLibrary())
    {
        library().folder.deleteRecursively();
        // The shared parent goes once no other bench's folder is left in it.
        library().folder.getParentDirectory().deleteFile();
    }
    return 0;
}
