// The read of Live sets dense in automation, beside the least work a read of a
// gzipped set must do. Three generated sets, written as Live writes them
// (times with 17 significant digits, values as floats, a step as two events
// at one time):
// - a Live 9.7 set whose tempo parameter holds 100,000 float events in its
//   own ArrangerAutomation (events without ids);
// - a Live 11 set whose master track holds the same tempo as an
//   AutomationEnvelope;
// - a Live 11 set of 32 MIDI tracks, each with 4,000-event envelopes on its
//   volume, pan and activator, beside 20,000 tempo events.
// Each with 8 or 32 MIDI tracks of clips and notes around it.
//
// Measured in every iteration side by side: zlib's inflate of the file in this
// process (the floor), zcat of the file to /dev/null (a process of its own,
// the yardstick of the target), and the read through scanProjectFile. Target:
// the read within 6 times zcat. The Live stages (unpack and load, conversion)
// and the check of the converted document are timed apart after the runs, the
// rest being the shared import.
//
// Where the target stands: on a busy machine (load 8-15) zcat takes 2.7-3.5
// times the inflate; the tempo reads come to 4.8-5.7 times zcat and 9-15
// times the inflate, the dense automation set to 1.5-1.7 times zcat. Of the
// Live 9 read, stage minima: the unpack and load into the tree about 30 ms,
// the Live conversion about 30 ms (each event's two numbers read by one
// from_chars call, the shortest text of each 17-digit time, the point built),
// the check of the converted document about 21 ms (each point's time and
// value read once), the rest the project read and the count of the document
// against the import budget; first touches of fresh pages take a share of it
// all, as the large blocks of one read go back to the system before the next.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRunFolder.h"

#include "Core/Document/DawProjectCheck.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Common/ReaderDispatch.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace sarnik::bench;

constexpr double targetTimesZcat = 6.0;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (sarnik::bench::ofThisRun ("sarnik-dense-read-bench"));
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

/** A time as Live writes it: the double's 17 significant digits. */
std::string liveTime (double time)
{
    char buffer[40];
    std::snprintf (buffer, sizeof buffer, "%.17g", time);
    return buffer;
}

/** A value as Live writes it: the float's 9 significant digits. */
std::string liveFloat (double value)
{
    char buffer[40];
    std::snprintf (buffer, sizeof buffer, "%.9g", (double) (float) value);
    return buffer;
}

/** `count` events of a wandering line between `low` and `high`: the start event,
    then steps of two events at one time, a little over a quarter beat apart. */
std::string floatEvents (int count, double low, double high, std::uint32_t seed, bool withIds, int& nextId,
                         const std::string& indent)
{
    Lcg random (seed);
    std::string xml;
    xml.reserve ((std::size_t) count * 80);
    double value = (low + high) / 2.0;
    double time = 0.0;
    const auto event = [&] (const std::string& timeText)
    {
        xml += indent + "<FloatEvent ";
        if (withIds)
            xml += "Id=\"" + std::to_string (nextId++) + "\" ";
        xml += "Time=\"" + timeText + "\" Value=\"" + liveFloat (value) + "\" />\n";
    };
    event ("-63072000");
    for (int k = 1; k < count; ++k)
    {
        if (k % 2 == 1)
            time += 0.25 + random.below (1000) / 7919.0;
        else
            value = std::min (high, std::max (low, value + (random.below (41) - 20) * (high - low) / 800.0));
        event (liveTime (time));
    }
    return xml;
}

/** A Live 10+ arrangement envelope of the target. */
std::string envelope (int id, int target, const std::string& events)
{
    return "\t\t\t\t\t<AutomationEnvelope Id=\"" + std::to_string (id) + "\"><EnvelopeTarget><PointeeId Value=\""
           + std::to_string (target) + "\" /></EnvelopeTarget><Automation><Events>\n" + events
           + "\t\t\t\t\t</Events></Automation></AutomationEnvelope>\n";
}

void replaceOnce (std::string& xml, const std::string& from, const std::string& to)
{
    const auto at = xml.find (from);
    if (at == std::string::npos)
        fail ("the generated set lacks " + from);
    xml.replace (at, from.size(), to);
}

const std::string masterTempo = "<Tempo><Manual Value=\"124\" /><AutomationTarget Id=\"8\" /></Tempo>";

