// The Cubase reader under load: a generated Cubase 13 project of 200 MIDI
// tracks, each with 10 parts of 100 note-on events (200,000 notes), a tempo and
// a signature track. Measured side by side in each iteration: the bare work
// (the file's bytes read, its chunk heads walked and every byte of the
// arrangement archive passed over), against the read (the file's bytes read
// and parsed into the archive record: container, archive reader, version rules
// and byte scans). The target is the read within 4 times the bare work. The
// conversion and the whole import (conversion, check, project read and import
// analysis on top) are timed as well, to show where the rest of an import goes.
// The project is built once and must import without an error and with every note.
//
// Both sides are timed in each iteration, so that a busy machine slows them
// alike; its counters and the summary printed at the end are medians.

#include "BenchFigures.h"

#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Cubase/CubaseConversion.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubaseImport.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fastest;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

// The three counts multiply to 200 * 10 * 100 = 200,000 notes. They drive both the generator and
// the fixture's check of the imported project, so a change here needs no second edit there.
constexpr int trackCount = 200;
constexpr int partsPerTrack = 10;
// Notes start 76 apart in a part 7680 long, so the last of 100 starts at 99 * 76 = 7524. Up to 102
// notes would still start inside the part.
constexpr int notesPerPart = 100;

using Bytes = std::vector<std::uint8_t>;

/** The archive encoding with 4-byte words: class words defined once and referenced after. */
struct Writer
{
    Bytes out;
    // Maps each class name to the offset in out of the word that defined it. The offsets count
    // from the start of this buffer, so one Writer must hold exactly one archive.
    std::map<std::string, std::size_t> classes;

    // Writes the low width bytes of value, most significant first: number (0x1234, 4) gives 00 00
    // 12 34. Bits above the width are dropped without notice.
    void number (std::uint64_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
    }
    // A double goes out as its raw bit pattern, so 7680.0 becomes 40 BE followed by six zero
    // bytes.
    void real (double value) { number (std::bit_cast<std::uint64_t> (value), 8); }
    void text (const std::string& value)
    {
        // The length counts the closing zero byte: "Tracks" is written as 7, its six letters and a
        // 0.
        number (value.size() + 1, 4);
        out.insert (out.end(), value.begin(), value.end());
        out.push_back (0);
    }
    void classWord (const std::string& name)
    {
        if (const auto found = classes.find (name); found != classes.end())
        {
            // A repeated class is one word: the top bit set, the offset of its definition in the
            // rest. This holds while offsets stay below 2^31, far above the roughly 8.6 MB that
            // the notes take at 43 bytes each.
            number (0x80000000u | found->second, 4);
            return;
        }
        // The offset is taken before the marker is written, because a reference has to point at
        // the marker itself and not at the name behind it.
        classes[name] = out.size();
        number (0xFFFFFFFFu, 4);
        text (name);
        number (0, 2);
    }
    // Writes the class word, a length and whatever payload appends to this same Writer. Objects
    // nest by calling this again from inside payload; the inner lengths are then filled in before
    // the outer one.
    void object (const std::string& name, const std::function<void()>& payload)
    {
        classWord (name);
        // Kept as an index because the payload grows the vector, which may move its storage and
        // would leave a pointer or iterator dangling.
        const auto at = out.size();
        number (0, 4);
        const auto start = out.size();
        payload();
        // Only the payload is counted, without the class word or the four length bytes. The length
        // is known only now, so it replaces the zeros written above, in the same byte order as
        // number().
        const auto length = out.size() - start;
        for (int i = 0; i < 4; ++i)
            out[at + (std::size_t) i] = (std::uint8_t) ((length >> (8 * (3 - i))) & 0xFF);
    }
    void head() { out.insert (out.end(), 26, 0); }
};

