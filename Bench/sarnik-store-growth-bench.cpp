// The store of a small project as the library grows: a generated Live 11 set
// of eight MIDI tracks (two clips of 16 notes each) and two audio tracks (two
// clips each, on samples that are not on disk), imported once and stored under
// fresh paths and checksums into libraries that hold 1,000, 10,000 and 100,000
// projects. The stores run as the library update runs them (one writer job
// each, with its commit and checkpoint), in turn on the three libraries so that
// a busy machine slows every size alike; the median at each size is printed
// beside that at 1,000.
//
// The libraries are filled quickly with small sketches (two MIDI tracks and an
// audio track of two clips each), a thousand stores to a writer job, each size
// grown from a copy of the one before.

#include "BenchFigures.h"
#include "BenchLibrary.h"
#include "BenchLiveSet.h"

#include "Core/Platform/SarnikLog.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>
#include <vector>

using sarnik::SarnikDatabase;

namespace
{
using namespace sarnik::bench;

/** The project whose stores are measured. */
constexpr LiveSketchShape measured{8, 2, 2, 16};
/** The projects the library is filled with: small sketches, as most of a large library is. */
constexpr LiveSketchShape filler{2, 1, 2, 8};
constexpr int storesPerSize = 41;
constexpr int projectsPerFillJob = 1000;

sarnik::Project importSet (const LiveSketchShape& shape)
{
    const ScratchFolder folder ("store-growth-set");
    const auto file = folder.folder.getChildFile ("Bench Song Project").getChildFile ("Bench Song.als");
    const auto bytes = gzipBytes (generateLiveSketchXml (shape));
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (bytes.data(), bytes.size()))
        fail ("cannot write " + file.getFullPathName().toStdString());

    sarnik::ScanResult result;
    sarnik::importAbletonSet (result, file, nullptr, nullptr, {});
    if (result.error.isNotEmpty())
        fail ("the generated set does not import: " + result.error.toStdString());
    if (result.project.clips.size() != (std::size_t)((shape.midiTracks + shape.audioTracks) * shape.clipsPerTrack))
        fail ("the imported set does not hold every clip: " + std::to_string (result.project.clips.size()));
    return std::move (result.project);
}

/** The model as the n-th project of the library: its own path, checksum and title. */
void makeNth (sarnik::Project& project, int n)
{
    const auto name = "Song " + std::to_string (n);
    project.path = "/music/projects/" + name + " Project/" + name + ".als";
    char checksum[65];
    std::snprintf (checksum, sizeof checksum, "%064x", (unsigned)n * 2654435761u);
    project.sourceChecksum = checksum;
    project.title = name;
}

/** Stores projects of the shape into the library until it holds `until`, a thousand to a writer job. */
void fillLibrary (BenchLibrary& library, WakingDispatcher& completions, const sarnik::Project& shape, int from,
                  int until)
{
    sarnik::Project project;
    project.assign (shape);
    for (int first = from; first < until; first += projectsPerFillJob)
    {
        const int count = std::min (projectsPerFillJob, until - first);
        library.runJob (completions,
                        [&project, first, count] (SarnikDatabase& db)
                        {
                            sarnik::ProjectWriter::Result result;
                            for (int i = 0; i < count; ++i)
                            {
                                makeNth (project, first + i);
                                if (auto error = sarnik::storeScannedProject (db, project, result); error.isNotEmpty())
                                    return error;
                            }
                            return juce::String();
                        });
    }
}

/** The file of a closed library copied into another data folder. */
void copyLibrary (const juce::File& from, const juce::File& to)
{
    if (!from.getChildFile ("sarnik.db").copyFileTo (to.getChildFile ("sarnik.db")))
        fail ("cannot copy the library to " + to.getFullPathName().toStdString());
}

} // namespace

int main()
{
    // The log of the libraries' opening and jobs stays in its file.
    const ScratchFolder logFolder ("store-growth-log");
    SarnikLog log (logFolder.folder);
    juce::Logger::setCurrentLogger (&log);

    {
        Completions completions;
        auto& posted = *completions.dispatcher;
        const auto base = importSet (measured);
        const auto fill = importSet (filler);
        const int sizes[] = {1000, 10000, 100000};

        // Each size grows from a copy of the one before, closed.
        std::vector<std::unique_ptr<ScratchFolder>> folders;
        const auto fillSeconds = millisecondsOf (
                                     [&]
                                     {
                                         int held = 0;
                                         for (const int size : sizes)
                                         {
                                             folders.push_back (std::make_unique<ScratchFolder> (
                                                 "store-growth-" + juce::String (size)));
                                             if (held > 0)
                                                 copyLibrary (folders[folders.size() - 2]->folder, folders.back()->folder);
                                             BenchLibrary library (folders.back()->folder);
                                             fillLibrary (library, posted, fill, held, size);
                                             held = size;
                                         }
                                     }) /
                                 1000.0;

        // The stores go round the three libraries, so that a busy machine slows all sizes alike.
        std::vector<std::unique_ptr<BenchLibrary>> libraries;
        for (const auto& folder : folders)
            libraries.push_back (std::make_unique<BenchLibrary> (folder->folder));
        std::vector<std::vector<double>> ms (libraries.size());
        sarnik::Project project;
        project.assign (base);
        for (int i = 0; i < storesPerSize; ++i)
            for (std::size_t k = 0; k < libraries.size(); ++k)
            {
                // Each round starts at another library, so that no size always goes first.
                const auto l = (k + (std::size_t)i) % libraries.size();
                makeNth (project, sizes[l] + i);
                ms[l].push_back (libraries[l]->storeProject (posted, project));
            }

        std::printf ("median store ms of a small project (%d tracks, %d clips) by library size "
                     "(filled with projects of %d tracks and %d clips in %.0f s):\n",
                     measured.midiTracks + measured.audioTracks,
                     (measured.midiTracks + measured.audioTracks) * measured.clipsPerTrack,
                     filler.midiTracks + filler.audioTracks, (filler.midiTracks + filler.audioTracks) * filler.clipsPerTrack,
                     fillSeconds);
        const double first = median (ms[0]);
        for (std::size_t l = 0; l < libraries.size(); ++l)
            std::printf ("  %7d projects: %6.2f ms  (%.2f x the figure at 1,000; library %.0f MiB)\n", sizes[l],
                         median (ms[l]), median (ms[l]) / first,
                         (double)libraries[l]->databaseFile().getSize() / (1 << 20));
        std::printf ("target: at 100,000 projects at most 1.5 x the figure at 1,000\n");
    }

    juce::Logger::setCurrentLogger (nullptr);
    return 0;
}
