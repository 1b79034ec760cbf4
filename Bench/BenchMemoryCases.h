#pragma once

// The memory cases of `sarnik-scan-bench --memory-cases [scale]`: project files
// that unpack, parse or convert into trees and models many times their size,
// each case a folder of copies of one file read by a real library update into a
// library of its own (side by side on the worker pool, each read in the reads'
// memory budget, each project held until it is stored). Every case runs in a
// process of its own, so that the process's peak is its own; one line per case
// gives the peak the budget counted beside its limit, the process's peak, what
// it still holds once every project is stored and freed, and what became of the
// reads, as the library holds them. Scale 1 gives the sizes
// of the probes that found them (some of them gigabytes without the budget);
// the default, 1/16, takes a few seconds.

#include "BenchLiveSet.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/FreedMemory.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Update/Scan/FolderScan.h"

#include "Core/Readers/Tracker/TrackerTestModules.h"
#include "Support/BinarySetBytes.h"
#include "Support/MpcFiles.h"
#include "Support/ZipWriter.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

extern char** environ;

namespace sarnik::bench
{

struct MemoryCase
{
    const char* name;
    /** Copies read side by side. */
    int copies;
    const char* fileName;
    /** The file's bytes at the scale. */
    std::function<std::string (double)> make;
};

/** The XML of a Live 11 set of notes and, beside them, long texts as the states of large
    plugins fill a set: 240 MB at scale 1, within the XML budget. */
inline std::string memoryLiveSetXml (double scale)
{
    auto xml = generateLiveSetXml (8, 16, (int) (3500 * scale), 16);
    const auto end = xml.rfind ("\t</LiveSet>");
    std::string states;
    for (int state = 0; state < (int) (2600 * scale); ++state)
        states += "\t\t<Annotation Value=\"" + std::string (65536, (char) ('a' + state % 26)) + "\" />\n";
    xml.insert (end, states);
    return xml;
}

/** That set in some 4 MB of gzip. */
inline std::string memoryLiveSet (double scale)
{
    return gzipBytes (memoryLiveSetXml (scale));
}

/** The same set in two gzip members, the second of its last 64 bytes: the last trailer
    gives only those. */
inline std::string memoryLiveSetInTwoMembers (double scale)
{
    const auto xml = memoryLiveSetXml (scale);
    return gzipBytes (xml.substr (0, xml.size() - 64)) + gzipBytes (xml.substr (xml.size() - 64));
}

/** A DAWproject file of one track whose metadata.xml holds a comment of 200 MB at scale 1,
    in some 200 KB. */
inline std::string memoryDawProjectWithMetadata (double scale)
{
    const std::string project = "<Project version=\"1.0\"><Application name=\"Bench\" version=\"1\"/><Structure>"
                                "<Track id=\"t0\" contentType=\"notes\"/></Structure></Project>";
    std::string metadata = "<MetaData><Title>Bench</Title><Comment>";
    metadata.append ((std::size_t) (200e6 * scale), 'c');
    metadata += "</Comment></MetaData>";
    return test::ZipWriter().add ("project.xml", project).add ("metadata.xml", metadata).bytes();
}

/** An old binary Live set whose root plan declares 0x7FFFFFFF members and lists as many of
    five bytes each as the file holds: 100 MB at scale 1. */
inline std::string memoryBinarySetPlan (double scale)
{
    test::SetBytes set;
    set.header().u32 (1).ref ("LiveDocument").u32 (0x7FFFFFFF);
    const auto members = (std::size_t) (20e6 * scale);
    set.bytes.reserve (set.bytes.size() + 5 * members);
    for (std::size_t member = 0; member < members; ++member)
        set.text (u"").u8 (0x11);
    return std::string (set.bytes.begin(), set.bytes.end());
}

/** A REAPER project of one line of 127.5 million one-byte tokens: 255 MB at scale 1. */
inline std::string memoryReaperLine (double scale)
{
    const auto tokens = (std::size_t) (127.5e6 * scale);
    std::string text = "<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000\n<TRACK\nZZ";
    text.reserve (text.size() + 2 * tokens + 8);
    for (std::size_t token = 0; token < tokens; ++token)
        text += " 1";
    text += "\n>\n>\n";
    return text;
}

/** A FastTracker 2 module of 121 patterns of 256 rows of 32 channels, each played once and
    each of its cells a note: 991,232 notes in the arrangement and as many in the scenes at
    scale 1, in 2 MB. */
inline std::string memoryTrackerModule (double scale)
{
    const auto count = std::max (1, (int) (121 * scale));
    const std::vector<std::vector<std::vector<test::XmCell>>> patterns (
        (std::size_t) count, std::vector<std::vector<test::XmCell>> (256, std::vector<test::XmCell> (32, { 49 })));
    std::vector<unsigned> orders;
    for (int pattern = 0; pattern < count; ++pattern)
        orders.push_back ((unsigned) pattern);
    return test::xmFile (32, patterns, orders, {}, 6, 125, true);
}

/** A DAWproject file of 900,000 notes and long track comments: 233 MB of project.xml at scale 1. */
inline std::string memoryDawProject (double scale)
{
    std::string xml = "<Project version=\"1.0\"><Application name=\"Bench\" version=\"1\"/><Structure>";
    const int tracks = 8;
    for (int track = 0; track < tracks; ++track)
        xml += "<Track id=\"t" + std::to_string (track) + "\" contentType=\"notes\" comment=\""
               + std::string ((std::size_t) (23e6 * scale), 'c') + "\"/>";
    xml += "</Structure><Arrangement><Lanes timeUnit=\"beats\">";
    const int notes = (int) (900000 * scale);
    for (int track = 0; track < tracks; ++track)
    {
        xml += "<Lanes track=\"t" + std::to_string (track) + "\"><Clips><Clip time=\"0\" duration=\""
               + std::to_string (notes / tracks) + "\"><Notes>";
        for (int note = 0; note < notes / tracks; ++note)
            xml += "<Note time=\"" + std::to_string (note) + ".25\" duration=\"0.25\" key=\"" + std::to_string (36 + note % 48)
                   + "\" vel=\"0.8\"/>";
        xml += "</Notes></Clip></Clips></Lanes>";
    }
    xml += "</Lanes></Arrangement></Project>";
    return test::ZipWriter().add ("project.xml", xml).bytes();
}

/** A FastTracker 2 module whose every cell of every row of every pattern plays a note:
    240 patterns of 64 rows of 32 channels, played once each in order, 491,520 notes in
    1.5 MB of packed cells at scale 1, and as many again in the arrangement. */
inline std::string memoryXmModule (double scale)
{
    using namespace test;
    constexpr unsigned channels = 32, rows = 64;
    const auto patterns = std::clamp ((unsigned) (240 * scale), 1u, 240u);
    std::string out = "Extended Module: " + padded ("Dense", 20) + "\x1A" + padded ("Sarnik bench", 20);
    putLe16 (out, 0x0104);
    putLe32 (out, 276);
    putLe16 (out, patterns);
    putLe16 (out, 0);
    putLe16 (out, channels);
    putLe16 (out, patterns);
    putLe16 (out, 1);
    putLe16 (out, 1);
    putLe16 (out, 6);
    putLe16 (out, 125);
    for (unsigned i = 0; i < 256; ++i)
        out += (char) (i < patterns ? i : 0);
    for (unsigned p = 0; p < patterns; ++p)
    {
        // Packed cells: a note and its instrument.
        std::string data;
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < channels; ++c)
            {
                data += (char) 0x83;
                data += (char) (1 + (p + r + c) % 96);
                data += (char) 1;
            }
        putLe32 (out, 9);
        out += '\0';
        putLe16 (out, rows);
        putLe16 (out, (unsigned) data.size());
        out += data;
    }
    // One instrument of one short sample.
    std::string header = padded ("Lead", 22) + '\0';
    putLe16 (header, 1);
    putLe32 (header, 40);
    header += std::string (96, '\0') + std::string (48 + 48, '\0') + std::string (38, '\0');
    putLe32 (out, (std::uint32_t) header.size() + 4);
    out += header;
    putLe32 (out, 64);
    putLe32 (out, 0);
    putLe32 (out, 0);
    out += (char) 64;
    out += '\0';
    out += '\0';
    out += (char) 128;
    out += '\0';
    out += '\0';
    out += padded ("Square", 22);
    for (int frame = 0; frame < 64; ++frame)
        out += (char) (frame == 0 ? 64 : frame == 32 ? -128 : 0);
    return out;
}