// Builds the arrangement archive from the outside in, then the small version archive, and wraps
// both in chunks. Every list states its count before its entries, so a count and the loop after it
// must change together.
Bytes generateProject()
{
    Writer a;
    std::uint32_t seed = 0xc0ba5e;
    // The fixed seed makes every run build the same bytes. The low bits of such a generator repeat
    // after short periods, so the shift drops eight of them and leaves a 24-bit value.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    a.object ("PArrangement", [&] {
        a.object ("MRoot", [&] {
            a.head();
            a.object ("MTrackList", [&] {
                a.text ("Tracks");
                a.number (0, 4);
                a.out.insert (a.out.end(), 10, 0);
                a.number (trackCount, 4);
                for (int t = 0; t < trackCount; ++t)
                    a.object ("MMidiTrackEvent", [&] {
                        a.head();
                        a.object ("MListNode", [&] {
                            a.text ("Track " + std::to_string (t + 1));
                            a.number (0, 4);
                            a.number (0, 4);
                            a.number (0, 4);
                            a.number (partsPerTrack, 4);
                            for (int p = 0; p < partsPerTrack; ++p)
                                a.object ("MMidiPartEvent", [&] {
                                    a.number (0, 2);
                                    // Parts lie end to end, each starting where the one before it
                                    // stops: part 0 at 0, part 1 at 7680, part 9 at 69120.
                                    a.real (p * 7680.0);
                                    a.real (7680.0);
                                    a.real (0);
                                    a.object ("MMidiPart", [&] {
                                        a.text ("Part " + std::to_string (p + 1));
                                        a.number (0, 4);
                                        a.number (0, 4);
                                        a.number (0, 4);
                                        a.number (notesPerPart, 4);
                                        a.number (1, 1);
                                        // The class is named once for the whole run of notes. The
                                        // notes themselves carry neither a class word nor a
                                        // length, so each must be written with exactly the same
                                        // fields and widths.
                                        a.classWord ("MMidiNote");
                                        a.number (0, 4);
                                        for (int n = 0; n < notesPerPart; ++n)
                                        {
                                            a.number (0x90, 1);
                                            a.real (n * 76.0);
                                            a.number (0, 1);
                                            // Gives keys from 36 to 95.
                                            a.number (36 + next() % 60, 1);
                                            // Gives velocities from 1 to 126. Zero is kept out
                                            // because MIDI takes a note-on with velocity 0 as a
                                            // note-off, and the note count would no longer be
                                            // certain.
                                            a.number (1 + next() % 126, 1);
                                            a.out.insert (a.out.end(), 5, 0);
                                            a.number (0, 1);
                                            a.real (60.0);
                                            a.out.insert (a.out.end(), 16, 0);
                                            a.number (64, 1);
                                        }
                                    });
                                });
                        });
                        a.number (0, 4);
                    });
            });
            a.number (0, 4);
            a.number (0, 2);
            a.number (0, 4);
            a.object ("FNPath", [&] { a.text ("x"); });
            a.object ("PPool", [&] { a.number (0, 4); });
            a.object ("MMarkerTrackEvent", [&] {
                a.head();
                a.object ("MListNode", [&] {
                    a.text ("Markers");
                    a.number (0, 4);
                    a.number (0, 4);
                    a.number (0, 4);
                    // The entry count, in the same place as partsPerTrack in the track lists: this
                    // list is empty.
                    a.number (0, 4);
                });
            });
            a.object ("MTempoTrackEvent", [&] {
                a.number (1, 4);
                // A 4-byte float, so its bits go through number() and not real(), which writes
                // eight bytes. The value agrees with the 120 below: 60 / 120 = 0.5 seconds per
                // beat.
                a.number (std::bit_cast<std::uint32_t> (0.5f), 4);
                a.real (0);
                a.real (0);
                a.number (0, 2);
                a.number (std::bit_cast<std::uint32_t> (120.0f), 4);
                a.number (0, 2);
            });
            a.object ("MSignatureTrackEvent", [&] {
                a.number (1, 4);
                a.number (0, 4);
                a.number (4, 2);
                a.number (4, 2);
                a.out.insert (a.out.end(), 8, 0);
            });
        });
    });

    // The second archive needs its own Writer, since class offsets start again from zero in each
    // archive.
    Writer version;
    version.object ("PAppVersion", [&] {
        version.text ("Cubase");
        version.text ("Version 13.0.20");
    });
    Bytes body;
    // Appends a four-letter id, the payload size with the high byte first, and the payload. No
    // padding follows an odd size: the "Arrangement1" name takes 4 + 13 = 17 bytes and the next
    // chunk starts right behind it.
    const auto chunk = [&body] (const char* id, const Bytes& payload)
    {
        body.insert (body.end(), id, id + 4);
        for (int i = 3; i >= 0; --i)
            body.push_back ((std::uint8_t) ((payload.size() >> (8 * i)) & 0xFF));
        body.insert (body.end(), payload.begin(), payload.end());
    };
    const auto root = [] (const std::string& name)
    {
        Writer w;
        w.text (name);
        return w.out;
    };
    // Each ROOT chunk carries a name and stands directly before the ARCH chunk it belongs to, so
    // the four calls must keep this order.
    chunk ("ROOT", root ("Version"));
    chunk ("ARCH", version.out);
    chunk ("ROOT", root ("Arrangement1"));
    chunk ("ARCH", a.out);
    Bytes file { 'R', 'I', 'F', 'F' };
    for (int i = 3; i >= 0; --i)
        file.push_back ((std::uint8_t) ((body.size() >> (8 * i)) & 0xFF));
    file.insert (file.end(), { 'N', 'U', 'N', 'D' });
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

