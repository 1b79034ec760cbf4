// One real library update of a folder into the library of the data folder
// (SARNIK_DATA_DIR), timed end to end: it waits until every job of the read has
// run and prints one line per figure. Run twice on the same folder, the second
// run shows the unchanged projects skipped. The bench takes the program's own
// lock of the data folder and refuses to run while another holds it.
//
// Beside it, in the same run, the floor of the folder, the fastest of three: a bare
// walk of the folder with a stat of every entry, and for a read that read project
// files, zlib's bare inflate of each gzip-compressed one (Live sets) into one small
// buffer. A file the read took no byte of (refused by its size, or one the walk could
// not hand on) is neither in the floor nor in "MB read". The whole process, from its start
// to the library closed (a fresh library opened, the read, every store), is printed as a
// multiple of the floor; the read's lines, with the bytes of its files as its entries tell
// them, are made after it. Beside it
// the process's minor page faults and its CPU time in the kernel and in the
// program up to the end of the read: a first read pays the kernel for every page
// it touches first.
//
// `sarnik-scan-bench --make-dense-tempo-set <folder>` only writes a real dense set's
// shape into the folder, "Dense tempo.als" (100,001 tempo events, most of them ramps,
// as the tempo-export bench reads it), to be read by a run of its own.
//
// `sarnik-scan-bench --memory-cases [scale]` reads the memory cases of BenchMemoryCases.h
// side by side instead, and prints each one's peak beside the read budget.
//
// The store's share is the writer thread's CPU over the read against the read's
// time, as the writer bench sets its writer alone against its update: the writer
// stores the projects in shared transactions and posts the outcomes of one
// transaction together, so its CPU is taken at each such post, on its own thread.
// Import time is the scan's own handling time of each read project.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchMemoryCases.h"

#include "App/Shell/SingleInstance.h"
#include "Core/Platform/SarnikLog.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Scan/ProjectDiscovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using sarnik::LibraryStore;
using sarnik::dataFolderPath;

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Queues the calls like QueuedMessageDispatcher and notes, for every post of the
// writer thread that counts projects as stored, the writer's CPU since its post before.
class TimingDispatcher : public sarnik::platform::MessageDispatcher
{
public:
    explicit TimingDispatcher (std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> inner)
        : queue (std::move (inner))
    {
    }

    void post (std::function<void()> call) override
    {
        // Posts of other threads carry no writer time.
        const bool fromWriter = writerThread.load() == std::this_thread::get_id();
        const double cpuMs = fromWriter ? sarnik::bench::threadCpuMilliseconds() : 0.0;
        queue->post (
            [this, call = std::move (call), fromWriter, cpuMs]
            {
                auto tally = watched.lock();
                const int before = tally != nullptr ? tally->read.load() : 0;
                call();
                if (! fromWriter)
                    return;
                const int stored = tally != nullptr ? tally->read.load() - before : 0;
                if (stored > 0)
                    batches.push_back ({ stored, cpuMs - lastWriterCpuMs });
                lastWriterCpuMs = cpuMs;
            });
    }

    /** Run on the writer thread before the read: the thread whose posts are timed. */
    void noteWriterThread()
    {
        lastWriterCpuMs = sarnik::bench::threadCpuMilliseconds();
        writerThread = std::this_thread::get_id();
    }

