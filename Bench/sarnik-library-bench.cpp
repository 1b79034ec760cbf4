// The library database under load: small user-data jobs through the writer
// thread, one library-data job of 10,000 rows, and opening a library that holds
// 10,000 projects' worth of rows. The data folder is SARNIK_DATA_DIR when set,
// else a temporary folder; each benchmark uses a fresh library inside it, removed after it.

#include "BenchLibrary.h"

#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/RowWriter.h"
#include "Core/Platform/MessageDispatch.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

using sarnik::LibraryStore;
using sarnik::SarnikDatabase;
using sarnik::WriteQueue;
using sarnik::RowWriter;
using sarnik::upsertAppConfig;
using sarnik::bench::ScratchFolder;

namespace
{
// While an object of this type lives, messages go into its own queue, and settle runs them on the
// thread that calls it. The destructor puts the former dispatcher back, so declare it before the
// store: locals are destroyed in reverse order, and the store then goes while the queue is still
// installed.
struct QueuedMessages
{
    QueuedMessages() : queue (std::make_shared<sarnik::platform::QueuedMessageDispatcher>())
    {
        previous = sarnik::platform::setMessageDispatcher (queue);
    }
    ~QueuedMessages() { sarnik::platform::setMessageDispatcher (previous); }

    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> queue;
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
};

// open() gives its error as text, empty on success. The text is handed to SkipWithError, so a
// library that does not open shows up as a failed benchmark and not as a timing.
void requireOpen (benchmark::State& state, LibraryStore& store)
{
    const auto error = store.open();
    if (error.isNotEmpty())
        state.SkipWithError (error.toRawUTF8());
}

// Waits for the queue to finish, running the completions posted meanwhile.
void settle (QueuedMessages& messages, WriteQueue& queue)
{
    messages.queue->drainUntil ([&] { return ! queue.isBusy(); }, 600000);
    // The condition above looks at the write queue and not at the messages, so completions may
    // still be waiting when it turns true. This drain runs them before the caller reads its
    // failure flag or starts another round.
    messages.queue->drain();
}

// Each iteration enqueues a round of small jobs and waits for all of them, so the time runs from
// the first enqueue to the last completion.
void userDataJobs (benchmark::State& state)
{
    QueuedMessages messages;
    const ScratchFolder scratch ("user-data-jobs");
    const auto& folder = scratch.folder; // the holder keeps a reference to it
    LibraryStore store (folder);
    requireOpen (state, store);
    auto& queue = *store.writeQueue();
    const int jobsPerRound = (int) state.range (0);
    // The completions hold this by reference. It stays valid for them because every round is
    // settled before the loop goes on.
    std::atomic<int> failed { 0 };
    int counter = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < jobsPerRound; ++i)
        {
            // The counter runs on across rounds and the key wraps at 64. A first round of 200 jobs
            // goes three times through bench_0 to bench_63 and then writes bench_0 to bench_7
            // again (3 * 64 + 8), so the number of different keys stays at 64 however long the
            // benchmark runs.
            const auto key = "bench_" + juce::String (counter++ % 64);
            // The key and value are captured by copy, as the job may run on the writer thread
            // after this pass of the loop has ended.
            queue.enqueue ([key, i] (SarnikDatabase& writer) { return upsertAppConfig (key, juce::String (i), writer); },
                           [&failed] (bool ok, const juce::String&) { if (! ok) ++failed; },
                           1, false);
        }
        // Waiting inside the timed loop makes the figure cover the writes themselves, not just the
        // cost of enqueuing them.
        settle (messages, queue);
    }

    if (failed.load() != 0)
        state.SkipWithError ("a user-data job failed");
    state.SetItemsProcessed (state.iterations() * jobsPerRound);
    state.counters["jobs/s"] = benchmark::Counter ((double) (state.iterations() * jobsPerRound), benchmark::Counter::kIsRate);
}

// Returns an empty string on success, else the writer's first error. Path, checksum and title
// follow from n, so 26 gives "Song 26" and the checksum "1a"; only the uid is new on each call.
juce::String insertProjectRow (SarnikDatabase& writer, int n)
{
    RowWriter row (writer, "INSERT INTO projects (uid, path, available, source_format, source_checksum, source_modified, "
                           "source_size, title, tempo, tempo_automated, time_sig_automated, imported_at, import_findings) "
                           "VALUES (?1,?2,1,'dawproject',?3,0,1000,?4,'120',0,0,0,'[]')");
    const auto uid = juce::Uuid().toDashedString();
    row.bindText (uid.toRawUTF8())
        .bindText (("/bench/projects/Song " + juce::String (n) + ".dawproject").toRawUTF8())
        .bindText (juce::String::toHexString (n).toRawUTF8())
        .bindText (("Song " + juce::String (n)).toRawUTF8());
    return row.run() ? juce::String() : row.firstError;
}