// Because this never returns, callers may use the value they have just tested without another
// branch.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "sarnik-cubase-bench: %s\n", message.c_str());
    std::abort();
}

/** The floor: the file's bytes read, its chunk heads walked, and every byte of the archives passed over. */
std::uint64_t readAndWalk (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        fail ("cannot read the project back");
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const auto size = block.getSize();
    std::uint64_t sum = 0;
    // Skips the file header: the id, the size and the form type, four bytes each.
    std::size_t at = 12;
    // A chunk head is read only if all eight of its bytes are there, so a file shorter than 20
    // bytes gives a sum of 0.
    while (at + 8 <= size)
    {
        const std::size_t length = ((std::size_t) bytes[at + 4] << 24) | ((std::size_t) bytes[at + 5] << 16)
                                   | ((std::size_t) bytes[at + 6] << 8) | bytes[at + 7];
        const auto payload = at + 8;
        // The second bound stops at the end of the file when a chunk claims more bytes than are
        // left; the outer loop then ends as well.
        for (std::size_t i = payload; i < payload + length && i < size; ++i)
            sum += bytes[i];
        at = payload + length;
    }
    return sum;
}

std::size_t notesOf (const sarnik::Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

struct Fixture
{
    // Generates the project, writes it to disk and imports it once before anything is timed, so
    // the benchmarks never measure a project that was refused or lost tracks or notes.
    Fixture()
    {
        bytes = generateProject();
        // The time in the name keeps the folders of separate runs apart.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-cubase-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench.cpr");
        if (! folder.createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());
        sarnik::ScanResult result;
        sarnik::importCubaseProject (result, file, nullptr, nullptr, {});
        if (result.error.isNotEmpty())
            fail ("the generated project does not import: " + result.error.toStdString() + " | " + result.notice.toStdString());
        const auto notes = notesOf (result.project);
        // The cast comes first so that the whole product is computed as std::size_t, the type of
        // the counted notes.
        if (result.project.tracks.size() != (std::size_t) trackCount || notes != (std::size_t) trackCount * partsPerTrack * notesPerPart)
            fail ("the imported project does not hold what was generated: " + std::to_string (result.project.tracks.size())
                  + " tracks, " + std::to_string (notes) + " notes");
        std::printf ("project: %.1f MiB, %zu tracks, %zu clips, %zu notes in the model\n", (double) bytes.size() / (1 << 20),
                     result.project.tracks.size(), result.project.clips.size(), notes);
    }
    ~Fixture() { folder.deleteRecursively(); }

    // Kept after the file is written, because the stage benchmark parses from memory to leave the
    // file read out of its parse time.
    Bytes bytes;
    juce::File folder;
    juce::File file;
};

const Fixture& fixture()
{
    // Built on the first call and shared from then on. It is destroyed at normal program exit,
    // which removes the folder only after the last benchmark has used the file.
    static const Fixture instance;
    return instance;
}

// The result is destroyed before this returns, so a caller that times the call also times the
// freeing of the imported project.
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importCubaseProject (result, file, nullptr, nullptr, {});
    return result.project.clips.size();
}

// Loads the file the same way as readAndWalk, so the two differ only in what they do with the
// bytes. Freeing the parsed archive falls within the call too.
std::size_t readOnce (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        fail ("cannot read the project back");
    const auto parsed = sarnik::parseCubaseArchive (block.getData(), block.getSize());
    if (! parsed.archive)
        fail ("the project does not parse: " + parsed.error);
    return parsed.archive->tracks.size();
}

// Filled by position at the end of ratioBench, so the order of the fields must match the list
// there.
struct RatioFigures
{
    double walk = 0.0;
    double read = 0.0;
    double import = 0.0;
    // The median of the ratios of single iterations, not the ratio of the two medians. With walks
    // of 10, 20, 10 and reads of 30, 40, 50 the ratios are 3, 2, 5 and their median 3, while the
    // medians would give 40 / 10 = 4.
    double readRatio = 0.0;
    double importRatio = 0.0;
    // Stays false when a command-line filter leaves the benchmark out; main then skips its part of
    // the summary.
    bool measured = false;
};

RatioFigures ratioFigures;

