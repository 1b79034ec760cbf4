// The project writers on the large project's timeline (200 tracks, 200,000
// notes), each beside a floor measured in the same run:
// - Ableton: the finished document serialised, gzipped at level 9 and written;
//   target within 2 times.
// - DAWproject: the same two XML texts zipped by the framework's zip builder;
//   target within 2 times.
// - REAPER: one loop that formats the same event lines and writes them;
//   target within 3 times.

#include "BenchExportTimeline.h"
#include "BenchRatios.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-export-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

const ExportTimeline& timeline()
{
    static const auto built = largeExportTimeline (benchFolder());
    if (! built)
        std::exit (1);
    return *built;
}

// ---- Ableton ----

// ---- DAWproject ----

// ---- REAPER ----

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("timeline: %zu tracks\n", timeline().tracks.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
