// The SID transcription under load: a hand-assembled PSID tune of three
// minutes whose play routine, like a real player, sets all three voices
// (frequency, pulse, envelope, gate), the filter and the volume every frame
// and spends about a thousand cycles on its own work; notes change every
// eight frames on every voice and the state never repeats. Measured side by
// side in each iteration: the whole run (the PSID driver with its write
// capture and loop detection, then the transcription into notes and drums)
// against the processor alone running the same init and the same 9,000 play
// calls on the same machine. Printed: both times, their ratio, and the
// emulated cycles per second of the processor alone.
//
// Targets: the whole run within 2 times the processor alone, and the
// processor above 50 million emulated cycles per second. Counters and the
// summary at the end are medians.

#include "BenchFigures.h"

#include "Core/Readers/Retro/Sid/C64Cpu.h"
#include "Core/Readers/Retro/Sid/SidConversion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr double seconds = 180.0;

/** A few 6502 forms with labels, enough for the tune. */
class Asm
{
public:
    explicit Asm (std::uint16_t origin) : origin (origin) {}
    Asm& label (const std::string& name)
    {
        labels[name] = (std::uint16_t) (origin + code.size());
        return *this;
    }
    Asm& b (std::initializer_list<std::uint8_t> bytes)
    {
        code.insert (code.end(), bytes);
        return *this;
    }
    Asm& abs (std::uint8_t opcode, std::uint16_t address) { return b ({ opcode, (std::uint8_t) address, (std::uint8_t) (address >> 8) }); }
    Asm& abs (std::uint8_t opcode, const std::string& target, int offset = 0)
    {
        code.push_back (opcode);
        absolutes.push_back ({ code.size(), target, offset });
        return b ({ 0, 0 });
    }
    Asm& branch (std::uint8_t opcode, const std::string& target)
    {
        code.push_back (opcode);
        branches.push_back ({ code.size(), target, 0 });
        return b ({ 0 });
    }
    std::uint16_t at (const std::string& name) const { return labels.at (name); }
    std::vector<std::uint8_t> assemble() const
    {
        auto out = code;
        for (const auto& use : absolutes)
        {
            const auto address = (std::uint16_t) (labels.at (use.label) + use.offset);
            out[use.at] = (std::uint8_t) address;
            out[use.at + 1] = (std::uint8_t) (address >> 8);
        }
        for (const auto& use : branches)
            out[use.at] = (std::uint8_t) (labels.at (use.label) - (origin + use.at + 1));
        return out;
    }

private:
    struct Use
    {
        std::size_t at;
        std::string label;
        int offset;
    };
    std::uint16_t origin;
    std::vector<std::uint8_t> code;
    std::map<std::string, std::uint16_t> labels;
    std::vector<Use> absolutes, branches;
};

sarnik::SidFileHeader threeMinuteTune()
{
    Asm a (0x1000);
    // init: the counter at 0.
    a.b ({ 0xA9, 0x00, 0x85, 0xFB, 0x85, 0xFC, 0x60 });
    a.label ("play")
        .b ({ 0xE6, 0xFB }).branch (0xD0, "counted").b ({ 0xE6, 0xFC }).label ("counted")
        .b ({ 0xA2, 0x00, 0xA0, 0x00 })                 // X register offset, Y voice
        .label ("voice")
        .b ({ 0x84, 0xFD })                             // STY $FD
        .b ({ 0xA5, 0xFB, 0x4A, 0x4A, 0x4A, 0x18 })     // LDA $FB, LSR x3, CLC
        .abs (0x79, "base")                             // ADC base,Y
        .b ({ 0x29, 0x0F, 0x0A, 0xA8 })                 // AND #$0F, ASL, TAY
        .abs (0xB9, "freq").abs (0x9D, 0xD400)          // LDA freq,Y; STA $D400,X
        .abs (0xB9, "freq", 1).abs (0x9D, 0xD401)
        .b ({ 0xA9, 0x08 }).abs (0x9D, 0xD402).b ({ 0xA9, 0x04 }).abs (0x9D, 0xD403)
        .b ({ 0xA9, 0x09 }).abs (0x9D, 0xD405).b ({ 0xA9, 0xA0 }).abs (0x9D, 0xD406)
        .b ({ 0xA5, 0xFB, 0x29, 0x07, 0xC9, 0x06, 0xA9, 0x41 }).branch (0x90, "gate").b ({ 0xA9, 0x40 })
        .label ("gate").abs (0x9D, 0xD404)
        .b ({ 0x8A, 0x18, 0x69, 0x07, 0xAA })           // TXA, CLC, ADC #7, TAX
        .b ({ 0xA4, 0xFD, 0xC8, 0xC0, 0x03 }).branch (0xD0, "voice")
        .b ({ 0xA9, 0x00 }).abs (0x8D, 0xD415).b ({ 0xA5, 0xFB }).abs (0x8D, 0xD416)
        .b ({ 0xA9, 0xF1 }).abs (0x8D, 0xD417).b ({ 0xA9, 0x1F }).abs (0x8D, 0xD418)
        .b ({ 0xA0, 0xC8 }).label ("work").b ({ 0x88 }).branch (0xD0, "work")   // about 1,000 cycles
        .b ({ 0x60 });
    a.label ("base").b ({ 0, 5, 10 });
    a.label ("freq");
    for (int key = 48; key < 64; ++key)
    {
        const auto word = (std::uint16_t) std::lround (440.0 * std::pow (2.0, (key - 69) / 12.0) * 16777216.0 / 985248.0);
        a.b ({ (std::uint8_t) word, (std::uint8_t) (word >> 8) });
    }
    sarnik::SidFileHeader header;
    header.version = 2;
    header.loadAddress = 0x1000;
    header.initAddress = 0x1000;
    header.playAddress = a.at ("play");
    header.data = a.assemble();
    return header;
}