std::string live9TempoSet (int events)
{
    auto xml = generateLiveSetXml (8, 8, 32, 16);
    replaceOnce (xml, "MajorVersion=\"5\" MinorVersion=\"11.0_433\" SchemaChangeCount=\"3\" Creator=\"Ableton Live 11.3\"",
                 "MajorVersion=\"4\" MinorVersion=\"9.5_327\" Creator=\"Ableton Live 9.7.1\"");
    int id = 0;
    replaceOnce (xml, masterTempo,
                 "<Tempo>\n\t\t\t\t\t\t<LomId Value=\"0\" />\n\t\t\t\t\t\t<ArrangerAutomation>\n\t\t\t\t\t\t\t<Events>\n"
                     + floatEvents (events, 90.0, 150.0, 0x7e3b0u, false, id, "\t\t\t\t\t\t\t\t")
                     + "\t\t\t\t\t\t\t</Events>\n\t\t\t\t\t\t</ArrangerAutomation>\n\t\t\t\t\t\t<Manual Value=\"124\" />"
                       "\n\t\t\t\t\t\t<AutomationTarget Id=\"8\"><LockEnvelope Value=\"0\" /></AutomationTarget>\n"
                       "\t\t\t\t\t</Tempo>");
    return xml;
}

std::string masterEnvelopes (int tempoEvents, int& nextId)
{
    return "\t\t\t<AutomationEnvelopes><Envelopes>\n"
           + envelope (0, 8, floatEvents (tempoEvents, 90.0, 150.0, 0x7e3b0u, true, nextId, "\t\t\t\t\t\t"))
           + "\t\t\t</Envelopes></AutomationEnvelopes>\n";
}

std::string live11TempoSet (int events)
{
    auto xml = generateLiveSetXml (8, 8, 32, 16);
    int id = 1000;
    replaceOnce (xml, "\t\t<MasterTrack>\n", "\t\t<MasterTrack>\n" + masterEnvelopes (events, id));
    return xml;
}

/** Every track's volume, pan and activator automated, beside a tempo envelope. */
std::string denseAutomationSet (int tracks, int eventsPerLane, int tempoEvents)
{
    auto xml = generateLiveSetXml (tracks, 4, 32, 16);
    int id = 1000;
    replaceOnce (xml, "\t\t<MasterTrack>\n", "\t\t<MasterTrack>\n" + masterEnvelopes (tempoEvents, id));
    // The generator gives each track's On, Speaker, Pan and Volume the ids 100 + 4t onwards.
    const std::string chain = "\t\t\t\t<DeviceChain>\n";
    std::size_t at = 0;
    for (int t = 0; t < tracks; ++t)
    {
        at = xml.find (chain, at);
        if (at == std::string::npos)
            fail ("the generated set has fewer tracks");
        const int first = 100 + 4 * t;
        const auto seed = (std::uint32_t) (0x51ed + t);
        const auto lanes = "\t\t\t\t<AutomationEnvelopes><Envelopes>\n"
                           + envelope (0, first + 3, floatEvents (eventsPerLane, 0.0, 1.0, seed, true, id, "\t\t\t\t\t\t"))
                           + envelope (1, first + 2, floatEvents (eventsPerLane, -1.0, 1.0, seed * 3, true, id, "\t\t\t\t\t\t"))
                           + envelope (2, first, floatEvents (eventsPerLane, 0.0, 1.0, seed * 7, true, id, "\t\t\t\t\t\t"))
                           + "\t\t\t\t</Envelopes></AutomationEnvelopes>\n";
        xml.insert (at, lanes);
        at += lanes.size() + chain.size();
    }
    return xml;
}

struct DenseSet
{
    std::string name;
    juce::File file;
    std::string packed;
    std::size_t size = 0;
};

DenseSet writeSet (const std::string& name, const std::string& xml)
{
    DenseSet set { name, benchFolder().getChildFile (name + ".als"), gzipBytes (xml), xml.size() };
    if (! set.file.replaceWithData (set.packed.data(), set.packed.size()))
        fail ("the set could not be written");
    return set;
}

