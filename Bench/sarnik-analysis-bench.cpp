// The import analysis of one large project: 1,000 arrangement clips of 64
// notes each on 10 tracks, with a sample clip on every tenth track position.
// The document is loaded, checked and read once; each round analyses it again.

#include "Core/Analysis/Music/ImportAnalysis.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Formats/XmlLoader.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// Together these give 1,000 clips and 64,000 notes a round; the text, the locators and the
// counters all use them.
constexpr int trackCount = 10;
constexpr int clipsPerTrack = 100;
constexpr int notesPerClip = 64;

std::string projectText()
{
    std::string text = "<Project version=\"1.0\"><Application name=\"Bench\" version=\"1\"/>"
                       "<Transport><Tempo unit=\"bpm\" value=\"120\"/>"
                       "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport><Structure>";

    for (int t = 0; t < trackCount; ++t)
        text += "<Track id=\"t" + std::to_string (t) + "\" name=\"Synth " + std::to_string (t) + "\"/>";

    text += "</Structure><Arrangement><Lanes>";

    for (int t = 0; t < trackCount; ++t)
    {
        text += "<Lanes track=\"t" + std::to_string (t) + "\"><Clips>";

        for (int c = 0; c < clipsPerTrack; ++c)
        {
            // Four bars of sixteenth notes walking through a scale.
            text += "<Clip time=\"" + std::to_string (c * 16) + "\" duration=\"16\" name=\"Part " + std::to_string (c) +
                    "\"><Notes>";

            static constexpr int scale[] = {0, 2, 4, 5, 7, 9, 11};
            for (int n = 0; n < notesPerClip; ++n)
            {
                // Keys stay between 48 and 83: t 4, c 2, n 6 gives 48 + 12 + scale[1] = 62. The
                // keys repeat every three tracks and every seven clips, so there are 21 different
                // note patterns.
                const int key = 48 + (t % 3) * 12 + scale[(n + c) % 7];
                text += "<Note time=\"" + std::to_string (n * 0.25) + "\" duration=\"0.25\" key=\"" +
                        std::to_string (key) + "\" channel=\"0\" vel=\"0.7\"/>";
            }

            text += "</Notes></Clip>";
        }

        text += "</Clips></Lanes>";
    }

    return text + "</Lanes></Arrangement></Project>";
}

// Prepares the document and the project for the rounds. A failing step leaves its reason in error,
// and a failed load or check also leaves the document empty, so error must be checked before the
// document is dereferenced.
struct Fixture
{
    Fixture()
    {
        auto loaded = sarnik::parseXmlText (projectText());
        if (!loaded.root.has_value())
        {
            error = "document not loaded";
            return;
        }

        auto check = sarnik::validateDawProject (std::move (*loaded.root), nullptr);
        if (!check.errors.empty() || !check.project.has_value())
        {
            error = check.errors.empty() ? "document not checked" : check.errors.front();
            return;
        }

        document = std::move (*check.project);
        sarnik::SourceFacts facts;
        facts.path = "/bench/song.dawproject";
        facts.format = "dawproject";
        facts.checksum = "bench";
        project = sarnik::readDawProject (*document, nullptr, facts);

        // The locators follow the order in which projectText writes the clips, with the index
        // counted within the track: track 3, clip 7 is entry 307.
        for (int t = 0; t < trackCount; ++t)
            for (int c = 0; c < clipsPerTrack; ++c)
                locators.push_back ({sarnik::ClipLocator::arrangementKind, "t" + std::to_string (t), c, {}});

        if (project.clips.size() != locators.size())
            error = "unexpected clip count";
    }

    std::optional<sarnik::DawNode> document;
    sarnik::Project project;
    std::vector<sarnik::ClipLocator> locators;
    std::string error;
};

void importAnalysis (benchmark::State& state)
{
    // Built before the loop, so loading and checking stay out of the timing; the library may call
    // this function more than once, and each call builds its own.
    Fixture fixture;
    if (!fixture.error.empty())
    {
        state.SkipWithError (fixture.error.c_str());
        return;
    }

    for (auto _ : state)
    {
        // Each round starts without the calcs and findings of the last one.
        fixture.project.calcs.clear();
        std::string findings = "[";
        bool first = true;
        sarnik::analyseImportedProject (fixture.project, *fixture.document, fixture.locators, findings, first);
        benchmark::DoNotOptimize (fixture.project.clipAnalyses.data());
    }

    // Checked after the timing: a last clip without a key marks the run as failed instead of
    // reporting its speed.
    const auto& last = fixture.project.clipAnalyses.back();
    if (!last.key.known)
        state.SkipWithError ("the last clip has no key");

    const auto clips = (double)fixture.locators.size();
    state.SetItemsProcessed (state.iterations() * (std::int64_t)fixture.locators.size());
    // A rate counter is divided by the elapsed time, so it takes the total over all iterations;
    // the notes counter is the plain size of one round.
    state.counters["clips/s"] = benchmark::Counter ((double)state.iterations() * clips, benchmark::Counter::kIsRate);
    state.counters["notes"] = clips * notesPerClip;
}
} // namespace

// Wall-clock time, not processor time, sets the iteration count and the rates.
BENCHMARK (importAnalysis)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