    struct Batch
    {
        int projects = 0;
        double cpuMs = 0.0;
    };

    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> queue;
    std::weak_ptr<sarnik::FolderScan::Tally> watched;
    std::atomic<std::thread::id> writerThread {};
    // Set on the writer thread before its first timed post, then read and written on the
    // draining thread only, which runs the posts in order.
    double lastWriterCpuMs = 0.0;
    std::vector<Batch> batches;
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

/** The bare walk below the folder: every entry listed and stat'ed, as `find` with a stat
    does; the regular files and the entries seen. Nothing is opened but the folders. */
struct Walked
{
    std::vector<std::string> regularFiles;
    juce::int64 entries = 0;
};

void walkBare (const std::string& folder, Walked& walked)
{
    DIR* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return;
    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);
        if (name == "." || name == "..")
            continue;
        ++walked.entries;
        struct stat info {};
        const auto path = folder + "/" + name;
        if (::fstatat (::dirfd (listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR (info.st_mode))
            walkBare (path, walked);
        else if (S_ISREG (info.st_mode))
            walked.regularFiles.push_back (path);
    }
    ::closedir (listing);
}

/** A regular file's bytes. Opened without blocking and checked as opened: a FIFO or a
    device put in its place since the walk is left alone, not waited on. */
bool loadRegularFile (const std::string& path, std::vector<unsigned char>& bytes)
{
    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode);
    if (ok)
    {
        bytes.resize ((std::size_t) info.st_size);
        std::size_t done = 0;
        while (ok && done < bytes.size())
        {
            const auto got = ::read (descriptor, bytes.data() + done, bytes.size() - done);
            ok = got > 0;
            done += ok ? (std::size_t) got : 0;
        }
    }
    ::close (descriptor);
    return ok;
}

/** zlib's bare inflate of each file that starts as gzip does into one small buffer; the
    inflated bytes, and the files inflated. -1 when a member does not end. */
juce::int64 inflateFiles (const std::vector<std::string>& files, int& inflatedFiles)
{
    juce::int64 inflated = 0;
    inflatedFiles = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> out (1 << 16);
    for (const auto& file : files)
    {
        if (! loadRegularFile (file, bytes) || bytes.size() < 18 || bytes[0] != 0x1f || bytes[1] != 0x8b)
            continue;
        z_stream stream {};
        if (inflateInit2 (&stream, 15 + 16) != Z_OK)
            return -1;
        stream.next_in = bytes.data();
        stream.avail_in = (uInt) bytes.size();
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
        ++inflatedFiles;
    }
    return inflated;
}

/** A failed file whose reason says the read took none of its bytes: refused by its size
    before it was read, or met by the walk and never handed to a reader. */
