// The installed-plugin scan under load: 500 VST3 bundles in 20 maker folders,
// each bundle's binary a hard-linked copy of an installed plugin (a small file
// of its own when none is installed or the link crosses file systems) and its
// own moduleinfo.json of two classes. Measured side by side in each iteration:
// the floor, the maker folders and their bundles listed with std::filesystem
// and each bundle's Contents/Resources/moduleinfo.json read and parsed with
// the program's JSON reader (a walk into every bundle, as the floor was once,
// lists far more than a scan must), against scanInstalledPlugins over
// the same folder; then fillVst3IdsFromTable over a 500-line vst3_vendors.tsv
// for the scanned list with its ids taken away. Target: the scan within 3
// times the floor.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int makerFolders = 20;
constexpr int bundlesPerMaker = 25;

// The paths and tallies both benchmarks share. The bundles lie under root / "VST3"; the table's
// data folder and own.so sit beside it, outside the scanned folder. linked and copied add up to
// the number of bundles.
struct Fixture
{
    fs::path root;
    fs::path data;
    int linked = 0;
    int copied = 0;
};

std::vector<fs::path> installedBinaries()
{
    std::vector<fs::path> binaries;
    std::error_code error;
    // With the error code, a missing folder gives an empty range instead of an exception, and
    // buildFixture then uses its own file.
    for (const auto& bundle : fs::directory_iterator ("/usr/lib/vst3", error))
    {
        const auto stem = bundle.path().stem().string();
        const auto binary = bundle.path() / "Contents" / "x86_64-linux" / (stem + ".so");
        if (fs::is_regular_file (binary, error))
            binaries.push_back (binary);
    }
    return binaries;
}

// Four 32-bit words of eight digits make 32 characters, plus the terminator. Seed 1 gives
// 9E3779B1A5A5A5A400000012FFFFFFFE. Different seeds give different ids, as the third word alone is
// seed + 17.
std::string hex32 (unsigned seed)
{
    char text[33];
    std::snprintf (text, sizeof text, "%08X%08X%08X%08X", seed * 2654435761u, seed ^ 0xA5A5A5A5u, seed + 17u, ~seed);
    return text;
}

void writeText (const fs::path& file, const std::string& text)
{
    fs::create_directories (file.parent_path());
    // The stream is a temporary, so the file is closed when this statement ends and can be read
    // right after the call.
    std::ofstream (file, std::ios::binary) << text;
}

Fixture buildFixture()
{
    Fixture fixture;
    fixture.root = fs::temp_directory_path() / ("sarnik-plugintable-bench-" + std::to_string (::getpid()));
    fs::remove_all (fixture.root);
    fixture.data = fixture.root / "data";
    const auto binaries = installedBinaries();
    const auto ownBinary = fixture.root / "own.so";
    // Written before the loop, which links to it whenever no installed binary can be used.
    writeText (ownBinary, std::string (4096, 'x'));

    std::string table;
    // Runs on across the makers, so names and ids are unique over all bundles: Maker0 holds
    // Plugin1 to Plugin25, and Maker1 starts with Plugin26.
    unsigned seed = 1;
    for (int maker = 0; maker < makerFolders; ++maker)
        for (int i = 0; i < bundlesPerMaker; ++i, ++seed)
        {
            const auto name = "Plugin" + std::to_string (seed);
            const auto bundle = fixture.root / "VST3" / ("Maker" + std::to_string (maker)) / (name + ".vst3");
            const auto binary = bundle / "Contents" / "x86_64-linux" / (name + ".so");
            fs::create_directories (binary.parent_path());
            std::error_code error;
            // Goes round the installed binaries in turn: with three of them, seeds 1, 2 and 3 take
            // indexes 1, 2 and 0.
            const auto& source = binaries.empty() ? ownBinary : binaries[seed % binaries.size()];
            // A hard link is the same file under another name, so nothing here may write to the
            // bundle's binary: that would change the installed plugin itself.
            fs::create_hard_link (source, binary, error);
            if (error)
            {
                // own.so lies in the same tree as the bundle, so this link can work where one from
                // the plugin folder could not. Either way the bundle is tallied as copied; linked
                // means the first attempt succeeded, even if its source was own.so.
                fs::create_hard_link (ownBinary, binary, error);
                if (error)
                    fs::copy_file (ownBinary, binary);
                ++fixture.copied;
            }
            else
                ++fixture.linked;
            // The second class takes its id from seed + 100000, well clear of the seeds 1 to 500
            // used for the first. Two classes per bundle is what scanBench checks the walk
            // against.
            writeText (bundle / "Contents" / "Resources" / "moduleinfo.json",
                       "{\"Name\": \"" + name + "\", \"Version\": \"1.0\",\n \"Factory Info\": {\"Vendor\": \"Maker "
                           + std::to_string (maker) + "\", \"URL\": \"\", \"E-Mail\": \"\"},\n \"Classes\": [\n  {\"CID\": \""
                           + hex32 (seed) + "\", \"Category\": \"Audio Module Class\", \"Name\": \"" + name
                           + "\", \"Vendor\": \"Maker\", \"Sub Categories\": [\"Fx\", \"Dynamics\"]},\n  {\"CID\": \""
                           + hex32 (seed + 100000) + "\", \"Category\": \"Component Controller Class\", \"Name\": \""
                           + name + "Controller\"}\n ]\n}\n");
            const juce::File bundleFile (bundle.string());
            // The stamp is taken only now, with the binary and moduleinfo.json in place, so it
            // describes the finished bundle. The id is that of the bundle's first class.
            table += bundle.string() + "\t" + sarnik::bundleStamp (bundleFile) + "\tMaker " + std::to_string (maker)
                     + "\teffect\t" + hex32 (seed) + "\r\n";
        }
    writeText (fixture.data / "vst3_vendors.tsv", table);
    return fixture;
}