// `rows` track rows in projects of 100 tracks each (a project row per 100), in one job.
juce::String writeTracks (SarnikDatabase& writer, int rows)
{
    // One statement serves every track row: the loop binds its four values in order and runs it
    // again.
    RowWriter track (writer, "INSERT INTO tracks (project_id, daw_id, position, name, muted, volume, pan) "
                             "VALUES (?1,?2,?3,?4,0,1.0,0.5)");
    juce::int64 projectId = 0;
    for (int i = 0; i < rows; ++i)
    {
        // Rows 0, 100, 200 and so on start a new project, so 10,000 rows make 100 projects. Row
        // 250 becomes position 50 of the project numbered 2.
        if (i % 100 == 0)
        {
            if (auto error = insertProjectRow (writer, i / 100); error.isNotEmpty())
                return error;
            // Read straight after the project's insert, because each track inserted below changes
            // the last row id too.
            projectId = writer.lastInsertRowId();
        }
        track.bindInt (projectId).bindText (("t" + juce::String (i % 100)).toRawUTF8()).bindInt (i % 100)
             .bindText (("Track " + juce::String (i)).toRawUTF8());
        if (! track.run())
            return track.firstError;
    }
    return {};
}

// Each iteration is one job, so the figure is for a single large write, in contrast to the many
// small ones of userDataJobs.
void libraryDataJob (benchmark::State& state)
{
    QueuedMessages messages;
    const ScratchFolder scratch ("library-data-job");
    const auto& folder = scratch.folder;
    LibraryStore store (folder);
    requireOpen (state, store);
    auto& queue = *store.writeQueue();
    const int rows = (int) state.range (0);
    bool allOk = true;

    for (auto _ : state)
    {
        queue.enqueue ([rows] (SarnikDatabase& writer) {
                           // Clears the projects of the round before, so that rounds do not pile
                           // up on each other. The bool from exec is turned into the text a job
                           // returns, where empty means success.
                           if (auto error = juce::String (writer.exec ("DELETE FROM projects") ? "" : "delete failed"); error.isNotEmpty())
                               return error;
                           return writeTracks (writer, rows);
                       },
                       [&allOk] (bool ok, const juce::String&) { allOk = allOk && ok; }, 0, false);
        settle (messages, queue);
    }

    if (! allOk)
        state.SkipWithError ("the library-data job failed");
    state.SetItemsProcessed (state.iterations() * rows);
    state.counters["rows/s"] = benchmark::Counter ((double) (state.iterations() * rows), benchmark::Counter::kIsRate);
}

// Fills a library with `projects` projects of 4 tracks and 8 searchable names each.
void fillLibrary (const juce::File& folder, int projects)
{
    // Writes straight to the database file, with no store or queue. Each project adds one project
    // row, four tracks and five search documents, so 10,000 projects give 40,000 tracks and 50,000
    // documents.
    SarnikDatabase writer;
    if (! writer.open (folder.getChildFile ("sarnik.db"), 0))
        return;
    // One transaction holds all the inserts; without it SQLite would commit each of them on its
    // own, and the filling would take far longer.
    writer.exec ("BEGIN");
    RowWriter track (writer, "INSERT INTO tracks (project_id, daw_id, position, name) VALUES (?1,?2,?3,?4)");
    RowWriter document (writer, "INSERT INTO search_documents (project_id, kind, ref_id, name) VALUES (?1,?2,?3,?4)");
    for (int p = 0; p < projects; ++p)
    {
        insertProjectRow (writer, p);
        // Kept before the search document is inserted, since that insert moves the last row id on.
        // The track's id below is kept for the same reason.
        const auto projectId = writer.lastInsertRowId();
        document.bindInt (projectId).bindText ("project").bindInt (projectId)
                .bindText (("Song " + juce::String (p)).toRawUTF8()).run();
        for (int t = 0; t < 4; ++t)
        {
            track.bindInt (projectId).bindText (("t" + juce::String (t)).toRawUTF8()).bindInt (t)
                 .bindText (("Bass Line " + juce::String (t)).toRawUTF8()).run();
            const auto trackId = writer.lastInsertRowId();
            document.bindInt (projectId).bindText ("track").bindInt (trackId)
                    .bindText (("Bass Line " + juce::String (t) + " of Song " + juce::String (p)).toRawUTF8()).run();
        }
    }
    writer.exec ("COMMIT");
    // Moves the write-ahead log into the database file and cuts the log to zero length, so the
    // timed opens do not start with a large log, and the size of sarnik.db counts the rows.
    writer.checkpoint ("TRUNCATE");
}

// The library is filled once, outside the timing. Every iteration then opens the same files with a
// new store, and closing it is part of the measured time.
void openLibrary (benchmark::State& state)
{
    const ScratchFolder scratch ("open-library");
    const auto& folder = scratch.folder;
    const int projects = (int) state.range (0);
    fillLibrary (folder, projects);

    for (auto _ : state)
    {
        LibraryStore store (folder);
        requireOpen (state, store);
        store.close();
    }
    state.counters["projects"] = projects;
    state.counters["MiB"] = (double) folder.getChildFile ("sarnik.db").getSize() / 1048576.0;
}
} // namespace

// Real time is used because the jobs run on the writer thread, which the processor time of the
// benchmark's own thread would leave out.
BENCHMARK (userDataJobs)->Arg (200)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (libraryDataJob)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (openLibrary)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
