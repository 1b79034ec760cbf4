// The first read of a library of many small projects: 5,000 and then 20,000
// distinct REAPER projects (four tracks with a plugin each, two MIDI items of
// sixteen notes per track, markers and a tempo) in folders of forty, then
// 2,000 and 8,000 of them in one folder, as exports and downloads pile up;
// each read by a real library update into a fresh library, timed from the
// start of the read until its last job has been stored. The target is 1,000
// projects a second, with the time per project at 20,000 no more than a fifth
// above that at 5,000, and at 8,000 in one folder no more than 1.3 times that
// at 2,000: the search next to one project costs what it finds, not what its
// folder holds. Beside each read, the peak memory of the process while it ran.
//
// Beside it, in the same run, the floor: the same files read and converted on
// as many threads as the pool has, nothing stored. The difference is what
// storing and the sample work add.
//
// Sizes may be given as arguments (project counts; "one:N" for N in one
// folder). The data folder is SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchFigures.h"
#include "BenchLibrary.h"

#include "Core/Platform/SarnikLog.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Scan/FolderScan.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::millisecondsOf;

struct Lcg
{
    std::uint32_t state;

    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    int below (int limit) { return (int) (next() % (std::uint32_t) limit); }
};

std::string guid (Lcg& random)
{
    char buffer[48];
    std::snprintf (buffer, sizeof buffer, "{%08X-%04X-%04X-%04X-%08X%04X}", random.next(), random.next() & 0xffff,
                   random.next() & 0xffff, random.next() & 0xffff, random.next(), random.next() & 0xffff);
    return buffer;
}

std::string hex (int value)
{
    char buffer[8];
    std::snprintf (buffer, sizeof buffer, "%02x", value);
    return buffer;
}

/** One small project; every number seeds different notes, names and tempo. */
std::string smallProject (int number)
{
    Lcg random { 0x5eed0000u + (std::uint32_t) number * 7919u };
    std::string text = "<REAPER_PROJECT 0.1 \"7.51/win64\" 1763108963\n";
    text += "  RIPPLE 0 0\n  PANMODE 3\n  SAMPLERATE 44100 0 0\n";
    text += "  TEMPO " + std::to_string (80 + number % 90) + " 4 4 0\n";
    for (int m = 0; m < 4; ++m)
        text += "  MARKER " + std::to_string (m + 1) + " " + std::to_string (m * 8.0) + " \"Part " + std::to_string (m)
                + "\" 0\n";
    for (int t = 0; t < 4; ++t)
    {
        text += "  <TRACK " + guid (random) + "\n";
        text += "    NAME \"Song " + std::to_string (number) + " track " + std::to_string (t + 1) + "\"\n";
        text += "    VOLPAN 0.8 0.1 -1 -1 1\n    MUTESOLO 0 0 0\n    NCHAN 2\n    FX 1\n";
        text += "    TRACKID " + guid (random) + "\n";
        text += "    <FXCHAIN\n      SHOW 0\n      LASTSEL 0\n      DOCKED 0\n";
        text += "      <VST \"VSTi: ReaSynth (Cockos)\" reasynth.dll 0 \"\" "
                "1919251321<56535472737972726561737973796e74> \"\"\n"
                "        eXNyc+5e7f4AAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAA8AAAAAQAAAAAAEAA=\n      >\n";
        text += "      FLOATPOS 0 0 0 0\n      FXID " + guid (random) + "\n      WAK 0 0\n    >\n";
        for (int i = 0; i < 2; ++i)
        {
            text += "    <ITEM\n      POSITION " + std::to_string (i * 8.0) + "\n      LENGTH 8\n      LOOP 1\n";
            text += "      MUTE 0 0\n      IGUID " + guid (random) + "\n";
            text += "      NAME \"Idea " + std::to_string (number * 8 + t * 2 + i) + "\"\n";
            text += "      GUID " + guid (random) + "\n";
            text += "      <SOURCE MIDI\n        HASDATA 1 960 QN\n        POOLEDEVTS " + guid (random) + "\n";
            for (int n = 0; n < 16; ++n)
            {
                const int pitch = 36 + random.below (48);
                text += "        E " + std::to_string (n == 0 ? 0 : 240) + " 90 " + hex (pitch) + " "
                        + hex (40 + random.below (80)) + "\n";
                text += "        E 240 80 " + hex (pitch) + " 00\n";
            }
            text += "        GUID " + guid (random) + "\n      >\n    >\n";
        }
        text += "  >\n";
    }
    text += ">\n";
    return text;
}

void writeProjects (const juce::File& folder, int count, bool oneFolder)
{
    for (int i = 0; i < count; ++i)
    {
        const auto text = smallProject (i);
        // Forty projects to a folder, as songs lie in a library, or all in one.
        const auto file = (oneFolder ? folder : folder.getChildFile ("Album " + juce::String (i / 40)))
                              .getChildFile ("Song " + juce::String (i) + ".rpp");
        file.getParentDirectory().createDirectory();
        if (! file.replaceWithData (text.data(), text.size()))
            sarnik::bench::fail ("cannot write " + file.getFullPathName().toStdString());
    }
}

/** The floor: every file read and converted on the pool, nothing stored. A reader
    hands its parsed tree to the pool to be freed, and such a job waits behind the batch
    that keeps every helper busy: one batch of all files kept every tree of the read
    (a quarter of a megabyte each) until its end. Rounds of a few hundred files bound that. */