/** An MPC 3 project of 400,000 notes in one sequence of 16 tracks: some 2 MB at scale 1. */
inline std::string memoryMpc3Project (double scale)
{
    Lcg random;
    const int tracks = 16;
    const int notesPerTrack = (int) (25000 * scale);
    std::string json = R"({"data":{"version":28,"masterTempoEnabled":true,"masterTempo":120,"sequences":[)"
                       R"({"key":1,"value":{"name":"Dense","lengthBars":)"
                       + std::to_string (notesPerTrack / 16 + 1)
                       + R"(,"timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]},"trackClipMaps":[[)";
    for (int t = 0; t < tracks; ++t)
    {
        json += (t == 0 ? "" : ",") + std::string (R"({"key":"Synth )") + std::to_string (t + 1)
                + R"(","value":{"eventList":{"events":[)";
        static const char* const velocities[] = { "0.5", "0.625", "0.75", "1.0" };
        for (int n = 0; n < notesPerTrack; ++n)
            json += (n == 0 ? "" : ",") + std::string (R"({"time":)") + std::to_string (n * 240)
                    + R"(,"muted":false,"note":{"note":)" + std::to_string (36 + random.below (48)) + R"(,"length":)"
                    + std::to_string (120 + 30 * random.below (4)) + R"(,"velocity":)" + velocities[random.below (4)]
                    + "}}";
        json += "]}}}";
    }
    json += R"(]]}}],"tracks":[)";
    for (int t = 0; t < tracks; ++t)
        json += (t == 0 ? "" : ",") + std::string (R"({"name":"Synth )") + std::to_string (t + 1) + "\"}";
    return test::mpc3ProjectFile (json + R"(],"samples":[]}})");
}

/** A DAWproject file of 990,000 notes in one clip and long track comments: 233 MB of
    project.xml at scale 1. */
inline std::string memoryDawProjectOneClip (double scale)
{
    std::string xml = "<Project version=\"1.0\"><Application name=\"Bench\" version=\"1\"/><Structure>";
    const int tracks = 8;
    for (int track = 0; track < tracks; ++track)
        xml += "<Track id=\"t" + std::to_string (track) + "\" contentType=\"notes\" comment=\""
               + std::string ((std::size_t) (19e6 * scale), 'c') + "\"/>";
    const int notes = (int) (990000 * scale);
    xml += "</Structure><Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t0\"><Clips><Clip time=\"0\" duration=\""
           + std::to_string (notes / 4 + 1) + "\"><Notes>";
    for (int note = 0; note < notes; ++note)
        xml += "<Note time=\"" + std::to_string (note / 4) + "." + std::to_string (25 * (note % 4))
               + "\" duration=\"0.25\" key=\"" + std::to_string (36 + note % 48) + "\" vel=\"0.8\"/>";
    xml += "</Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
    return test::ZipWriter().add ("project.xml", xml).bytes();
}

/** An old binary Live set as the probe made it: 22,000 entries of a class of 1,000
    members of a class with no members, every element read from no bytes, in 3 MB. */
inline std::string memoryBinarySet (double scale)
{
    test::SetBytes set;
    set.header().u32 (4);
    set.plan ("LiveDocument", { { u"Entries", 0, "EntryList" }, { u"Padding", 0x14 } });
    set.collection ("EntryList", -3);
    set.plan ("Entry", std::vector<test::SetBytes::Member> (1000, { u"A", 0, "Nothing" }));
    set.plan ("Nothing", {});
    set.u32 ((std::uint32_t) (22000 * scale)).ref ("Entry");
    set.text (std::u16string ((std::size_t) (1.5e6 * scale), u'x'));
    return std::string (set.bytes.begin(), set.bytes.end());
}

/** One track of lines of tokens (their name and `tokens` more of `width` bytes). */
inline std::string memoryReaperProject (int lines, int tokens, int width)
{
    std::string line = "ZZ";
    for (int token = 0; token < tokens; ++token)
        line += " " + std::string ((std::size_t) width, '1');
    line += "\n";
    std::string text = "<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000\n<TRACK\n";
    text.reserve (text.size() + (std::size_t) lines * line.size() + 8);
    for (int i = 0; i < lines; ++i)
        text += line;
    return text + ">\n>\n";
}

/** A binary Tracktion edit of children of four bytes each: 60 MB at scale 1. */
inline std::string memoryTracktionEdit (double scale)
{
    const auto children = (std::int64_t) (15e6 * scale);
    std::string magnitude;
    for (auto rest = (std::uint64_t) children; rest > 0; rest >>= 8)
        magnitude.push_back ((char) (rest & 0xFF));
    std::string bytes = std::string ("EDIT\0\0", 6) + (char) magnitude.size() + magnitude;
    bytes.reserve (bytes.size() + (std::size_t) children * 4);
    for (std::int64_t child = 0; child < children; ++child)
        bytes.append ("a\0\0\0", 4);
    return bytes;
}

/** A Live set of 950,000 notes in 128 clips, each note of the four attributes older sets
    give it, and long texts beside them: 240 MB of XML at scale 1, within the XML budget. */
inline std::string memoryLiveNotes (double scale)
{
    const auto full = generateLiveSetXml (8, 16, (int) (7420 * scale), 16);
    std::string xml;
    xml.reserve ((std::size_t) (240e6 * scale) + 65536);
    const std::string from = "\" VelocityDeviation=\"", to = "\" IsEnabled=\"true\" />";
    std::size_t at = 0;
    for (auto found = full.find (from); found != std::string::npos; found = full.find (from, at))
    {
        xml.append (full, at, found - at);
        xml += to;
        at = full.find ("/>", found) + 2;
    }
    xml.append (full, at, std::string::npos);
    const auto end = xml.rfind ("\t</LiveSet>");
    std::string states;
    for (int state = 0; xml.size() + states.size() < (std::size_t) (240e6 * scale); ++state)
        states += "\t\t<Annotation Value=\"" + std::string (65536, (char) ('a' + state % 26)) + "\" />\n";
    xml.insert (end, states);
    return gzipBytes (xml);
}

inline const std::vector<MemoryCase>& memoryCases()
{
    static const std::vector<MemoryCase> cases {
        { "xm", 1, "Dense.xm", memoryXmModule },
        { "xm-16", 16, "Dense.xm", memoryXmModule },
        { "mpc3", 1, "Dense.xpj", memoryMpc3Project },
        { "mpc3-16", 16, "Dense.xpj", memoryMpc3Project },
        { "dawproject-clip", 1, "Song.dawproject", memoryDawProjectOneClip },
        { "dawproject-clip-16", 16, "Song.dawproject", memoryDawProjectOneClip },
        { "live-notes", 1, "Set.als", memoryLiveNotes },
        { "live-notes-16", 16, "Set.als", memoryLiveNotes },
        { "live-xml", 2, "Set.als", memoryLiveSet },
        { "live-xml-15", 15, "Set.als", memoryLiveSet },
        { "dawproject", 3, "Song.dawproject", memoryDawProject },
        { "live-binary", 3, "Old.als", memoryBinarySet },
        // 3.4 million lines of 33 tokens in 252 MB, past the tokens a tree may hold, and the
        // largest tree the limits admit: as many lines of eight tokens each.
        { "reaper", 2, "Wide.rpp", [] (double scale) { return memoryReaperProject ((int) (3.4e6 * scale), 32, 1); } },
        { "reaper-largest", 2, "Wide.rpp",
          [] (double scale) { return memoryReaperProject ((int) (3.4e6 * scale), 7, 8); } },
        { "tracktion-binary", 2, "Wide.tracktionedit", memoryTracktionEdit },
        // Each shape that a count or a size claim let grow before it was checked, alone and
        // sixteen side by side.
        { "live-members", 1, "Set.als", memoryLiveSetInTwoMembers },
        { "live-members-16", 16, "Set.als", memoryLiveSetInTwoMembers },
        { "daw-metadata", 1, "Song.dawproject", memoryDawProjectWithMetadata },
        { "daw-metadata-16", 16, "Song.dawproject", memoryDawProjectWithMetadata },
        { "live-plan", 1, "Old.als", memoryBinarySetPlan },
        { "live-plan-16", 16, "Old.als", memoryBinarySetPlan },
        { "reaper-line", 1, "Line.rpp", memoryReaperLine },
        { "reaper-line-16", 16, "Line.rpp", memoryReaperLine },
        { "xm-notes", 1, "Song.xm", memoryTrackerModule },
        { "xm-notes-16", 16, "Song.xm", memoryTrackerModule },
    };
    return cases;
}

/** Log lines of the library update go nowhere: the case prints its own. */
struct QuietLog : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** Reads the case's copies with a library update into a library of its own and prints its line. */
inline int runMemoryCase (const std::string& name, double scale)
{
    const MemoryCase* found = nullptr;
    for (const auto& c : memoryCases())
        if (name == c.name)
            found = &c;
    if (found == nullptr)
    {
        std::fprintf (stderr, "no memory case %s\n", name.c_str());
        return 2;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("sarnik-memory-case", "", false);
    const auto music = folder.getChildFile ("Music");
    std::vector<juce::File> files;
    {
        const auto bytes = found->make (scale);
        for (int copy = 0; copy < found->copies; ++copy)
        {
            files.push_back (music.getChildFile ("Copy " + juce::String (copy + 1)).getChildFile (found->fileName));
            if (! files.back().getParentDirectory().createDirectory()
                || ! files.back().replaceWithData (bytes.data(), bytes.size()))
            {
                std::fprintf (stderr, "not written: %s\n", files.back().getFullPathName().toRawUTF8());
                folder.deleteRecursively();
                return 1;
            }
        }
    }

    QuietLog quiet;
    juce::Logger::setCurrentLogger (&quiet);
    auto queued = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (queued);
    int exitCode = 0;
    {
        const auto data = folder.getChildFile ("Data");
        data.createDirectory();
        LibraryStore store (data);
        if (const auto error = store.open(); error.isNotEmpty())
        {
            std::fprintf (stderr, "library not open: %s\n", error.toRawUTF8());
            exitCode = 1;
        }
        else
        {
            auto& budget = MemoryBudget::reads();
            budget.resetPeak();
            FolderScan scan (music, store.databaseFile(), store.writeQueue(), false, false, {}, {}, {});
            const auto tally = scan.sharedTally();
            if (! scan.start())
                exitCode = 1;
            // The completions run here; the scan waits for each store's answer.
            while (exitCode == 0 && (tally->running || tally->pendingStores.load() != 0))
                if (queued->drain() == 0)
                    juce::Thread::sleep (1);
            queued->drainUntil ([&] { return ! store.writeQueue()->isBusy(); }, 600000);
            queued->drain();
            WorkerPool::waitForDiscarded();
            const auto progress = scan.progress();

            rusage usage {};
            getrusage (RUSAGE_SELF, &usage);
            // What the process keeps once every project is stored and freed, and the free
            // memory is given back as it is when nothing is read for a moment.
            for (int waited = 0; freedmemory::owed() && waited < 60000; waited += 10)
                juce::Thread::sleep (10);
            long residentPages = 0;
            if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
            {
                long size = 0;
                if (std::fscanf (statm, "%ld %ld", &size, &residentPages) != 2)
                    residentPages = 0;
                std::fclose (statm);
            }
            // What the library holds of the read, from its own rows.
            const auto count = [&] (const char* sql)
            {
                SarnikDatabase::Statement statement (store.reader(), sql);
                return statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW
                           ? (long long) sqlite3_column_int64 (statement.stmt, 0)
                           : -1LL;
            };
            const auto storedProjects = count ("SELECT count(*) FROM projects");
            const auto storedNotes = count ("SELECT coalesce(sum(note_count), 0) FROM clip_analysis");
            juce::StringArray outcomes;
            for (const auto& entry : progress.rootEntries)
                if (entry.state == FolderScan::EntryState::failed)
                    outcomes.addIfNotAlreadyThere (entry.message.substring (0, 90));
            const auto mib = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
            std::printf ("%-19s %2d x %8.1f MB: budget peak %7.1f MiB of %6.1f MiB, held after %5.1f; process peak "
                         "%7.1f MiB, resident after %6.1f; %d of %d stored, %lld projects and %lld notes in the library%s%s\n",
                         found->name, found->copies, (double) files.front().getSize() / 1e6, mib ((double) budget.peak()),
                         mib ((double) budget.limit()), mib ((double) budget.held()), mib ((double) usage.ru_maxrss * 1024.0),
                         mib ((double) residentPages * (double) sysconf (_SC_PAGESIZE)), progress.read, progress.found,
                         storedProjects, storedNotes,
                         outcomes.isEmpty() ? "" : "; ", outcomes.joinIntoString (" | ").toRawUTF8());
            std::fflush (stdout);
        }
        store.close();
    }
    queued->drain();
    platform::setMessageDispatcher (previous);
    juce::Logger::setCurrentLogger (nullptr);
    folder.deleteRecursively();
    return exitCode;
}

/** Every case in a process of its own (this program with --memory-case). */
inline int runMemoryCases (const char* self, double scale)
{
    std::printf ("memory cases at scale %g (each folder of copies read by a library update into a library)\n", scale);
    std::fflush (stdout);
    int failed = 0;
    const auto scaleText = std::to_string (scale);
    for (const auto& c : memoryCases())
    {
        char* arguments[] = { const_cast<char*> (self), const_cast<char*> ("--memory-case"), const_cast<char*> (c.name),
                              const_cast<char*> (scaleText.c_str()), nullptr };
        pid_t child = 0;
        int status = 0;
        if (posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, arguments, environ) != 0
            || waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        {
            std::printf ("%-19s did not run to its end\n", c.name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace sarnik::bench
