// One real library update of a folder into the library of the data folder
// (SARNIK_DATA_DIR), timed end to end: it waits until every job of the read has
// run and prints one line per figure. Run twice on the same folder, the second
// run shows the unchanged projects skipped.
//
// Beside it, in the same run, the floors of a folder of gzip-compressed project
// files (Live sets), each taken three times (the fastest counts): the gunzip
// program run on every file with its output to /dev/null, and zlib's bare
// inflate of every file into one small buffer. The whole process, from its
// start to the library closed (a fresh library opened, the read, every store),
// is printed as a multiple of the gunzip program; target at most 8. Beside it the
// process's minor page faults and its CPU time in the kernel and in the program up to
// the end of the read: a first read pays the kernel for every page it touches first.
//
// `sarnik-scan-bench --make-dense-tempo-set <folder>` only writes a real dense set's
// shape into the folder, "Dense tempo.als" (100,001 tempo events, most of them ramps,
// as the tempo-export bench reads it), to be read by a run of its own.
//
// Store time is taken from outside the scan: from the hand-over of a project's
// store job to the moment the writer posts its completion (the queue wait
// included; the read hands several stores over before the first answers, and
// the writer answers its jobs in the order they were handed over). Import time
// is the scan's own handling time of each read project.

#include "BenchFigures.h"
#include "BenchLiveSet.h"

#include "Core/Platform/SarnikLog.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderScan.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

using sarnik::LibraryStore;
using sarnik::dataFolderPath;

namespace
{
using sarnik::bench::median;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Queues the calls like QueuedMessageDispatcher and notes, for every completion
// that counts a project as stored, when the writer posted it.
class TimingDispatcher : public sarnik::platform::MessageDispatcher
{
public:
    explicit TimingDispatcher (std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> inner)
        : queue (std::move (inner))
    {
    }

    void post (std::function<void()> call) override
    {
        const auto postedMs = nowMs();
        double handedOverMs = postedMs;
        {
            const std::lock_guard<std::mutex> guard (handOverLock);
            if (! handOvers.empty())
            {
                handedOverMs = handOvers.front();
                handOvers.pop_front();
            }
        }
        queue->post (
            [this, call = std::move (call), postedMs, handedOverMs]
            {
                auto tally = watched.lock();
                const int before = tally != nullptr ? tally->read.load() : 0;
                call();
                if (tally != nullptr && tally->read.load() > before)
                    storeMs.push_back (juce::jmax (0.0, postedMs - handedOverMs));
            });
    }

    /** On the scan thread before each hand-over: the jobs answer in this order. */
    void handedOver()
    {
        const std::lock_guard<std::mutex> guard (handOverLock);
        handOvers.push_back (nowMs());
    }

    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> queue;
    std::weak_ptr<sarnik::FolderScan::Tally> watched;
    std::mutex handOverLock;
    std::deque<double> handOvers;
    // Filled on the draining thread only.
    std::vector<double> storeMs;
};

long peakMemoryKiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/** Minor page faults so far and the CPU time spent in the kernel, ms: most of a first
    read's kernel time is the first touch of the memory it takes. */
juce::String faultsAndKernelTime()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return juce::String ((juce::int64) usage.ru_minflt) + " faults; CPU in the kernel " + juce::String (ms (usage.ru_stime), 1)
           + " ms, in the program " + juce::String (ms (usage.ru_utime), 1) + " ms";
}

void line (const juce::String& name, const juce::String& value)
{
    std::cout << name << ": " << value << "\n";
}

/** The files below the folder that start as gzip does. */
juce::Array<juce::File> gzipFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::FileInputStream in (file);
        if (in.openedOk() && in.readByte() == (char) 0x1f && in.readByte() == (char) 0x8b)
            found.add (file);
    }
    return found;
}

