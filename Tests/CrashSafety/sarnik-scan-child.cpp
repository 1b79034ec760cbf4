// A library update run in its own process, for the tests that kill it: it
// opens the library of a data folder, reads a project folder into it with the
// real FolderScan and writer thread, and tells its parent on stdout how far it
// got, one line per event:
//   "stored <name>"   the store of that project has committed
//   "holding <n>"     the writer stopped inside the n-th store (see below)
//   "done <read> <failed>" the read has ended and every job of it has run
// With "--hold-in-store <n>" the writer thread stops for good at the first
// marker row of the n-th project it stores (markers come after the tracks and
// the clip tree), with "--hold-at-commit <n>" just before
// the commit that holds that store (stores queued together share one); the parent then kills the process while the store's
// transaction is open. "--cache-pages <n>" shrinks the writer's page cache so
// that a long store spills its pages into the write-ahead log before it
// commits. Log lines go to stderr.
//
// usage: sarnik-scan-child <data folder> <project folder> [--hold-in-store <n> | --hold-at-commit <n>]
//        [--cache-pages <n>]
// Exit code 0 when the read ended without a failure, 1 otherwise, 2 for bad arguments.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderScan.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <deque>
#include <mutex>
#include <string>

namespace
{
// Both threads report; one write call per line keeps the lines whole.
void report (const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    size_t written = 0;
    while (written < text.size())
    {
        const auto n = ::write (STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += (size_t) n;
    }
}

[[noreturn]] void holdForever (int store)
{
    report ("holding " + juce::String (store));
    for (;;)
        ::pause();
}

// Watches the writer connection from inside SQLite; every callback runs on the
// writer thread.
struct StoreWatch
{
    enum class Hold
    {
        none,
        inStore,
        atCommit
    };

    Hold hold = Hold::none;
    int holdStore = 0;
    // Projects rows inserted so far: each store writes exactly one, first.
    int stores = 0;
    bool storeOpen = false;

    static void onUpdate (void* context, int operation, const char*, const char* table, sqlite3_int64)
    {
        auto& watch = *static_cast<StoreWatch*> (context);
        if (operation != SQLITE_INSERT)
            return;
        if (std::strcmp (table, "projects") == 0)
        {
            ++watch.stores;
            watch.storeOpen = true;
        }
        else if (std::strcmp (table, "markers") == 0 && watch.hold == Hold::inStore && watch.storeOpen
                 && watch.stores == watch.holdStore)
        {
            holdForever (watch.stores);
        }
    }

    static int onCommit (void* context)
    {
        auto& watch = *static_cast<StoreWatch*> (context);
        // Stores queued together share a commit: the one that holds the n-th store.
        if (watch.hold == Hold::atCommit && watch.storeOpen && watch.stores >= watch.holdStore)
            holdForever (watch.holdStore);
        watch.storeOpen = false;
        return 0;
    }

    static void onRollback (void* context) { static_cast<StoreWatch*> (context)->storeOpen = false; }
};

// Runs the calls like QueuedMessageDispatcher and reports every store whose
// completion counted a project as read.
class ReportingDispatcher : public sarnik::platform::MessageDispatcher
{
public:
    void post (std::function<void()> call) override
    {
        queue->post (
            [this, call = std::move (call)]
            {
                auto tally = watched.lock();
                const auto answered = [&tally]
                { return tally != nullptr ? tally->read.load() + tally->notWritten.load() : 0; };
                const int before = tally != nullptr ? tally->read.load() : 0;
                const int answeredBefore = answered();
                call();
                // One message may answer several stores (a shared transaction's): the
                // writer answers them in the order they were handed over.
                const int stored = tally != nullptr ? tally->read.load() - before : 0;
                for (int i = answeredBefore; i < answered(); ++i)
                {
                    juce::String store;
                    {
                        const std::lock_guard<std::mutex> guard (lock);
                        if (! handOvers.empty())
                        {
                            store = handOvers.front();
                            handOvers.pop_front();
                        }
                    }
                    if (i - answeredBefore < stored)
                        report ("stored " + store);
                }
            });
    }

    /** Called on the scan thread before each hand-over; the saving phase is a store's own. */
    void noteHandOver (const sarnik::FolderScan::Progress& progress, const juce::File& folder)
    {
        if (progress.phase != sarnik::ScanPhase::saving)
            return;
        const auto name = juce::File (progress.currentFile).getRelativePathFrom (folder);
        const std::lock_guard<std::mutex> guard (lock);
        handOvers.push_back (name);
    }

    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> queue
        = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    std::weak_ptr<sarnik::FolderScan::Tally> watched;

private:
    std::mutex lock;
    std::deque<juce::String> handOvers;
};

int usage()
{
    std::cerr << "usage: sarnik-scan-child <data folder> <project folder> [--hold-in-store <n> | --hold-at-commit "
                 "<n>] [--cache-pages <n>]\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3 || argc % 2 == 0)
        return usage();

    StoreWatch watch;
    int cachePages = 0;
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const std::string option (argv[i]);
        const auto value = std::atoi (argv[i + 1]);
        if (value < 1)
            return usage();
        if (option == "--cache-pages")
            cachePages = value;
        else if (option == "--hold-in-store" && watch.hold == StoreWatch::Hold::none)
            watch.hold = StoreWatch::Hold::inStore;
        else if (option == "--hold-at-commit" && watch.hold == StoreWatch::Hold::none)
            watch.hold = StoreWatch::Hold::atCommit;
        else
            return usage();
        if (option != "--cache-pages")
            watch.holdStore = value;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto dataFolder = here.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = here.getChildFile (juce::String::fromUTF8 (argv[2]));
    if (! folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 2;
    }
    // Anything that looks for the data folder by itself finds the same one.
    ::setenv ("SARNIK_DATA_DIR", dataFolder.getFullPathName().toRawUTF8(), 1);

    auto dispatcher = std::make_shared<ReportingDispatcher>();
    const auto previous = sarnik::platform::setMessageDispatcher (dispatcher);

    int exitCode = 0;
    {
        sarnik::LibraryStore store (dataFolder);
        const auto error = store.open();
        if (error.isNotEmpty())
        {
            std::cerr << "library not open: " << error << "\n";
            exitCode = 1;
        }
        else
        {
            // The hooks belong on the writer thread, which alone uses its connection.
            std::atomic<bool> hooked { false };
            std::atomic<bool> answered { false };
            store.writeQueue()->enqueue (
                [&watch, cachePages] (sarnik::SarnikDatabase& db)
                {
                    if (cachePages > 0)
                    {
                        const auto pragma = "PRAGMA cache_size=" + juce::String (cachePages);
                        if (! db.exec (pragma.toRawUTF8()))
                            return db.lastError();
                    }
                    sqlite3_update_hook (db.connection, &StoreWatch::onUpdate, &watch);
                    sqlite3_commit_hook (db.connection, &StoreWatch::onCommit, &watch);
                    sqlite3_rollback_hook (db.connection, &StoreWatch::onRollback, &watch);
                    return juce::String();
                },
                [&hooked, &answered] (bool ok, const juce::String& error)
                {
                    if (! ok)
                        std::cerr << "writer not prepared: " << error << "\n";
                    hooked = ok;
                    answered = true;
                },
                0, false);
            dispatcher->queue->drainUntil ([&] { return answered.load(); }, 60000);

            auto scan = std::make_unique<sarnik::FolderScan> (folder, store.databaseFile(), store.writeQueue(), false,
                                                              false, juce::StringArray(), juce::StringArray(),
                                                              std::vector<sarnik::SampleChoice>());
            const auto tally = scan->sharedTally();
            dispatcher->watched = tally;
            scan->setHandOverHook ([d = dispatcher.get(), s = scan.get(), folder]
                                   { d->noteHandOver (s->progress(), folder); });

            if (! hooked || ! scan->start())
            {
                std::cerr << "scan did not start\n";
                exitCode = 1;
            }
            else
            {
                while (! scan->progress().finished)
                {
                    if (dispatcher->queue->drain() == 0)
                        juce::Thread::sleep (1);
                }
                dispatcher->queue->drainUntil ([&] { return ! store.writeQueue()->isBusy(); }, 600000);
                dispatcher->queue->drain();

                const auto p = scan->progress();
                report ("done " + juce::String (p.read) + " " + juce::String (p.failed));
                if (p.readFailed || p.failed != 0)
                    exitCode = 1;
            }
            scan.reset();
        }
        store.close();
        dispatcher->queue->drain();
    }

    sarnik::platform::setMessageDispatcher (previous);
    return exitCode;
}