sarnik::ScanResult readOnce (const DenseSet& set)
{
    auto scan = sarnik::scanProjectFile (set.file, nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        fail (set.name + ": " + scan.error.toStdString());
    return scan;
}

void readBesideInflate (benchmark::State& state, const DenseSet& set, std::size_t tempoRows)
{
    {
        const auto scan = readOnce (set);
        if (scan.project.tempoChanges.size() < tempoRows)
            fail (set.name + ": " + std::to_string (scan.project.tempoChanges.size()) + " tempo rows, "
                  + std::to_string (tempoRows) + " expected");
        std::printf ("\n%s: %.1f MiB of XML, %.2f MiB gzip, %zu tempo rows, %zu clips\n", set.name.c_str(),
                     (double) set.size / (1 << 20), (double) set.packed.size() / (1 << 20),
                     scan.project.tempoChanges.size(), scan.project.clips.size());
    }
    const auto command = "zcat '" + set.file.getFullPathName().toStdString() + "' > /dev/null";
    std::vector<double> inflates, zcats, reads, toInflate, toZcat;
    for (auto _ : state)
    {
        const double f = millisecondsOf ([&] { benchmark::DoNotOptimize (gunzip (set.packed, set.size)); });
        const double z = millisecondsOf ([&] { benchmark::DoNotOptimize (std::system (command.c_str())); });
        const double r = millisecondsOf ([&] { benchmark::DoNotOptimize (readOnce (set)); });
        state.SetIterationTime ((f + z + r) / 1000.0);
        sarnik::WorkerPool::waitForDiscarded();
        inflates.push_back (f);
        zcats.push_back (z);
        reads.push_back (r);
        toInflate.push_back (r / f);
        toZcat.push_back (r / z);
    }

    // The Live stages on their own, after the side-by-side runs.
    std::vector<double> loads, converts, checks;
    for (int i = 0; i < 3; ++i)
    {
        juce::String error;
        std::vector<sarnik::ImportFinding> findings;
        bool oldFormat = false;
        std::optional<sarnik::XmlNode> document;
        loads.push_back (millisecondsOf ([&] {
            document = sarnik::loadAbletonSetDocument (set.packed.data(), set.packed.size(), error, findings, oldFormat);
        }));
        if (! document)
            fail (set.name + " does not load: " + error.toStdString());
        sarnik::AbletonConversion conversion;
        converts.push_back (millisecondsOf ([&] { conversion = sarnik::convertAbletonSet (*document, set.name); }));
        if (! conversion.document)
            fail (set.name + " does not convert");
        sarnik::DawDocumentCheck check;
        checks.push_back (millisecondsOf ([&] {
            check = sarnik::validateDawProject (std::move (*conversion.document), nullptr);
        }));
        if (! check.errors.empty())
            fail (set.name + " fails the document check: " + check.errors.front());
    }

    const double read = median (reads), load = median (loads), convert = median (converts), checked = median (checks);
    std::printf ("medians, ms:\n");
    std::printf ("  %-34s%8.1f\n", "inflate in process (floor)", median (inflates));
    std::printf ("  %-34s%8.1f\n", "zcat of the file", median (zcats));
    std::printf ("  %-34s%8.1f\n", "read (scanProjectFile)", read);
    std::printf ("    %-32s%8.1f\n", "of it unpack and load", load);
    std::printf ("    %-32s%8.1f\n", "of it conversion", convert);
    std::printf ("    %-32s%8.1f\n", "of it the shared import", read - load - convert);
    std::printf ("      %-30s%8.1f\n", "of that the document check", checked);
    std::printf ("read as a multiple of the inflate: %.2f; of zcat (target: at most %g): %.2f\n", median (toInflate),
                 targetTimesZcat, median (toZcat));
    state.counters["inflate_ms"] = median (inflates);
    state.counters["zcat_ms"] = median (zcats);
    state.counters["read_ms"] = read;
    state.counters["read_x_zcat"] = median (toZcat);
}

void live9Tempo (benchmark::State& state)
{
    static const auto set = writeSet ("Live 9 tempo", live9TempoSet (100000));
    readBesideInflate (state, set, 50000);
}

void live11Tempo (benchmark::State& state)
{
    static const auto set = writeSet ("Live 11 tempo", live11TempoSet (100000));
    readBesideInflate (state, set, 50000);
}

void denseAutomation (benchmark::State& state)
{
    static const auto set = writeSet ("Dense automation", denseAutomationSet (32, 4000, 20000));
    readBesideInflate (state, set, 10000);
}

BENCHMARK (live9Tempo)->Name ("Live9TempoRead")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (live11Tempo)->Name ("Live11TempoRead")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (denseAutomation)->Name ("DenseAutomationRead")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}