/** The gunzip program on each file, its output to /dev/null; false when one run failed. */
bool gunzipProgram (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto path = file.getFullPathName().toStdString();
        char* arguments[] = { const_cast<char*> ("gunzip"), const_cast<char*> ("-c"), const_cast<char*> (path.c_str()),
                              nullptr };
        pid_t child = 0;
        const int started = posix_spawnp (&child, "gunzip", &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy (&actions);
        int status = 0;
        if (started != 0 || waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return false;
    }
    return true;
}

/** zlib's bare inflate of every file into one small buffer; the inflated bytes, or -1
    when a member does not end. */
juce::int64 inflateFiles (const juce::Array<juce::File>& files)
{
    juce::int64 inflated = 0;
    std::vector<unsigned char> out (1 << 16);
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return -1;
        z_stream stream {};
        if (inflateInit2 (&stream, 15 + 16) != Z_OK)
            return -1;
        stream.next_in = static_cast<Bytef*> (bytes.getData());
        stream.avail_in = (uInt) bytes.getSize();
        int status = Z_OK;
        while (status == Z_OK)
        {
            stream.next_out = out.data();
            stream.avail_out = (uInt) out.size();
            status = inflate (&stream, Z_NO_FLUSH);
        }
        inflated += (juce::int64) stream.total_out;
        inflateEnd (&stream);
        if (status != Z_STREAM_END)
            return -1;
    }
    return inflated;
}

/** The fastest of three runs, in ms. */
template <typename Work> double fastestOfThree (Work&& work)
{
    double fastest = 0.0;
    for (int run = 0; run < 3; ++run)
    {
        const auto startMs = nowMs();
        work();
        const auto ms = nowMs() - startMs;
        fastest = run == 0 ? ms : std::min (fastest, ms);
    }
    return fastest;
}

} // namespace