int readAlone (const juce::File& folder)
{
    constexpr int round = 256;
    const auto files = folder.findChildFiles (juce::File::findFiles, true, "*.rpp");
    std::atomic<int> read { 0 };
    for (int first = 0; first < files.size(); first += round)
    {
        const auto count = std::min (round, files.size() - first);
        sarnik::WorkerPool::parallelFor ((std::size_t) count,
                                         [&] (std::size_t i)
                                         {
                                             auto result = sarnik::scanProjectFile (files[first + (int) i], nullptr,
                                                                                    nullptr, {});
                                             if (result.error.isEmpty() && ! result.project.clips.empty())
                                                 ++read;
                                         });
        sarnik::WorkerPool::waitForDiscarded();
    }
    return read.load();
}

/** The most memory the process has held since the last call (Linux: VmHWM, then reset). */
double peakMegabytesSinceLast()
{
    double kilobytes = 0.0;
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            kilobytes = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    juce::File ("/proc/self/clear_refs").replaceWithText ("5");
    return kilobytes / 1024.0;
}

struct UpdateFigures
{
    double ms = 0.0;
    int stored = 0;
    int failed = 0;
};

/** One library update of the folder into a fresh library, until its last job is stored. */
UpdateFigures readIntoLibrary (const juce::File& folder, const juce::File& dataFolder,
                               sarnik::bench::WakingDispatcher& completions)
{
    sarnik::bench::BenchLibrary library (dataFolder);
    UpdateFigures figures;
    std::unique_ptr<sarnik::FolderScan> scan;
    std::shared_ptr<sarnik::FolderScan::Tally> tally;
    figures.ms = millisecondsOf (
        [&]
        {
            scan = std::make_unique<sarnik::FolderScan> (folder, library.databaseFile(), library.writeQueue(), false,
                                                         false, juce::StringArray(), juce::StringArray(),
                                                         std::vector<sarnik::SampleChoice>());
            tally = scan->sharedTally();
            if (! scan->start())
                sarnik::bench::fail ("the read did not start");
            completions.runUntil ([&] { return ! tally->running && tally->pendingStores.load() == 0; });
        });
    scan.reset();
    figures.stored = tally->read.load();
    figures.failed = tally->failed.load();
    return figures;
}

struct Case
{
    int size = 0;
    bool oneFolder = false;
};

} // namespace

int main (int argc, char* argv[])
{
    std::vector<Case> cases;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const bool one = argument.startsWith ("one:");
        cases.push_back ({ (one ? argument.fromFirstOccurrenceOf (":", false, false) : argument).getIntValue(), one });
    }
    if (cases.empty())
        cases = { { 5000, false }, { 20000, false }, { 2000, true }, { 8000, true } };

    sarnik::bench::Completions completions;
    const sarnik::bench::ScratchFolder scratch ("first-read");
    SarnikLog log (scratch.folder);
    juce::Logger::setCurrentLogger (&log);

    std::printf ("first read of small REAPER projects on %d threads (pool helpers and the caller):\n",
                 sarnik::WorkerPool::helperCount() + 1);
    std::printf ("  %-10s %-10s %12s %12s %10s %10s %8s %9s\n", "projects", "folders", "floor ms", "update ms",
                 "floor /s", "update /s", "ratio", "peak MB");
    // The first size of each layout is the one the others compare with.
    double firstPerProject[2] = {};
    int firstSize[2] = {};
    bool allStored = true;
    for (const auto& c : cases)
    {
        const auto size = c.size;
        const auto music = scratch.folder.getChildFile ("music-" + juce::String (size) + (c.oneFolder ? "-one" : ""));
        writeProjects (music, size, c.oneFolder);
        peakMegabytesSinceLast();
        int floorRead = 0;
        const double floorMs = millisecondsOf ([&] { floorRead = readAlone (music); });
        const auto dataFolder = scratch.folder.getChildFile ("data-" + juce::String (size));
        dataFolder.createDirectory();
        const auto update = readIntoLibrary (music, dataFolder, *completions.dispatcher);
        const auto peak = peakMegabytesSinceLast();
        if (floorRead != size || update.stored != size)
        {
            std::printf ("  %d projects: %d read alone, %d stored, %d failed; see %s\n", size, floorRead,
                         update.stored, update.failed, log.getLogFile().getFullPathName().toRawUTF8());
            allStored = false;
        }
        std::printf ("  %-10d %-10s %12.0f %12.0f %10.0f %10.0f %8.2f %9.0f\n", size, c.oneFolder ? "one" : "of 40",
                     floorMs, update.ms, 1000.0 * size / floorMs, 1000.0 * size / update.ms, update.ms / floorMs,
                     peak);
        const double perProject = update.ms / size;
        const int layout = c.oneFolder ? 1 : 0;
        if (firstSize[layout] == 0)
        {
            firstSize[layout] = size;
            firstPerProject[layout] = perProject;
        }
        else
            std::printf ("  time per project at %d against %d%s: %.2f (target: at most %.1f)\n", size,
                         firstSize[layout], c.oneFolder ? " in one folder" : "", perProject / firstPerProject[layout],
                         c.oneFolder ? 1.3 : 1.2);
        music.deleteRecursively();
        dataFolder.deleteRecursively();
    }
    std::printf ("projects a second of the update (target: 1,000 or more on 8 cores): see \"update /s\"\n");
    juce::Logger::setCurrentLogger (nullptr);
    return allStored ? 0 : 1;
}
