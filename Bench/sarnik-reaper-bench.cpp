// The REAPER reader under load: a generated project of 200 tracks, 5,000 MIDI
// items and 200,000 MIDI events, written as REAPER writes its projects.
// Measured side by side in each iteration: the bare work (the file read into
// memory and split into lines), against the read (the file read and parsed
// into the project record: tokenizer, tempo map, plugins). The target is the
// read within 4 times the bare work. The conversion and the whole import are
// timed as well, to show where the rest of an import goes.
//
// The project is built once and must import with every track, clip and note.

#include "BenchFigures.h"

#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Reaper/ReaperConversion.h"
#include "Core/Readers/Reaper/ReaperImport.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fastest;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int trackCount = 200;
constexpr int itemsPerTrack = 25;
// Keep this even. Events alternate between note-on and note-off, so 40 events make 20 whole notes,
// and the check in Fixture expects exactly half as many notes as events: 200 * 25 * 40 / 2 =
// 100,000. An odd count would leave the last note of each item without its note-off.
constexpr int eventsPerItem = 40;
// Goes into the HASDATA line of each item. The event distances in appendItem are plain numbers
// that don't follow it: at 960, a distance of 240 is a sixteenth and 480 an eighth, and another
// value here would change the note lengths.
constexpr int ticksPerQuarter = 960;

// A small linear congruential generator. It keeps its own state, so the generated project depends
// on nothing but the seed and the order of the draws.
struct Lcg
{
    // The fixed seed makes each run generate the same text, so figures from different runs are
    // about the same project.
    std::uint32_t state = 0x5eed1234;

    std::uint32_t next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus the generator relies on.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods (the lowest one merely
        // alternates), so they are dropped and 24 bits are returned. Without the shift, below (2)
        // would give 0 and 1 in strict turn.
        return state >> 8;
    }

    // Gives 0 to limit - 1. The limit must be above zero, as it is the divisor.
    int below (int limit) { return (int)(next() % (std::uint32_t)limit); }
};

// Ends the process and never returns, so callers can use a value straight after checking it.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "sarnik-reaper-bench: %s\n", message.c_str());
    std::abort();
}

// Two lower-case digits for a MIDI data byte, with a leading zero below 16: 36 becomes 24, 5 would
// become 05. The callers pass pitches of 36 to 83 and velocities of 40 to 119.
std::string hex (int value)
{
    char buffer[8];
    std::snprintf (buffer, sizeof buffer, "%02x", value);
    return buffer;
}

// Takes six numbers from the shared generator. Adding or removing one call therefore shifts every
// later draw, and with it the pitches, velocities and note lengths of the items that follow.
std::string guid (Lcg& random)
{
    // The text is 38 characters with its braces and hyphens, so it fits with the terminator.
    char buffer[48];
    std::snprintf (buffer, sizeof buffer, "{%08X-%04X-%04X-%04X-%08X%04X}", random.next(), random.next() & 0xffff,
                   random.next() & 0xffff, random.next() & 0xffff, random.next(), random.next() & 0xffff);
    return buffer;
}