void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> walk, read, import, readRatio, importRatio;
    for (auto _ : state)
    {
        const double w = millisecondsOf ([&] { benchmark::DoNotOptimize (readAndWalk (f.file)); });
        const double r = millisecondsOf ([&] { benchmark::DoNotOptimize (readOnce (f.file)); });
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        // The benchmark is registered with manual time, which is given in seconds: 10 + 35 + 155
        // ms is reported as 0.2.
        state.SetIterationTime ((w + r + i) / 1000.0);
        walk.push_back (w);
        read.push_back (r);
        import.push_back (i);
        readRatio.push_back (r / w);
        importRatio.push_back (i / w);
    }
    ratioFigures = { median (walk), median (read), median (import), median (readRatio), median (importRatio), true };
    state.counters["walk_ms"] = ratioFigures.walk;
    state.counters["read_ms"] = ratioFigures.read;
    state.counters["import_ms"] = ratioFigures.import;
    state.counters["read_x_walk"] = ratioFigures.readRatio;
}

struct StageFigures
{
    double walk = 0.0;
    // Parsing from memory only, unlike RatioFigures::read, which includes loading the file.
    double parse = 0.0;
    double convert = 0.0;
    double import = 0.0;
    bool measured = false;
};
StageFigures stageFigures;

/** The Cubase stages on their own (container and archive, conversion) next to the whole import. */
void stageBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> walk, parse, convert, import;
    for (auto _ : state)
    {
        const double w = millisecondsOf ([&] { benchmark::DoNotOptimize (readAndWalk (f.file)); });
        // Declared outside the timed call because the conversion below needs the archive. It also
        // lives until the iteration ends, so freeing it is not part of the parse time, whereas
        // readOnce does include that.
        sarnik::CubaseParseResult parsed;
        const double p = millisecondsOf ([&] { parsed = sarnik::parseCubaseArchive (f.bytes.data(), f.bytes.size()); });
        if (! parsed.archive)
            fail ("the project does not parse: " + parsed.error);
        sarnik::CubaseConversion conversion;
        const double c = millisecondsOf ([&] { conversion = sarnik::convertCubaseProject (*parsed.archive); });
        if (! conversion.document)
            fail ("the project does not convert: " + conversion.error);
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        state.SetIterationTime ((w + p + c + i) / 1000.0);
        walk.push_back (w);
        parse.push_back (p);
        convert.push_back (c);
        import.push_back (i);
    }
    // Listed in the order of the fields of StageFigures.
    stageFigures = { median (walk), median (parse), median (convert), median (import), true };
    state.counters["walk_ms"] = stageFigures.walk;
    state.counters["parse_ms"] = stageFigures.parse;
    state.counters["convert_ms"] = stageFigures.convert;
    state.counters["import_ms"] = stageFigures.import;
}

// Manual time is what makes the SetIterationTime calls count. The iteration counts are fixed, so
// the number of samples behind each median does not depend on the machine's speed.
BENCHMARK (stageBench)->Name ("CubaseStages")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (ratioBench)->Name ("RatiosToReadAndWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (21);
} // namespace

int main (int argc, char** argv)
{
    // Takes the benchmark library's own flags out of argv, so whatever remains for the next check
    // is unknown and ends the program before the project is built.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Called here so that building and checking the project does not fall into the first
    // benchmark's run.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (stageFigures.measured)
    {
        const auto& s = stageFigures;
        std::printf ("\nmedians of the stage runs, ms:\n");
        std::printf ("  read + chunk walk + pass over the archive  %8.2f\n", s.walk);
        // This multiple divides two medians and leaves the file read out of the parse, so it is
        // not the figure to hold against the target; the last line of the ratio summary is.
        std::printf ("  container and archive (parseCubaseArchive) %8.2f  (%.2f x the walk)\n", s.parse, s.parse / s.walk);
        std::printf ("  conversion (convertCubaseProject)          %8.2f\n", s.convert);
        // What is left after subtracting medians: an import of 160 with 40 for the parse and 50
        // for the conversion leaves 70. It includes the import's own file read, and noise between
        // the samples shifts it.
        std::printf ("  rest of the import                         %8.2f\n", s.import - s.parse - s.convert);
    }
    if (ratioFigures.measured)
    {
        const auto& r = ratioFigures;
        std::printf ("\nmedians of the side-by-side runs, ms:\n");
        std::printf ("  read + chunk walk + pass over the archive  %8.2f\n", r.walk);
        std::printf ("  read + parseCubaseArchive                  %8.2f\n", r.read);
        std::printf ("  importCubaseProject (the whole import)     %8.2f  (%.2f x the walk)\n", r.import, r.importRatio);
        // The target is only printed beside the result. Missing it does not change the exit code.
        std::printf ("read as a multiple of the read and walk (target: at most 4): %.2f\n", r.readRatio);
    }
    return 0;
}
