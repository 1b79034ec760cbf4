// The Logic writer's region and marker steps under load: a generated base of
// 64 instrument tracks receives 2,000 MIDI regions of 100 notes each
// (200,000 notes) and 1,000 markers, with the templates read first and the
// ProjectData written last. Measured side by side in each iteration against
// the least work that gives the same file without the writer's code (target:
// at most 5 times): the finished ProjectData made by bare code into one
// buffer, each block's header and length written, the regions' notes encoded
// from the regions into their 32-byte events and every other block's bytes
// copied. Its bytes are checked once against the writer's. The tracks
// themselves are not cloned here: the base is generated with them.

#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Export/Logic/LogicMidiRegions.h"
#include "Core/Export/Logic/LogicTimeline.h"
#include "Support/LogicProjectBytes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fail;
using namespace sarnik::test::logic;

constexpr int trackCount = 64;
constexpr int regionCount = 2000;
constexpr int notesPerRegion = 100;
constexpr int markerCount = 1000;

Bytes baseFile()
{
    Bytes song (1100, 0);
    put32 (song, 384, 491520 + 38400);
    put32 (song, 1084, 491520 + 38400);
    Bytes signature (80, 0);
    signature[11] = 2;
    signature[12] = 4;
    signature[23] = 0x80;
    signature[39] = 0x80;
    std::vector<Block> blocks { { "Song", 0, 0, song } };
    for (int t = 0; t < trackCount; ++t)
    {
        const auto object = std::uint32_t (0x58 + 4 * t);
        blocks.push_back ({ "Envi", 0, object, trackObject ("Inst " + std::to_string (t + 1), 1 + (std::uint32_t) t,
                                                            linkOf (std::uint8_t (t + 1))) });
        blocks.push_back ({ "AuCO", 0, 0, linkedStrip (0x29, 0xF5, linkOf (std::uint8_t (t + 1))) });
    }
    for (int t = 0; t < trackCount; ++t)
        blocks.push_back ({ "Trak", 0, 4, arrangementRow ((0x58u + 4u * (std::uint32_t) t) << 16) });
    blocks.push_back ({ "Trak", 0, 4, arrangementRow (0x500000) });
    blocks.push_back ({ "MSeq", 0, 4, arrangementSequence() });
    blocks.push_back ({ "EvSq", 0, 4, withEnd ({}) });
    blocks.push_back ({ "EvSq", 3, 0, withEnd (tempoEvent (0, 120)) });
    blocks.push_back ({ "EvSq", 1, 0, withEnd (signature) });
    blocks.push_back ({ "EvSq", 22, 0, Bytes (80, 0) });
    blocks.push_back ({ "EvSq", 22, 4, withEnd ({}) });
    blocks.push_back ({ "TxSq", 0, 0, textPayload (20, "") });
    blocks.push_back ({ "SngO", 0, 0, Bytes (8, 0) });
    return fileOf (blocks);
}

struct Fixture
{
    Fixture() : base (baseFile()), regionTemplate (fileOf (regionTemplateBlocks()))
    {
        sarnik::bench::Lcg random;
        for (int r = 0; r < regionCount; ++r)
        {
            sarnik::LogicMidiRegion region;
            region.name = "Region " + std::to_string (r);
            region.trackNumber = 1 + r % trackCount;
            region.startTick = (r / trackCount) * 15360;
            region.lengthTicks = 15360;
            for (int n = 0; n < notesPerRegion; ++n)
                region.notes.push_back ({ n * 150, 36 + (int) random.below (48), 40 + (int) random.below (88), 120 });
            regions.push_back (std::move (region));
        }
        for (int m = 0; m < markerCount; ++m)
            markers.push_back ({ m * 4.0, "Marker " + std::to_string (m) + " \xC3\xA9" });
        finished = write();
        if (finished.empty())
            fail ("the generated export is not written");
        planFloor();
        std::printf ("base: %.1f KiB; finished ProjectData: %.1f MiB, %zu blocks\n", base.size() / 1024.0,
                     finished.size() / double (1 << 20), sarnik::readLogicTemplateBlocks (finished).blocks.size());
    }