// Appends one item with one MIDI source of eventsPerItem events. The caller must have an open
// TRACK block; the item closes both blocks it opens itself.
void appendItem (std::string& text, int track, int item, Lcg& random)
{
    // Items are 4 long and start 4 apart, so they lie end to end on the track: item 0 at 0, item
    // 24 at 96, ending at 100.
    const double position = item * 4.0;
    text += "    <ITEM\n";
    text += "      POSITION " + std::to_string (position) + "\n";
    text += "      SNAPOFFS 0\n      LENGTH 4\n      LOOP 1\n      ALLTAKES 0\n";
    text += "      FADEIN 1 0 0 1 0 0 0\n      FADEOUT 1 0 0 1 0 0 0\n      MUTE 0 0\n      SEL 0\n";
    // The IID is unique over the whole project, counting from 1: the last item of the last track
    // gets 199 * 25 + 24 + 1 = 5000.
    text += "      IGUID " + guid (random) + "\n      IID " + std::to_string (track * itemsPerTrack + item + 1) + "\n";
    text += "      NAME \"Pattern " + std::to_string (item) + "\"\n";
    text += "      VOLPAN 1 0 1 -1\n      SOFFS 0 0\n      PLAYRATE 1 1 0 -1 0 0.0025\n      CHANMODE 0\n";
    text += "      GUID " + guid (random) + "\n";
    text += "      <SOURCE MIDI\n        HASDATA 1 " + std::to_string (ticksPerQuarter) + " QN\n";
    text += "        CCINTERP 32\n        POOLEDEVTS " + guid (random) + "\n";
    // Notes of a quarter or an eighth, in pairs of note-on and note-off.
    int pending = -1;
    for (int e = 0; e < eventsPerItem; ++e)
    {
        // A negative value means that no note is sounding. Otherwise it holds the pitch of the
        // open note, which the next event must close, so notes never overlap within an item.
        if (pending < 0)
        {
            pending = 36 + random.below (48);
            // The first number is the distance in ticks from the event before. The first event
            // starts at 0, and each later note-on comes 240 ticks after the previous note-off.
            text += "        E " + std::to_string (e == 0 ? 0 : 240) + " 90 " + hex (pending) + " " +
                    hex (40 + random.below (80)) + "\n";
        }
        else
        {
            // The note-off repeats the pitch of its note-on, which is what lets a reader pair the
            // two. Its distance is the note's length, 240 or 480 ticks.
            text +=
                "        E " + std::to_string (random.below (2) == 0 ? 240 : 480) + " 80 " + hex (pending) + " 00\n";
            pending = -1;
        }
    }
    text += "        CCINTERP 32\n        CHASE_CC_TAKEOFFS 1\n        GUID " + guid (random) + "\n";
    text += "        IGNTEMPO 0 120 4 4\n        SRCCOLOR 647\n        VELLANE -1 100 0\n";
    text += "        CFGEDITVIEW 0 0.125 64 12 0 -1 0 0 0 0.5\n        KEYSNAP 0\n        TRACKSEL 1\n";
    text += "        EVTFILTER 0 -1 -1 -1 -1 0 0 0 0 -1 -1 -1 -1 0 -1 0 -1 -1\n";
    text += "      >\n    >\n";
}

// Builds the whole project as one string from one generator. Blocks open with an angle bracket and
// a name and close with a bracket on a line of its own, so each opening here needs its closing
// line or the blocks after it would nest wrongly.
std::string generateProject()
{
    Lcg random;
    std::string text = "<REAPER_PROJECT 0.1 \"7.51/win64\" 1763108963\n";
    text += "  RIPPLE 0 0\n  GROUPOVERRIDE 0 0 0 0\n  AUTOXFADE 4224\n  PANMODE 3\n  SAMPLERATE 44100 0 0\n";
    text += "  TEMPO 120 4 4 0\n  PLAYRATE 1 0 0.25 4\n";
    text += "  <TEMPOENVEX\n    EGUID " + guid (random) +
            "\n    ACT 1 -1\n    PT 0 120 1\n    PT 200 140 0 262148\n"
            "    PT 300 110 1\n  >\n";
    for (int m = 0; m < 40; ++m)
        text += "  MARKER " + std::to_string (m + 1) + " " + std::to_string (m * 10.0) + " \"Part " +
                std::to_string (m) + "\" 0\n";
    text += "  <MASTERFXLIST\n    <VST \"VST: ReaEQ (Cockos)\" reaeq.dll 0 \"\" "
            "1919247729<56535472656571726561657100000000> \"\"\n"
            "      cWVlcu5e7f4CAAAAAQAAAAAAAAACAAAAAAAAAAIAAAABAAAAAAAAAAIAAAAAAAAArAAAAAEAAAAAAAAA\n    >\n  >\n";
    for (int t = 0; t < trackCount; ++t)
    {
        text += "  <TRACK " + guid (random) + "\n";
        text += "    NAME \"Track " + std::to_string (t + 1) + "\"\n";
        text += "    PEAKCOL 16576\n    BEAT -1\n    AUTOMODE 0\n    VOLPAN 0.8 0.1 -1 -1 1\n    MUTESOLO 0 0 0\n";
        text += "    IPHASE 0\n    PLAYOFFS 0 1\n    ISBUS 0 0\n    BUSCOMP 0 0 0 0 0\n";
        text += "    SHOWINMIX 1 0.6667 0.5 1 0.5 0 0 0 0\n    FIXEDLANES 9 0 0 0 0\n    SEL 0\n";
        text += "    REC 0 0 1 0 0 0 0 0\n    VU 2\n    TRACKHEIGHT 0 0 0 0 0 0 0\n    INQ 0 0 0 0.5 100 0 0 100\n";
        text +=
            "    NCHAN 2\n    FX 1\n    TRACKID " + guid (random) + "\n    PERF 0\n    MIDIOUT -1\n    MAINSEND 1 0\n";
        text += "    <FXCHAIN\n      SHOW 0\n      LASTSEL 0\n      DOCKED 0\n";
        // The same plug-in block goes into each track, so the parser meets a nested effect chain
        // 200 times.
        text += "      <VST \"VSTi: ReaSynth (Cockos)\" reasynth.dll 0 \"\" "
                "1919251321<56535472737972726561737973796e74> \"\"\n"
                "        eXNyc+5e7f4AAAAAAgAAAAEAAAAAAAAAAgAAAAAAAAA8AAAAAQAAAAAAEAA=\n      >\n";
        text += "      FLOATPOS 0 0 0 0\n      FXID " + guid (random) + "\n      WAK 0 0\n    >\n";
        for (int i = 0; i < itemsPerTrack; ++i)
            appendItem (text, t, i, random);
        text += "  >\n";
    }
    text += ">\n";
    return text;
}

