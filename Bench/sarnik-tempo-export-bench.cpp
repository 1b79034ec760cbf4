// The export of a Live set with dense tempo automation to every target,
// beside the import of the same file as its floor, measured in the same run:
// a set of 8 MIDI tracks whose master tempo has 100,000 automation points
// (SARNIK_TEMPO_POINTS sets another count), a ramp every quarter beat.
// Target: every export within 2 times the import.
// First the read of the set beside the bare inflate of its file, the least
// work a read must do: target 12 inflates (6 times zcat).

#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-tempo-export-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

int tempoPoints()
{
    const auto* text = std::getenv ("SARNIK_TEMPO_POINTS");
    const auto count = text != nullptr ? std::atoi (text) : 100000;
    return count > 1 ? count : 100000;
}

/** The master track's tempo envelope: the start value, then a point every
    quarter beat wandering between 90 and 150 BPM. */
std::string tempoEnvelope (int points)
{
    Lcg random (0x7e3b0u);
    std::string xml = "\t\t\t<AutomationEnvelopes><Envelopes><AutomationEnvelope Id=\"0\"><EnvelopeTarget>"
                      "<PointeeId Value=\"8\" /></EnvelopeTarget><Automation><Events>\n";
    double tempo = 124.0;
    xml += "\t\t\t\t<FloatEvent Id=\"0\" Time=\"-63072000\" Value=\"124\" />\n";
    for (int k = 0; k < points; ++k)
    {
        tempo = std::min (150.0, std::max (90.0, tempo + (random.below (41) - 20) / 20.0));
        xml += "\t\t\t\t<FloatEvent Id=\"" + std::to_string (k + 1) + "\" Time=\"" + liveNumber (k * 0.25)
               + "\" Value=\"" + liveNumber (tempo) + "\" />\n";
    }
    return xml + "\t\t\t</Events></Automation></AutomationEnvelope></Envelopes></AutomationEnvelopes>\n";
}

/** The set as a file, written once. */
const juce::File& liveSetFile()
{
    static const auto file = []
    {
        auto xml = generateLiveSetXml (8, 8, 32, 16);
        const std::string master = "\t\t<MasterTrack>\n";
        const auto at = xml.find (master);
        if (at == std::string::npos)
            fail ("the generated set has no master track");
        xml.insert (at + master.size(), tempoEnvelope (tempoPoints()));
        const auto bytes = gzipBytes (xml);
        const auto f = benchFolder().getChildFile ("Dense tempo.als");
        if (! f.replaceWithData (bytes.data(), bytes.size()))
            fail ("the set could not be written");
        return f;
    }();
    return file;
}

ScanResult importOnce()
{
    auto scan = scanProjectFile (liveSetFile(), nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        fail ("import: " + scan.error.toStdString());
    return scan;
}

/** The set stored in a library of its own; the open library and the project's id. */
struct StoredSet
{
    SarnikDatabase db;
    std::int64_t id = 0;
};

StoredSet& storedSet()
{
    static StoredSet stored;
    if (stored.id != 0)
        return stored;
    if (! stored.db.open (benchFolder().getChildFile ("library.db"), SarnikDatabase::writerConnection))
        fail ("library not opened");
    const auto scan = importOnce();
    std::size_t rows = 0;
    for (const auto& row : scan.project.tempoChanges)
        rows += row.kind == "tempo" ? 1 : 0;
    std::printf ("Live set: %d tempo points read as %zu tempo rows, %lld bytes\n", tempoPoints(), rows,
                 (long long) liveSetFile().getSize());
    ProjectWriter::Result written;
    stored.db.exec ("BEGIN IMMEDIATE");
    if (storeScannedProject (stored.db, scan.project, written).isNotEmpty())
        fail ("the set could not be stored");
    stored.db.exec ("COMMIT");
    stored.id = written.projectId;
    return stored;
}

void exportBesideImport (benchmark::State& state, ExportFormat format)
{
    auto& stored = storedSet();
    const auto target = benchFolder().getChildFile ("exports");
    int runs = 0;
    DawExportResult last;
    DawExportRequest request;
    request.projectId = stored.id;
    request.projectName = "Dense tempo";
    request.format = (int) format;
    request.dataFolder = benchFolder();
    const auto figures = measureSideBySide (
        state, "import", "export", [] { benchmark::DoNotOptimize (importOnce()); },
        [&]
        {
            // A folder of its own each time: removing the last export is no part of the next.
            request.targetFolder = target.getChildFile (juce::String (++runs));
            last = exportProjectToDaw (stored.db, request, [] { return false; }, {}, {}, {});
            if (last.error.isNotEmpty())
                fail ("export: " + last.error.toStdString());
        });
    const auto written = juce::File (last.reportFile).getParentDirectory();
    const auto file = written.getChildFile (written.getFileName() + exportFormatExtension (format));
    std::printf ("\n%s: %lld bytes", exportFormatName (format).toRawUTF8(), (long long) file.getSize());
    target.deleteRecursively();
    printRatioFigures (figures, exportFormatName (format).toStdString() + " export beside the import, "
                                    + std::to_string (tempoPoints()) + " tempo points",
                       "import (floor)", "exportProjectToDaw", "export as a multiple of the import", 2.0);
}

/** The read itself beside its floor, zlib's inflate of the file in this process. Live writes
    its sets gzipped; a read within 6 times zcat of the file is the target, and zcat (a process
    of its own, writing to a pipe) takes about twice the inflate here, so 12 inflates. */
void readBesideInflate (benchmark::State& state)
{
    const auto set = liveSetFile();
    juce::MemoryBlock bytes;
    if (! set.loadFileAsData (bytes))
        fail ("the set could not be read back");
    const std::string packed (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // A gzip member ends with its unpacked size (modulo 2^32), little-endian.
    if (packed.size() < 18)
        fail ("the set is no gzip file");
    std::size_t size = 0;
    for (int i = 1; i <= 4; ++i)
        size = (size << 8) | (unsigned char) packed[packed.size() - (std::size_t) i];
    const auto figures = measureSideBySide (
        state, "inflate", "read", [&] { benchmark::DoNotOptimize (gunzip (packed, size)); },
        [] { benchmark::DoNotOptimize (importOnce()); });
    printRatioFigures (figures, "The read of the set beside its inflate, " + std::to_string (tempoPoints()) + " tempo points",
                       "inflate in process (floor)", "scanProjectFile", "read as a multiple of the inflate", 12.0);
    // zcat as the yardstick, in the same run.
    std::vector<double> zcat;
    const auto command = "zcat '" + set.getFullPathName().toStdString() + "' > /dev/null";
    for (int i = 0; i < 5; ++i)
        zcat.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (std::system (command.c_str())); }));
    std::printf ("zcat of the file: %.1f ms; the read as a multiple of zcat (target: at most 6): %.2f\n", median (zcat),
                 figures.work / median (zcat));
}

BENCHMARK (readBesideInflate)->Name ("ReadBesideInflate")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

void liveExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::abletonLiveSet); }
void reaperExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::reaperProject); }
void dawprojectExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::dawProject); }
void logicExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::logicProProject); }
void flExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::flStudioProject); }

BENCHMARK (liveExport)->Name ("LiveBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (reaperExport)->Name ("ReaperBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (dawprojectExport)->Name ("DawprojectBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (logicExport)->Name ("LogicBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (flExport)->Name ("FlBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}