struct Whole
{
    std::size_t notes = 0;
    std::size_t frames = 0;
};

Whole transcribe (const sarnik::SidFileHeader& header)
{
    sarnik::SidRunLimits limits;
    limits.seconds = seconds;
    std::uint64_t budget = 2000000000;
    const auto run = sarnik::runPsidTune (header, 0, limits, budget);
    auto notes = sarnik::transcribeSidRun (run);
    sarnik::assignSidDrums (notes);
    return { notes.notes.size(), run.frameTimes.size() };
}

/** The processor alone: the same machine set-up, init and play calls; the emulated cycles. */
std::uint64_t bareRun (const sarnik::SidFileHeader& header, std::size_t frames)
{
    auto machine = std::make_unique<sarnik::C64Machine>();
    machine->chips.setFrame (312, 63);
    machine->load (header.loadAddress, header.data);
    machine->write (0x02A6, 1);
    machine->chips.write (0xD012, 0);
    machine->chips.write (0xD01A, 1);
    sarnik::C64Cpu cpu (*machine);
    machine->setBankFor (header.initAddress);
    cpu.call (header.initAddress, 0, 2000000);
    std::uint64_t cycles = cpu.cycles;
    for (std::size_t frame = 1; frame < frames; ++frame)
    {
        machine->setBankFor (header.playAddress);
        cpu.call (header.playAddress, 0, 200000);
        cycles += cpu.cycles;
    }
    benchmark::DoNotOptimize (machine->captures.size());
    return cycles;
}

std::vector<double> wholeTimes, bareTimes, cycleRates;

void BM_TranscriptionBesideTheProcessor (benchmark::State& state)
{
    const auto header = threeMinuteTune();
    const auto check = transcribe (header);
    if (check.frames != 9001 || check.notes == 0)
    {
        state.SkipWithError ("the tune did not play its three minutes");
        return;
    }
    for (auto _ : state)
    {
        Whole whole;
        const double wholeMs = millisecondsOf ([&] { whole = transcribe (header); });
        std::uint64_t cycles = 0;
        const double bareMs = millisecondsOf ([&] { cycles = bareRun (header, whole.frames); });
        wholeTimes.push_back (wholeMs);
        bareTimes.push_back (bareMs);
        cycleRates.push_back ((double) cycles / (bareMs / 1000.0));
        state.counters["whole_ms"] = wholeMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = wholeMs / bareMs;
        state.counters["Mcycles_per_s"] = (double) cycles / (bareMs * 1000.0);
        state.counters["notes"] = (double) whole.notes;
    }
}
BENCHMARK (BM_TranscriptionBesideTheProcessor)->Unit (benchmark::kMillisecond)->Iterations (15);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (! wholeTimes.empty())
    {
        const double whole = median (wholeTimes);
        const double bare = median (bareTimes);
        std::printf ("SID transcription of a 3-minute tune: %.2f ms; the processor alone: %.2f ms; ratio %.2f (target at "
                     "most 2); %.1f million emulated cycles per second (target above 50)\n",
                     whole, bare, whole / bare, median (cycleRates) / 1e6);
    }
    return 0;
}