/** The bare work: the file read whole and cut into its lines. */
std::size_t readAndSplit (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    // The views point into the bytes read above and copy no text. They end with this function, so
    // only their count is returned.
    std::vector<std::string_view> lines;
    // An estimate of 16 bytes a line that saves regrowing the vector; a file with shorter lines
    // merely makes it grow.
    lines.reserve (size / 16);
    std::size_t start = 0;
    while (start < size)
    {
        const auto* feed = static_cast<const char*> (std::memchr (text + start, '\n', size - start));
        // A last line without a line feed runs to the end of the data. For "ab", a line feed and
        // "cd", the views are "ab" and "cd"; a line feed at the very end adds no empty line, since
        // start then equals size.
        const auto end = feed == nullptr ? size : (std::size_t) (feed - text);
        lines.emplace_back (text + start, end - start);
        start = end + 1;
    }
    return lines.size();
}

/** The read: the file read whole and parsed into the project record. */
std::size_t readProject (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    const auto parsed = sarnik::parseReaperProject (bytes.getData(), bytes.getSize());
    if (!parsed.project)
        fail ("the project does not parse: " + parsed.error);
    // The count gives the benchmark a result to hold on to. The record itself is freed on return,
    // so the timing of a call includes that.
    return parsed.project->root.children.size();
}

// Reads no error from the result: Fixture has already imported this same file and stops the
// program if that fails.
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importReaperProject (result, file, nullptr, nullptr, {});
    return result.project.clips.size();
}

// Writes the generated project to a temporary folder, proves by one import that it holds what was
// generated, and removes the folder when destroyed. The benchmarks share the one file.
struct Fixture
{
    Fixture()
    {
        const auto text = generateProject();
        size = text.size();
        // The time in the name keeps runs started at different moments out of each other's folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-reaper-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench.rpp");
        // The order matters: the folder must exist before the file can be written into it.
        if (!folder.createDirectory() || !file.replaceWithData (text.data(), text.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());

        sarnik::ScanResult result;
        sarnik::importReaperProject (result, file, nullptr, nullptr, {});
        if (result.error.isNotEmpty())
            fail ("the generated project does not import: " + result.error.toStdString());
        std::size_t notes = 0;
        for (const auto& clip : result.project.clips)
            for (const auto& content : clip.contents)
                notes += content.notes.size();
        // The cast comes first so that the products are worked out in std::size_t: 5,000 items,
        // and 100,000 notes in the check below.
        const auto items = (std::size_t)trackCount * itemsPerTrack;
        if (result.project.tracks.size() != (std::size_t)trackCount || result.project.clips.size() != items ||
            notes != items * eventsPerItem / 2)
            fail ("the imported project does not hold what was generated: " +
                  std::to_string (result.project.tracks.size()) + " tracks, " +
                  std::to_string (result.project.clips.size()) + " clips, " + std::to_string (notes) + " notes");
        std::printf ("project: %.1f MiB, %zu lines, %zu tracks, %zu items, %zu MIDI events, %zu notes\n",
                     (double)size / (1 << 20), readAndSplit (file), result.project.tracks.size(),
                     result.project.clips.size(), items * eventsPerItem, notes);
    }

    ~Fixture() { folder.deleteRecursively(); }

    std::size_t size = 0;
    juce::File folder;
    juce::File file;
};

// The project is built on the first call, and later calls return the same one. The static lives
// until the program exits, which is when its folder is deleted.
const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

// Carries the medians from the benchmark functions to the table that main prints. Only ratioBench
// sets measured, so a run filtered to leave it out prints no table; one that leaves out stageBench
// prints 0.0 for convert and import.
struct Figures
{
    double bare = 0.0;
    double read = 0.0;
    double ratio = 0.0;
    double convert = 0.0;
    double import = 0.0;
    bool measured = false;
};

Figures figures;

void bareBench (benchmark::State& state)
{
    // Fetched ahead of the loop, since only the loop is timed.
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (readAndSplit (f.file));
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.size);
}

void readBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (readProject (f.file));
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.size);
}

/** The bare work and the read, each timed on its own in every iteration. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> bare, read, ratio;
    for (auto _ : state)
    {
        const double b = millisecondsOf ([&] { benchmark::DoNotOptimize (readAndSplit (f.file)); });
        const double r = millisecondsOf ([&] { benchmark::DoNotOptimize (readProject (f.file)); });
        // The library takes seconds, the measurements are milliseconds.
        state.SetIterationTime ((b + r) / 1000.0);
        bare.push_back (b);
        read.push_back (r);
        // Each ratio pairs two timings taken one after the other, so a slow spell that hits both
        // largely cancels out. The median of these can differ from the ratio of the medians: bare
        // 10, 20, 30 and read 30, 30, 90 give ratios 3, 1.5, 3 with median 3, while the medians 20
        // and 30 give 1.5.
        ratio.push_back (r / b);
    }
    figures.bare = median (bare);
    figures.read = median (read);
    figures.ratio = median (ratio);
    figures.measured = true;
    state.counters["bare_ms"] = figures.bare;
    state.counters["read_ms"] = figures.read;
    state.counters["read_x_bare"] = figures.ratio;
}

/** The conversion and the whole import, apart from the ratio runs: their
    allocations would disturb the reads that follow them. */
void stageBench (benchmark::State& state)
{
    const auto& f = fixture();
    juce::MemoryBlock bytes;
    f.file.loadFileAsData (bytes);
    // Parsed once, outside the loop, so the conversion time holds no parsing. The import below
    // starts from the file each time.
    const auto parsed = sarnik::parseReaperProject (bytes.getData(), bytes.getSize());
    std::vector<double> convert, import;
    for (auto _ : state)
    {
        // Declared outside the timed call, so each round starts from an empty conversion and
        // freeing the finished one is not counted.
        sarnik::ReaperConversion conversion;
        const double c =
            millisecondsOf ([&] { conversion = sarnik::convertReaperProject (*parsed.project, "/bench"); });
        if (!conversion.document)
            fail ("the project does not convert: " + conversion.error);
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        state.SetIterationTime ((c + i) / 1000.0);
        convert.push_back (c);
        import.push_back (i);
    }
    figures.convert = median (convert);
    figures.import = median (import);
    state.counters["convert_ms"] = figures.convert;
    state.counters["import_ms"] = figures.import;
}

// The min statistic shows up only when the benchmark is run with repetitions.
BENCHMARK (bareBench)
    ->Name ("ReadAndSplitLines")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (readBench)
    ->Name ("ParseReaperProject")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
// UseManualTime makes the library use the times set with SetIterationTime. The fixed count is also
// the number of samples behind each median.
BENCHMARK (ratioBench)->Name ("RatiosToBareRead")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (25);
// Benchmarks run in the order they are registered, so this one must stay below the ratio runs to
// keep its allocations after them.
BENCHMARK (stageBench)->Name ("ConvertAndImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
} // namespace

int main (int argc, char** argv)
{
    // Takes the library's own flags out of argv; whatever is left is reported as unknown and ends
    // the program before the project is built.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Builds and checks the project before any benchmark starts, so the generating falls into no
    // measurement.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (figures.measured)
    {
        const auto& r = figures;
        std::printf ("\nmedians of the side-by-side runs, ms:\n");
        std::printf ("  read + line split (bare)       %8.1f\n", r.bare);
        std::printf ("  read + parseReaperProject      %8.1f\n", r.read);
        std::printf ("read as a multiple of the bare work (target: at most 4): %.2f\n", r.ratio);
        std::printf ("  convertReaperProject           %8.1f\n", r.convert);
        std::printf ("  importReaperProject (whole)    %8.1f\n", r.import);
    }
    return 0;
}