    /** The templates read, the regions and markers written, the ProjectData serialised. */
    Bytes write() const
    {
        auto blocks = sarnik::readLogicTemplateBlocks (base);
        const auto regionBlocks = sarnik::readLogicTemplateBlocks (regionTemplate);
        std::string detail;
        std::int32_t leftOut = 0;
        if (! sarnik::writeLogicMidiRegions (blocks, regionBlocks, regions, detail, leftOut) || leftOut != 0)
            fail ("the regions are not written: " + detail);
        const auto timeline = sarnik::writeLogicTempoMap (blocks, { { 0, 120.0 } }, 4, 4, {}, markers);
        if (! timeline.error.empty() || timeline.markerTextsWritten != markerCount)
            fail ("the markers are not written: " + timeline.error);
        return sarnik::writeLogicProjectData (blocks);
    }

    /** One block of the finished file for the floor: where its bytes lie there, and the
        region whose notes it holds (-1 for a block copied as it is). */
    struct PlannedBlock
    {
        std::size_t at = 0;
        std::size_t payloadSize = 0;
        int region = -1;
    };

    /** The finished file's blocks walked bare: a 24-byte file header, then blocks of a
        36-byte header (tag, its payload's length at 28) and a payload. The region
        sequences ("EvSq", stored reversed, of note events) follow in the regions' order. */
    void planFloor()
    {
        const auto le = [&] (std::size_t at, int bytes)
        {
            std::uint64_t value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = (value << 8) | finished[at + (std::size_t) i];
            return value;
        };
        std::size_t at = 24;
        int region = 0;
        while (at + 36 <= finished.size())
        {
            PlannedBlock block { at, (std::size_t) le (at + 28, 8), -1 };
            const auto* payload = finished.data() + at + 36;
            if (region < regionCount && std::memcmp (finished.data() + at, "qSvE", 4) == 0
                && block.payloadSize == regions[(std::size_t) region].notes.size() * 32 + 16 && payload[0] == 0x90)
                block.region = region++;
            plan.push_back (block);
            at += 36 + block.payloadSize;
        }
        if (at != finished.size() || region != regionCount || floor() != finished)
            fail ("the floor does not give the writer's file");
    }

    /** The least work that gives the finished file. */
    Bytes floor() const
    {
        Bytes out (finished.size());
        auto* to = out.data();
        std::memcpy (to, finished.data(), 24);
        to += 24;
        const auto put32 = [] (std::uint8_t* at, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                at[i] = (std::uint8_t) (value >> (8 * i));
        };
        for (const auto& block : plan)
        {
            std::memcpy (to, finished.data() + block.at, 28);
            put32 (to + 28, (std::uint32_t) block.payloadSize);
            put32 (to + 32, (std::uint32_t) ((std::uint64_t) block.payloadSize >> 32));
            to += 36;
            if (block.region < 0)
            {
                std::memcpy (to, finished.data() + block.at + 36, block.payloadSize);
                to += block.payloadSize;
                continue;
            }
            const auto& notes = regions[(std::size_t) block.region].notes;
            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                std::memset (to, 0, 32);
                to[0] = 0x90;
                put32 (to + 4, (std::uint32_t) notes[i].offsetTicks + 38400u);
                to[11] = (std::uint8_t) notes[i].velocity;
                to[12] = (std::uint8_t) notes[i].pitch;
                to[15] = i + 1 == notes.size() ? 0x81 : 0x01;
                to[16] = 0x40;
                to[23] = 0x89;
                put32 (to + 28, (std::uint32_t) notes[i].lengthTicks);
                to += 32;
            }
            static const std::uint8_t endRecord[16] { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };
            std::memcpy (to, endRecord, 16);
            to += 16;
        }
        put32 (out.data() + 16, (std::uint32_t) (out.size() - 24));
        return out;
    }

    std::vector<PlannedBlock> plan;

    Bytes base;
    Bytes regionTemplate;
    std::vector<sarnik::LogicMidiRegion> regions;
    std::vector<sarnik::ExportMarker> markers;
    Bytes finished;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

sarnik::bench::RatioFigures figures;

void exportBench (benchmark::State& state)
{
    const auto& f = fixture();
    figures = sarnik::bench::measureSideBySide (
        state, "bare", "steps", [&] { benchmark::DoNotOptimize (f.floor().size()); },
        [&] { benchmark::DoNotOptimize (f.write().size()); });
}

BENCHMARK (exportBench)->Name ("RegionsAndMarkersAgainstReadAndWrite")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.measured)
        sarnik::bench::printRatioFigures (figures, "medians of the side-by-side runs",
                                          "the same file by bare code",
                                          "templates, regions, markers, write", "the steps as a multiple of the bare work", 5);
    return 0;
}