bool refusedUnread (const juce::String& reason)
{
    for (const auto* prefix : { &sarnik::fileTooLargePrefix, &sarnik::nameNotUtf8Prefix, &sarnik::pathTooLongPrefix,
                                &sarnik::folderNotReadablePrefix, &sarnik::notRegularFilePrefix })
        if (reason.startsWith (*prefix))
            return true;
    return false;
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

/** The writer's CPU per stored project over the first and the last tenth of the
    projects, by the transactions that stored them. */
std::pair<double, double> tenthsCpuPerProject (const std::vector<TimingDispatcher::Batch>& batches, int projects)
{
    const auto tenth = std::max (1, projects / 10);
    const auto perProject = [&] (int from, int to)
    {
        double cpu = 0.0;
        int counted = 0, seen = 0;
        for (const auto& batch : batches)
        {
            // A transaction counts with the share of its projects inside the range.
            const int inside = std::max (0, std::min (seen + batch.projects, to) - std::max (seen, from));
            cpu += batch.cpuMs * inside / batch.projects;
            counted += inside;
            seen += batch.projects;
        }
        return counted > 0 ? cpu / counted : 0.0;
    };
    return { perProject (0, tenth), perProject (projects - tenth, projects) };
}

/** What the read showed, kept for the lines printed after the process's figure. */
struct Read
{
    sarnik::FolderScan::Progress progress;
    double seconds = 0.0;
    double openMs = 0.0;
    juce::String library;
    juce::String faults;
};

/** The lines of the read, from what the read itself knew of its files: the sizes its
    entries tell, no file looked at again. Collects the paths of the files it read. */
void report (const Read& read, const juce::File& folder, const TimingDispatcher& timing, std::vector<std::string>& readPaths)
{
    const auto& p = read.progress;
    const auto seconds = read.seconds;
    // Bytes of the project files found and of those read again.
    juce::int64 foundBytes = 0;
    juce::int64 readBytes = 0;
    double importMsTotal = 0.0;
    for (const auto& entry : p.rootEntries)
    {
        foundBytes += entry.sizeBytes;
        using State = sarnik::FolderScan::EntryState;
        if (entry.state == State::read || (entry.state == State::failed && ! refusedUnread (entry.message)))
        {
            readBytes += entry.sizeBytes;
            readPaths.push_back (folder.getChildFile (entry.name).getFullPathName().toStdString());
        }
        if (entry.state == State::read && entry.elapsedKnown)
            importMsTotal += entry.elapsedMs;
    }
    // The writer's CPU over the read, by the transactions that stored projects.
    double storeCpuMs = 0.0;
    int stored = 0;
    for (const auto& batch : timing.batches)
    {
        storeCpuMs += batch.cpuMs;
        stored += batch.projects;
    }

    const auto handled = p.handled();
    const auto mb = [] (juce::int64 bytes) { return (double) bytes / (1024.0 * 1024.0); };
    line ("folder", folder.getFullPathName());
    line ("library", read.library);
    line ("files found", juce::String (p.found));
    line ("read", juce::String (p.read) + " (new " + juce::String (p.newProjects) + ", changed "
                      + juce::String (p.changed) + ")");
    line ("unchanged", juce::String (p.unchanged));
    line ("stored", juce::String (stored) + " projects in " + juce::String ((int) timing.batches.size())
                        + " transactions");
    line ("failed", juce::String (p.failed) + " (not written " + juce::String (p.notWritten) + ")");
    line ("seconds", juce::String (seconds, 3));
    line ("projects per second (files handled)",
          juce::String (seconds > 0.0 ? handled / seconds : 0.0, 1));
    line ("MB per second (project files read)", juce::String (seconds > 0.0 ? mb (readBytes) / seconds : 0.0, 2)
                                                    + " (" + juce::String (mb (readBytes), 2) + " MB read of "
                                                    + juce::String (mb (foundBytes), 2) + " MB found)");
    line ("store CPU ms (the writer thread, all stored projects)", juce::String (storeCpuMs, 1));
    line ("import ms (scan's own handling time, all read projects)", juce::String (importMsTotal, 1));
    // Whether storing slows down as the library fills.
    if (stored >= 10)
    {
        const auto [first, last] = tenthsCpuPerProject (timing.batches, stored);
        line ("store CPU ms per project, first / last tenth", juce::String (first, 3) + " / " + juce::String (last, 3));
    }
    line ("store share of the read (the writer thread's CPU over the read's time)",
          stored > 0 && seconds > 0.0 ? juce::String (100.0 * storeCpuMs / (seconds * 1000.0), 1) + " %"
                                      : juce::String ("none stored"));
    line ("peak memory", juce::String ((juce::int64) peakMemoryKiB()) + " KiB");
    line ("minor page faults (start to here)", read.faults);
    line ("library open ms", juce::String (read.openMs, 1));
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
    if (argc >= 2 && argc <= 3 && juce::String (argv[1]) == "--memory-cases")
        return sarnik::bench::runMemoryCases (argv[0], argc == 3 ? std::atof (argv[2]) : 1.0 / 16);
    if (argc == 4 && juce::String (argv[1]) == "--memory-case")
        return sarnik::bench::runMemoryCase (argv[2], std::atof (argv[3]));
    if (argc != 2)
    {
        std::cerr << "usage: sarnik-scan-bench <folder>\n       sarnik-scan-bench --make-dense-tempo-set <folder>\n"
                     "       sarnik-scan-bench --memory-cases [scale]\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    if (! folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 2;
    }

    // One writer per data folder, as the program keeps it: the program's own lock. The
    // program asks a holder to show its window with a signal; the bench has none.
    const auto dataFolder = dataFolderPath();
    std::signal (SIGUSR1, SIG_IGN);
    sarnik::SingleInstance instance (dataFolder);
    if (! instance.acquire())
    {
        const int holder = instance.holderProcessId();
        std::cerr << "the data folder is in use by another program"
                  << (holder > 0 ? " (process " + std::to_string (holder) + ")" : std::string())
                  << ": " << dataFolder.getFullPathName() << "\n";
        return 1;
    }
    // The store keeps a reference to the data folder.
    dataFolder.createDirectory();
    SarnikLog log (dataFolder);
    juce::Logger::setCurrentLogger (&log);

    auto queued = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    auto timing = std::make_shared<TimingDispatcher> (queued);
    const auto previous = sarnik::platform::setMessageDispatcher (timing);

    int exitCode = 0;
    // The project files whose bytes the read took, for the floor.
    std::vector<std::string> readPaths;
    std::optional<Read> read;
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
            bool noted = false;
            store.writeQueue()->enqueue ([t = timing.get()] (sarnik::SarnikDatabase&)
                                         {
                                             t->noteWriterThread();
                                             return juce::String();
                                         },
                                         [&noted] (bool, const juce::String&) { noted = true; },
                                         sarnik::WriteJob::userData, false);
            queued->drainUntil ([&] { return noted; }, 60000);

            const auto startMs = nowMs();
            auto scan = std::make_unique<sarnik::FolderScan> (folder, store.databaseFile(), store.writeQueue(), false,
                                                              false, juce::StringArray(), juce::StringArray(),
                                                              std::vector<sarnik::SampleChoice>());
            const auto tally = scan->sharedTally();
            timing->watched = tally;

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
            // Taken here, printed once the whole process's figure is taken.
            read.emplace (Read { p, seconds, openMs, store.databaseFile().getFullPathName(), faultsAndKernelTime() });
            if (p.readFailed)
            {
                std::cerr << "the read reported a failure; see " << log.getLogFile().getFullPathName() << "\n";
                exitCode = 1;
            }
        }
        const auto closeStartMs = nowMs();
        store.close();
        const auto closeMs = nowMs() - closeStartMs;
        const auto wholeMs = nowMs() - processStartMs;
        if (read)
            report (*read, folder, *timing, readPaths);
        if (exitCode == 0)
        {
            line ("library close ms", juce::String (closeMs, 1));
            line ("whole process ms (start to library closed)", juce::String (wholeMs, 1));
            // The least work for the folder: its walk, and the inflate of what the read read.
            const auto root = folder.getFullPathName().toStdString();
            Walked walked;
            const auto walkMs = fastestOfThree (
                [&]
                {
                    walked = {};
                    walkBare (root, walked);
                });
            int inflatedFiles = 0;
            juce::int64 inflated = 0;
            const auto inflateMs = readPaths.empty() ? 0.0 : fastestOfThree ([&] { inflated = inflateFiles (readPaths, inflatedFiles); });
            const auto floorMs = walkMs + inflateMs;
            if (inflated < 0)
                line ("floor", "a gzip project file does not inflate to its end");
            else
                line ("floor: the bare walk and zlib's inflate of the gzip project files read, ms",
                      juce::String (floorMs, 1) + " (walk " + juce::String (walkMs, 1) + ": "
                          + juce::String (walked.entries) + " entries stat'ed, " + juce::String ((int) walked.regularFiles.size())
                          + " regular files; inflate " + juce::String (inflateMs, 1) + ": " + juce::String (inflatedFiles)
                          + " files, " + juce::String ((double) inflated / (1024.0 * 1024.0), 2)
                          + " MB inflated); whole process " + juce::String (floorMs > 0.0 ? wholeMs / floorMs : 0.0, 2)
                          + " times the floor");
        }
    }

    sarnik::platform::setMessageDispatcher (previous);
    juce::Logger::setCurrentLogger (nullptr);
    std::cout.flush();
    return exitCode;
}
