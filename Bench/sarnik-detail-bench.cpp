// The detail load and build of one large stored project (200 tracks, 2,000
// clips, 200,000 notes) beside a bare read of the same rows in the same run:
// stepping the clips with their analysis blobs and the tracks, and decoding
// each clip's used-notes packet into its sounding notes, which the detail data
// must hold for every clip (the notes the view places and plays). The bare
// read alone, nothing decoded, is printed beside it. Prints the median of
// several runs of each and their ratios.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Update/Store/ProjectStore.h"
#include "BenchFigures.h"
#include "BenchDetailRead.h"
#include "BenchLargeProject.h"
#include "BenchRunFolder.h"

#include <sqlite3.h>

#include <algorithm>
#include <iostream>

using namespace sarnik;

int main()
{
    bench::RunFolder scratch ("sarnik-detail-bench");
    const auto file = scratch.folder.getChildFile ("library.db");

    std::int64_t projectId = 0;
    {
        SarnikDatabase writer;
        if (! writer.open (file, 0))
        {
            std::cerr << "library not open: " << writer.lastError() << "\n";
            return 1;
        }
        const auto project = largeProject();
        ProjectWriter::Result result;
        writer.exec ("BEGIN IMMEDIATE");
        if (const auto error = storeScannedProject (writer, project, result); error.isNotEmpty())
        {
            std::cerr << "not stored: " << error << "\n";
            return 1;
        }
        writer.exec ("COMMIT");
        projectId = result.projectId;
    }

    SarnikDatabase reader;
    if (! reader.open (file, 1))
    {
        std::cerr << "reader not open: " << reader.lastError() << "\n";
        return 1;
    }

    // SARNIK_DETAIL_BENCH_RUNS raises the count, for profiling the timed part.
    const int runs = std::max (9, juce::SystemStats::getEnvironmentVariable ("SARNIK_DETAIL_BENCH_RUNS", {}).getIntValue());
    std::vector<double> bare, decoded, load, build;
    std::size_t bytes = 0, rows = 0, notes = 0;
    for (int run = 0; run < runs; ++run)
    {
        bare.push_back (bench::millisecondsOf ([&] { bytes = bench::bareDetailRead (reader, projectId, false); }));
        std::size_t decodedBytes = 0;
        decoded.push_back (bench::millisecondsOf ([&] { decodedBytes = bench::bareDetailRead (reader, projectId, true); }));
        if (decodedBytes != bytes + trackCount * clipsPerTrack * notesPerClip)
            std::cerr << "the bare decode did not give every note\n";

        ProjectDetailData data;
        load.push_back (bench::millisecondsOf ([&]
        {
            if (const auto result = loadProjectDetailData (reader, projectId, data, projectViewNoteLimit); result.failed())
                std::cerr << "load failed: " << result.getErrorMessage() << "\n";
        }));
        ProjectDetails details;
        build.push_back (bench::millisecondsOf ([&] { details.build (data); }));
        rows = details.clipRows.size();
        notes = 0;
        for (const auto& entry : details.clipNotes)
            notes += entry.notes != nullptr ? entry.notes->size() : 0;
    }

    std::vector<double> total;
    for (int run = 0; run < runs; ++run)
        total.push_back (load[(std::size_t) run] + build[(std::size_t) run]);

    const auto bareMs = bench::median (bare);
    const auto decodedMs = bench::median (decoded);
    const auto totalMs = bench::median (total);
    std::cout << "project: " << trackCount << " tracks, " << trackCount * clipsPerTrack << " clips, "
              << trackCount * clipsPerTrack * notesPerClip << " notes (" << rows << " clip rows, " << notes
              << " notes placed)\n";
    std::cout << "bare read of the same rows, ms (median of " << runs << "): " << bareMs << " (" << bytes << " bytes)\n";
    std::cout << "bare read with the notes decoded (floor), ms: " << decodedMs << "\n";
    std::cout << "detail load, ms: " << bench::median (load) << "\n";
    std::cout << "detail build, ms: " << bench::median (build) << "\n";
    std::cout << "detail load and build, ms: " << totalMs << "\n";
    std::cout << "ratio to the bare read alone: " << (bareMs > 0 ? totalMs / bareMs : 0.0) << "\n";
    // What the floor leaves out, with what it took in this run.
    std::cout << "ratio to the floor: " << (decodedMs > 0 ? totalMs / decodedMs : 0.0)
              << " (target: at most 3); the load reads and decodes what the floor does (" << bench::median (load)
              << " ms against " << decodedMs << ", keeping every clip's notes where the floor reuses one list), the "
              << "build then lays out each clip's notes into bars and makes the clip rows (" << bench::median (build)
              << " ms), which the floor does not\n";
    std::cout << "target under 150 ms: " << (totalMs < 150.0 ? "met" : "not met") << "\n";
    scratch.keep = juce::SystemStats::getEnvironmentVariable ("SARNIK_KEEP_BENCH_LIBRARY", {}).isNotEmpty();
    return 0;
}