const Fixture& fixture()
{
    // Built on the first call and shared from then on. main makes that call before the benchmarks
    // run, so neither of them pays for it.
    static const Fixture built = buildFixture();
    return built;
}

/** The floor: the bundles of every maker folder listed, and each one's moduleinfo.json at its
    place read whole and parsed. */
std::size_t walkAndParse (const fs::path& root)
{
    std::size_t classes = 0;
    std::error_code error;
    // Errors end the loop instead of throwing. The default-made iterator serves as the end of this
    // loop and of the inner one.
    for (fs::directory_iterator maker (root, error), end; ! error && maker != end; maker.increment (error))
    {
        std::error_code inner;
        for (fs::directory_iterator bundle (maker->path(), inner); ! inner && bundle != end; bundle.increment (inner))
        {
            juce::MemoryBlock bytes;
            const juce::File info ((bundle->path() / "Contents" / "Resources" / "moduleinfo.json").string());
            // A bundle whose file cannot be read adds no classes, so it shows up as a shortfall in
            // the total that scanBench checks.
            if (sarnik::readWholeFile (info, bytes).failure != sarnik::WholeFileFailure::none)
                continue;
            const auto parsed = sarnik::parseJson (static_cast<const char*> (bytes.getData()), bytes.getSize());
            if (parsed.value)
                if (const auto* list = parsed.value->member ("Classes"))
                    classes += list->items().size();
        }
    }
    return classes;
}

sarnik::bench::RatioFigures scanFigures;
std::vector<double> fillTimes;

void scanBench (benchmark::State& state)
{
    const auto& f = fixture();
    const std::vector<std::string> folders {(f.root / "VST3").string()};
    std::size_t found = 0;
    std::size_t classes = 0;
    scanFigures = sarnik::bench::measureSideBySide (
        state, "walk", "scan", [&] { classes = walkAndParse (f.root / "VST3"); },
        [&] { found = sarnik::scanInstalledPlugins (folders).entries.size(); });
    // Guards the comparison: a scan or walk that skipped bundles would look fast. 20 * 25 bundles
    // must be found, 500 in all, and 1,000 classes parsed.
    if (found != (std::size_t) (makerFolders * bundlesPerMaker) || classes != 2 * found)
        state.SkipWithError ("the scan or the walk missed bundles");
}

void fillBench (benchmark::State& state)
{
    const auto& f = fixture();
    // Scanned once, outside the loop, as only the filling is of interest here.
    auto scanned = sarnik::scanInstalledPlugins ({(f.root / "VST3").string()});
    const juce::File data (f.data.string());
    std::size_t filled = 0;
    for (auto _ : state)
    {
        // Each iteration starts from a new copy with its ids cleared, since the previous fill has
        // put them all back.
        auto list = scanned;
        for (auto& entry : list.entries)
            entry.pluginId.clear();
        // Only the fill is inside this timer. The benchmark's own time column also covers the
        // copying, clearing and counting, so fill_ms is the figure to read.
        fillTimes.push_back (sarnik::bench::millisecondsOf ([&] { sarnik::fillVst3IdsFromTable (list, data); }));
        filled = 0;
        for (const auto& entry : list.entries)
            filled += entry.pluginId.empty() ? 0 : 1;
    }
    if (filled != scanned.entries.size())
        state.SkipWithError ("the table did not fill every id");
    state.counters["fill_ms"] = sarnik::bench::median (fillTimes);
}
} // namespace

BENCHMARK (scanBench)->Name ("ScanBesideWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (11);
BENCHMARK (fillBench)->Name ("FillFromTable")->Unit (benchmark::kMillisecond)->Iterations (11);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Builds the bundles up front, so that the tallies can be printed before the first
    // measurement.
    const auto& f = fixture();
    std::printf ("%d bundles in %d maker folders; binaries hard-linked: %d, own copies: %d\n",
                 makerFolders * bundlesPerMaker, makerFolders, f.linked, f.copied);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave the scan out, and then there are no figures to print.
    if (scanFigures.measured)
    {
        sarnik::bench::printRatioFigures (scanFigures, "medians of the side-by-side runs", "walk + moduleinfo.json parse",
                                          "scanInstalledPlugins", "scan as a multiple of the walk", 3.0, 2);
        std::printf ("  %-30s%8.2f\n", "fillVst3IdsFromTable (500)", sarnik::bench::median (fillTimes));
    }
    std::error_code error;
    // Removing a hard link drops only that name, so the installed plugins keep their files. With
    // the error code, a failed clean-up neither throws nor changes the exit code.
    fs::remove_all (f.root, error);
    return 0;
}