int main (int argc, char* argv[])
{
    const auto processStartMs = nowMs();
    if (argc == 3 && juce::String (argv[1]) == "--make-dense-tempo-set")
    {
        const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2])));
        const auto bytes = sarnik::bench::generateDenseTempoSet (100000);
        const auto file = target.getChildFile ("Dense tempo.als");
        if (! target.createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size()))
        {
            std::cerr << "not written: " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "written: " << file.getFullPathName() << " (" << bytes.size() << " bytes)\n";
        return 0;
    }
    if (argc != 2)
    {
        std::cerr << "usage: sarnik-scan-bench <folder>\n       sarnik-scan-bench --make-dense-tempo-set <folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (! folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 2;
    }

    // The store keeps a reference to the data folder.
    const auto dataFolder = dataFolderPath();
    dataFolder.createDirectory();
    SarnikLog log (dataFolder);
    juce::Logger::setCurrentLogger (&log);

    auto queued = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    auto timing = std::make_shared<TimingDispatcher> (queued);
    const auto previous = sarnik::platform::setMessageDispatcher (timing);

    int exitCode = 0;
    {
        LibraryStore store (dataFolder);
        const auto openStartMs = nowMs();
        const auto error = store.open();
        const auto openMs = nowMs() - openStartMs;
        if (error.isNotEmpty())
        {
            std::cerr << "library not open: " << error << "\n";
            exitCode = 1;
        }
        else
        {
            const auto startMs = nowMs();
            auto scan = std::make_unique<sarnik::FolderScan> (folder, store.databaseFile(), store.writeQueue(), false,
                                                              false, juce::StringArray(), juce::StringArray(),
                                                              std::vector<sarnik::SampleChoice>());
            const auto tally = scan->sharedTally();
            timing->watched = tally;
            scan->setHandOverHook ([t = timing.get()] { t->handedOver(); });

            if (! scan->start())
            {
                std::cerr << "scan did not start\n";
                exitCode = 1;
            }
            else
            {
                // The completions run here; the scan waits for each store's answer.
                while (tally->running || tally->pendingStores.load() != 0)
                {
                    if (queued->drain() == 0)
                        juce::Thread::sleep (1);
                }
                queued->drainUntil ([&] { return ! store.writeQueue()->isBusy(); }, 600000);
                queued->drain();
            }
            const auto seconds = (nowMs() - startMs) / 1000.0;

            const auto p = scan->progress();
            scan.reset();

            // Bytes of the project files found and of those read again.
            juce::int64 foundBytes = 0;
            juce::int64 readBytes = 0;
            double importMsTotal = 0.0;
            std::vector<double> importMs;
            for (const auto& entry : p.rootEntries)
            {
                const auto size = folder.getChildFile (entry.name).getSize();
                foundBytes += size;
                using State = sarnik::FolderScan::EntryState;
                if (entry.state == State::read || entry.state == State::failed)
                    readBytes += size;
                if (entry.state == State::read && entry.elapsedKnown)
                {
                    importMs.push_back (entry.elapsedMs);
                    importMsTotal += entry.elapsedMs;
                }
            }
            double storeMsTotal = 0.0;
            for (auto ms : timing->storeMs)
                storeMsTotal += ms;

            // Per project, the i-th store belongs to the i-th read project.
            std::vector<double> shares;
            int overQuarter = 0;
            for (size_t i = 0; i < std::min (importMs.size(), timing->storeMs.size()); ++i)
            {
                if (importMs[i] <= 0.0)
                    continue;
                const auto share = timing->storeMs[i] / importMs[i];
                shares.push_back (share);
                if (share >= 0.25)
                    ++overQuarter;
            }

            const auto handled = p.handled();
            const auto mb = [] (juce::int64 bytes) { return (double) bytes / (1024.0 * 1024.0); };
            line ("folder", folder.getFullPathName());
            line ("library", store.databaseFile().getFullPathName());
            line ("files found", juce::String (p.found));
            line ("read", juce::String (p.read) + " (new " + juce::String (p.newProjects) + ", changed "
                              + juce::String (p.changed) + ")");
            line ("unchanged", juce::String (p.unchanged));
            line ("stored", juce::String ((int) timing->storeMs.size()));
            line ("failed", juce::String (p.failed) + " (not written " + juce::String (p.notWritten) + ")");
            line ("seconds", juce::String (seconds, 3));
            line ("projects per second (files handled)",
                  juce::String (seconds > 0.0 ? handled / seconds : 0.0, 1));
            line ("MB per second (project files read)", juce::String (seconds > 0.0 ? mb (readBytes) / seconds : 0.0, 2)
                                                            + " (" + juce::String (mb (readBytes), 2) + " MB read of "
                                                            + juce::String (mb (foundBytes), 2) + " MB found)");
            line ("store ms (hand-over to writer's completion post, all stored projects)",
                  juce::String (storeMsTotal, 1));
            line ("import ms (scan's own handling time, all read projects)", juce::String (importMsTotal, 1));
            // Whether storing slows down as the library fills.
            const auto tenth = timing->storeMs.size() / 10;
            if (tenth > 0)
            {
                const auto mean = [&] (size_t from)
                {
                    double sum = 0.0;
                    for (size_t i = from; i < from + tenth; ++i)
                        sum += timing->storeMs[i];
                    return sum / (double) tenth;
                };
                line ("store ms per project, first / last tenth",
                      juce::String (mean (0), 2) + " / " + juce::String (mean (timing->storeMs.size() - tenth), 2));
            }
            line ("store share of import time",
                  importMsTotal > 0.0 ? juce::String (100.0 * storeMsTotal / importMsTotal, 1) + " %, median "
                                            + juce::String (100.0 * median (shares), 1) + " %, projects at 25 % or more "
                                            + juce::String (overQuarter) + " of " + juce::String ((int) shares.size())
                                      : juce::String ("none read"));
            line ("peak memory", juce::String ((juce::int64) peakMemoryKiB()) + " KiB");
            line ("minor page faults (start to here)", faultsAndKernelTime());
            line ("library open ms", juce::String (openMs, 1));

            if (p.readFailed)
            {
                std::cerr << "the read reported a failure; see " << log.getLogFile().getFullPathName() << "\n";
                exitCode = 1;
            }
        }
        const auto closeStartMs = nowMs();
        store.close();
        if (exitCode == 0)
        {
            const auto wholeMs = nowMs() - processStartMs;
            line ("library close ms", juce::String (nowMs() - closeStartMs, 1));
            const auto files = gzipFiles (folder);
            bool ran = ! files.isEmpty();
            juce::int64 inflated = 0;
            const auto programMs = fastestOfThree ([&] { ran = ran && gunzipProgram (files); });
            const auto inflateMs = fastestOfThree ([&] { inflated = inflateFiles (files); });
            line ("whole process ms (start to library closed)", juce::String (wholeMs, 1));
            if (ran && inflated > 0 && programMs > 0.0)
                line ("floor: gunzip of the gzip project files, ms",
                      juce::String (programMs, 1) + " (" + juce::String (files.size()) + " files, "
                          + juce::String ((double) inflated / (1024.0 * 1024.0), 2) + " MB inflated; zlib's bare inflate "
                          + juce::String (inflateMs, 1) + " ms); whole process " + juce::String (wholeMs / programMs, 2)
                          + " times the gunzip program (target: at most 8)");
            else
                line ("floor: gunzip", "no gzip project files in the folder");
        }
    }

    sarnik::platform::setMessageDispatcher (previous);
    juce::Logger::setCurrentLogger (nullptr);
    std::cout.flush();
    return exitCode;
}
