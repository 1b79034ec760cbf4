// The filter studio's filter pass on a generated snapshot of 100,000 clips in
// 1,000 projects (fingerprints shared by ten clips each, labels, 20,000
// samples): applying the filters up to the tiles handed to a view that only
// keeps them, for patterns bare, with a tempo band and a key, and for files
// bare, each timed side by side with a floor that copies the same rows' shown
// columns into plain records, so that a busy machine slows both alike. The
// derive step of the snapshot is timed as well.

#include "BenchFigures.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "Core/Model/CalcVersions.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace
{
using namespace sarnik;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int projectCount = 1000;
constexpr int clipCount = 100000;
constexpr int sampleCount = 20000;

/** Keeps the tiles and answers nothing else. */
struct KeepingViews final : StudioViews
{
    std::vector<StudioItem> tiles;
    void setResults (std::vector<StudioItem> list, const juce::String&, const juce::String&) override { tiles = std::move (list); }
    void showMessage (const juce::String&) override {}
    void chooseTile (std::int64_t, bool) override {}
    void setTileWaveform (std::int64_t, std::vector<PeakRecord>, const juce::String&) override {}
    void setTileNotes (std::int64_t, std::shared_ptr<const NotePicture>, const juce::String&) override {}
    bool hasPeaks (std::int64_t) override { return false; }
    std::vector<std::int64_t> visibleTileIds() override { return {}; }
    void tilePlayhead (std::int64_t, std::optional<double>, double) override {}
    void setSearchTerms (std::vector<std::pair<juce::String, juce::String>>) override {}
    void setSimilarSource (const juce::String&, int) override {}
    void setMode (int) override {}
    void setSortIndex (int) override {}
    void resetSort() override {}
    void setGroupSameNotes (bool) override {}
    void setLoading (bool) override {}
    void setPanelWidth (int) override {}
    void setFiltersShown (bool) override {}
    void setDockWidth (int) override {}
    void setPanelsHidden (bool) override {}
    void setFilterChoices (std::vector<StudioFilterChoice>, std::vector<StudioFilterChoice>) override {}
    void setFilters (StudioFacetTexts) override {}
    void setTypeChoices (StudioTypeSection) override {}
    void setPlugins (std::vector<StudioPluginFacetRow>) override {}
    juce::String choiceText (int, int) override { return {}; }
    juce::String panelState() override { return {}; }
    void restorePanelState (const juce::String&) override {}
    void setDockContent (StudioDetails) override {}
    void setDockHeading (const juce::String&) override {}
    void setDockNotes (std::shared_ptr<const NotePicture>, const juce::String&) override {}
    void setSimilarItems (std::vector<StudioSimilarClip>, bool, const juce::String&) override {}
    void setSimilarNotes (std::int64_t, std::shared_ptr<const NotePicture>) override {}
    void setSimilarPeaks (std::int64_t, std::vector<PeakRecord>) override {}
    void setSimilarPlayingSample (const juce::String&, std::optional<double>) override {}
    std::vector<std::int64_t> similarIds() override { return {}; }
    void setGridSource (std::int64_t) override {}
    std::int64_t selectedKey() override { return 1; }
    std::int64_t dockItemId() override { return 1; }
    bool dockDismissed() override { return true; }
    std::int64_t firstTileId() override { return 0; }
};

struct NoLibrary final : LibraryPort
{
    LibraryOutcome outcome() override { return {}; }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
};

std::shared_ptr<StudioData> generated()
{
    std::mt19937 random (40);
    auto data = std::make_shared<StudioData>();
    static const char* const apps[] = {"Live", "Bitwig Studio", "REAPER", "FL Studio"};
    static const char* const tempos[] = {"86", "98", "120", "128", "140", "174"};
    for (int p = 1; p <= projectCount; ++p)
    {
        SarnikStudioQueries::ProjectCalcList calcs{p, {}};
        for (const char* name : {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c", "tonart-passt", "notenzahl",
                                 "clip-typ"})
            calcs.calcs.push_back (currentCalc (name));
        data->projectCalcs.push_back (std::move (calcs));
        ProjectInfoRow info;
        info.id = p;
        info.displayName = "Project " + juce::String (p);
        info.applicationName = apps[p % 4];
        info.sourceFormat = "ableton";
        data->projects.push_back (info);
    }
    for (int c = 1; c <= clipCount; ++c)
    {
        StudioClipRow row;
        row.id = c;
        row.projectId = 1 + (c % projectCount);
        row.name = "Clip " + std::to_string (c % 500);
        row.trackName = "Track";
        row.contentKind = "notes";
        row.applicationName = apps[row.projectId % 4];
        row.fingerprint = "fp" + std::to_string (c / 10);
        row.usedTicks = 3840 * (1 + (std::int64_t) (random() % 8));
        row.pitchLow = 36 + (std::int32_t) (random() % 24);
        row.pitchHigh = *row.pitchLow + (std::int32_t) (random() % 24);
        row.key = "C major";
        row.keyFits = (std::int64_t) (random() & 0xffffff);
        row.noteCount = 8;
        row.timeSigNum = "4";
        row.timeSigDen = "4";
        row.tempo = tempos[(c / 10) % 6];
        row.labels = {{c % 3 == 0 ? "bass" : "keys", "name"}};
        data->clips.push_back (std::move (row));
        data->items.push_back ({c, 1 + (c % projectCount), 1});
    }
    for (int s = 0; s < sampleCount; ++s)
    {
        SarnikStudioQueries::StudioSampleRow row;
        char key[16];
        std::snprintf (key, sizeof key, "s%06d", s);
        row.sampleKey = key;
        row.fileName = row.sampleKey + ".wav";
        row.path = "C:\\Samples\\" + row.fileName;
        row.projectIds = {1 + s % projectCount};
        row.projectCount = 1;
        row.clipCount = 1 + s % 7;
        row.headerDuration = 0.2 + (s % 40) * 0.25;
        data->samples.push_back (std::move (row));
    }
    return data;
}

struct Run
{
    const char* name;
    int mode;
    bool tempoAndKey;
    std::vector<double> pass, floor;
    std::size_t tiles = 0;
};

Run runs[] = {{"patterns, bare", 0, false, {}, {}}, {"patterns, tempo band and key", 0, true, {}, {}},
              {"files, bare", 1, false, {}, {}}};
std::vector<double> deriveMs;

struct Shown
{
    std::int64_t id;
    juce::String title, second, third;
};

void passBench (benchmark::State& state, Run* run)
{
    NoLibrary library;
    StudioShell shell;
    KeepingViews views;
    FilterStudioController controller (library, shell);
    controller.setViews (&views);
    RestoredUiState restored;
    restored.studioFilters = run->tempoAndKey ? R"({"mode":0,"tempoBand":2,"key":"C major"})"
                                           : juce::String (R"({"mode":)") + juce::String (run->mode) + "}";
    controller.restoreState (restored);
    std::int32_t generation = 0;
    controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
    controller.reloadStudio();
    auto data = generated();
    deriveMs.push_back (millisecondsOf ([&] { data->derive (true); }));
    controller.takeStudioData (generation, data, {});
    for (auto _ : state)
    {
        const double pass = millisecondsOf ([&] { controller.applyStudioFilters(); });
        const auto* snapshot = controller.data();
        std::vector<Shown> shown;
        const double floor = millisecondsOf (
            [&]
            {
                if (run->mode == 1)
                {
                    shown.reserve (snapshot->samples.size());
                    for (std::size_t i = 0; i < snapshot->samples.size(); ++i)
                        shown.push_back ({~(std::int64_t) i, juce::String (snapshot->samples[i].fileName), "1 project",
                                          juce::String (*snapshot->samples[i].headerDuration)});
                }
                else
                {
                    shown.reserve (snapshot->model.groups.size());
                    for (const auto& group : snapshot->model.groups)
                        shown.push_back ({group.representativeId, juce::String (group.name),
                                          juce::String (group.projectCount), juce::String (group.length.value)});
                }
            });
        benchmark::DoNotOptimize (shown.data());
        run->pass.push_back (pass);
        run->floor.push_back (floor);
        run->tiles = views.tiles.size();
        state.SetIterationTime (pass / 1000.0);
    }
}

BENCHMARK_CAPTURE (passBench, patterns, &runs[0])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK_CAPTURE (passBench, tempoKey, &runs[1])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK_CAPTURE (passBench, files, &runs[2])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf ("\nmedians, ms, of %d clips in %d projects and %d samples (the floor copies the shown columns of the "
                 "same rows):\n",
                 clipCount, projectCount, sampleCount);
    std::printf ("  %-30s %8s %8s   %5s   %s\n", "", "floor", "pass", "ratio", "tiles");
    for (const auto& run : runs)
    {
        const double floor = median (run.floor), pass = median (run.pass);
        std::printf ("  %-30s %8.2f %8.2f   %5.2f   %zu\n", run.name, floor, pass, floor > 0 ? pass / floor : 0.0,
                     run.tiles);
    }
    std::printf ("  derive of the snapshot: %.2f ms (median)\n", median (deriveMs));
    return 0;
}
